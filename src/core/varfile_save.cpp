// varfile_save.cpp: writing new variable files and rewriting comments.
//
// A new file is checked, named with the front end's help and handed to
// store_new_file (store.h), which writes it under a temporary name and gives
// it its own name only when every byte is on the disk, so the old file
// stays whole until the new one is complete and no half-written file is
// left behind.
// A comment is rewritten in place (the first 53 bytes only); when that
// write fails the old bytes are written back.
#include <cstdint>
#include <cstring>

#include "core/result.h"
#include "platform/crit_error.h"
#include "platform/dosfile.h"
#include "core/naming.h"
#include "core/store.h"
#include "core/varfile.h"

// What varfile_save is building: the header copy, the name buffer and the
// lengths that a rename changes.
struct SaveJob {
    const CoreContext* cx;
    char* name;                     // the caller's name buffer
    uint8_t header[VAR_HEADER_MAX]; // H word, D, type, N, name (ordinary kinds)
    size_t header_size;             // H + 2, or 0 for backups and groups
    const uint8_t* rest;            // the section after the original header
    size_t rest_size;
    size_t length;                  // the data-section length to write
    FileKind kind;
    int row;
    const char* comment;            // the comment field's 42 bytes, or nullptr: the default
};

static bool save_ordinary(FileKind kind) { return kind != KIND_BACKUP && kind != KIND_GROUP; }

// Gives a new name to the file: into the header (not for backups and
// groups), the status window line (not for groups), the row and the name
// buffer, which keeps its last four characters (the extension).
// Told to the front end when redraw is set (not for groups).
static void save_apply_name(SaveJob* job, const char* new_name, bool redraw) {
    size_t n = std::strlen(new_name);
    if (save_ordinary(job->kind)) {
        size_t old_n = job->header[5];
        std::memmove(job->header + 6 + n, job->header + 6 + old_n, job->header_size - 6 - old_n);
        std::memcpy(job->header + 6, new_name, n);
        job->header[5] = static_cast<uint8_t>(n);
        uint16_t h = static_cast<uint16_t>(var_word(job->header) + n - old_n);
        var_put_word(job->header, h);
        job->header_size = job->header_size + n - old_n;
        job->length = job->length + n - old_n;
    }
    job_rows_name(*job->cx, job->row, new_name);
    if (redraw && job->kind != KIND_GROUP) frontend_row_name(*job->cx, job->row);
    char ext[5] = "";
    size_t len = std::strlen(job->name);
    if (len >= 4) std::memcpy(ext, job->name + len - 4, 5);
    std::memcpy(job->name, new_name, n);
    std::memcpy(job->name + n, ext, std::strlen(ext) + 1);
}

// Asks for a new name until a usable one is given. Gives RES_OK (the name
// applied), RES_SKIPPED or RES_NOT_ACCEPTED.
static int16_t save_rename(SaveJob* job) {
    for (;;) {
        char typed[NAME_ASK_SIZE];
        if (!frontend_new_name(*job->cx, NAME_ASK_VARIABLE, nullptr, typed)) return RES_SKIPPED;
        int16_t check = naming_check(typed, job->kind);
        if (check == NAME_USABLE) {
            save_apply_name(job, typed, true);
            return RES_OK;
        }
        int16_t choice = frontend_bad_name(*job->cx, check, typed);
        if (choice == CHOICE_SKIP) return RES_SKIPPED;
        if (choice == CHOICE_EXIT) return RES_NOT_ACCEPTED;
    }
}

// Why the entry's own name bytes cannot name the file (NAME_* of
// naming_check_given), or NAME_USABLE.
static int16_t save_entry_name_check(const SaveJob* job) {
    size_t n = job->header[5];
    if (n < 1 || n > VAR_NAME_MAX) return NAME_INVALID;
    char name[VAR_NAME_MAX + 1];
    std::memcpy(name, job->header + 6, n);
    name[n] = 0;
    return std::strlen(name) != n ? int16_t{NAME_INVALID} : naming_check_given(name, job->kind);
}

// Writes the six parts of the file to the temporary file. Gives RES_OK,
// RES_DISK_FULL, RES_DISK_ERROR, or RES_CANNOT_OPEN for an error without a
// critical error.
static int16_t save_write(void* ctx, int h) {
    const SaveJob* job = static_cast<const SaveJob*>(ctx);
    char comment[COMMENT_SIZE];
    if (job->comment) std::memcpy(comment, job->comment, COMMENT_SIZE);
    else varfile_make_comment(job->kind, comment);
    uint8_t length_word[2], sum_word[2];
    var_put_word(length_word, static_cast<uint16_t>(job->length));
    uint16_t sum = static_cast<uint16_t>(var_sum(job->header, job->header_size) + var_sum(job->rest, job->rest_size));
    var_put_word(sum_word, sum);
    struct Part {
        const void* p;
        size_t n;
    };
    const Part parts[6] = {{SIGNATURE_BLOCK, SIGNATURE_SIZE}, {comment, COMMENT_SIZE}, {length_word, 2},
                           {job->header, job->header_size}, {job->rest, job->rest_size}, {sum_word, 2}};
    for (const Part& part : parts) {
        if (part.n == 0) continue;
        long got = dosfile_write(h, part.p, part.n);
        if (got < 0) return g_crit_flag ? RES_DISK_ERROR : RES_CANNOT_OPEN;
        if (static_cast<size_t>(got) != part.n) return RES_DISK_FULL;
    }
    return RES_OK;
}

// True when the entries' inner sizes agree with their data; else the front
// end is told which rule broke (the row's result follows).
static bool save_entries_agree(const CoreContext& cx, const uint8_t* data, uint16_t length, int row) {
    VarCheck why;
    if (var_check_entries(data, length, &why) == RES_OK) return true;
    frontend_entry_invalid(cx, row, why);
    return false;
}

// The rename of the file-exists question.
static int16_t save_rename_job(const CoreContext&, void* ctx) { return save_rename(static_cast<SaveJob*>(ctx)); }

int16_t varfile_save(const CoreContext& cx, char* name, const uint8_t* data, uint16_t length, FileKind kind,
                      int row, const char* comment) {
    if (kind < 0 || kind >= KIND_LCD || row < 0 || row >= STATUS_ROWS_MAX) return RES_INVALID_FILE;
    // The name the row goes by (none unrecorded: then the entry's own counts).
    StatusRow* status = job_rows_at(cx, row);
    SaveJob job{};
    job.cx = &cx;
    job.name = name;
    job.kind = kind;
    job.row = row;
    job.comment = comment;
    job.length = length;
    if (save_ordinary(kind)) {
        // One ordinary entry: H = 4 + N, at most 26 header bytes, D twice.
        if (length < 6) return RES_INVALID_FILE;
        size_t h = var_word(data), d = var_word(data + 2);
        if (h != 4u + data[5] || h + 2 > VAR_HEADER_MAX || length != h + 4 + d) return RES_INVALID_FILE;
        if (var_word(data + 2 + h) != d) return RES_INVALID_FILE;
        // The type must be of the file's kind: any other would make a file
        // that the readers refuse or that no list shows under its extension.
        if (kind_of_type(data[4]) != kind) return RES_INVALID_FILE;
        // Its counts and length words must agree with its data, or the calculator would read past them.
        if (!save_entries_agree(cx, data, length, row)) return RES_INVALID_FILE;
        job.header_size = h + 2;
        std::memcpy(job.header, data, job.header_size);
        job.rest = data + job.header_size;
        job.rest_size = length - job.header_size;
    } else {
        if (!save_entries_agree(cx, data, length, row)) return RES_INVALID_FILE;
        if ((kind == KIND_BACKUP) != (data[4] == VT_BACKUP)) return RES_INVALID_FILE;
        job.rest = data;
        job.rest_size = length;
    }

    // Names that cannot name a file go to the front end first: a
    // variable's name that breaks the naming rules (a person could not have
    // typed it); a range's fixed name is its own; a group's and a backup's
    // file name was typed or is the program's own.
    int16_t reason = NAME_USABLE;
    if (save_ordinary(kind) && !kind_is_range(kind)) {
        if (status) reason = naming_check_given(status->name, kind);
        if (reason == NAME_USABLE) reason = save_entry_name_check(&job);
    } else if (status && naming_has_invalid_characters(status->name)) {
        reason = NAME_INVALID;
    }
    if (reason != NAME_USABLE) {
        int16_t choice = frontend_bad_name(cx, reason, status ? status->name : "");
        if (choice == CHOICE_EXIT) return RES_NOT_ACCEPTED;
        if (choice == CHOICE_SKIP) return RES_SKIPPED;
        int16_t r = save_rename(&job);
        if (r != RES_OK) return r;
    }
    // Range variables always carry the fixed name of their kind.
    if (kind_is_range(kind)) save_apply_name(&job, kind_range_name(kind), false);
    return store_new_file(cx, StoreJob{name, false, save_write, save_rename_job, &job});
}

int16_t varfile_rewrite_comment(const CoreContext& cx, const char* name, const char* comment, DataBuffer& buffer) {
    int h = varfile_open(cx, name, DOSFILE_READ_WRITE);
    if (h == -2) return RES_DISK_ERROR;
    if (h < 0) return RES_CANNOT_OPEN;
    long size = dosfile_length(h);
    if (size < 0 || size >= static_cast<long>(DATA_BUFFER_SIZE)) {
        bool crit = size < 0 && g_crit_flag;
        DiskError error = frontend_disk_error_of(name);
        dosfile_close(h);
        if (!crit) return size < 0 ? RES_CANNOT_OPEN : RES_INVALID_FILE;
        frontend_disk_error(cx, error, true);
        return RES_DISK_ERROR;
    }
    long got = dosfile_read(h, buffer, static_cast<size_t>(size));
    if (got < 0 && g_crit_flag) {
        DiskError error = frontend_disk_error_of(name);
        dosfile_close(h);
        frontend_disk_error(cx, error, true);
        return RES_DISK_ERROR;
    }
    if (got != size || var_check_image(buffer, static_cast<size_t>(size)) != RES_OK) {
        dosfile_close(h);
        return RES_INVALID_FILE;
    }
    uint8_t old_head[VF_DATA - 2];
    std::memcpy(old_head, buffer, sizeof old_head);
    std::memcpy(buffer + VF_COMMENT, comment, COMMENT_SIZE);
    if (dosfile_seek(h, 0) != 0) {
        DiskError error = frontend_disk_error_of(name);
        dosfile_close(h);
        frontend_disk_error(cx, error, true);
        return RES_DISK_ERROR;
    }
    long put = dosfile_write(h, buffer, sizeof old_head);
    bool failed = put != static_cast<long>(sizeof old_head);
    if (!failed && dosfile_commit(h) != 0) failed = true;
    if (failed) {
        DiskError error = frontend_disk_error_of(name);
        // Put the old header back so that the file stays as it was.
        if (dosfile_seek(h, 0) == 0) dosfile_write(h, old_head, sizeof old_head);
        dosfile_close(h);
        frontend_disk_error(cx, error, true);
        return RES_DISK_ERROR;
    }
    if (dosfile_close(h) != 0 && g_crit_flag) {
        frontend_disk_error(cx, frontend_disk_error_of(name), true);
        return RES_DISK_ERROR;
    }
    return RES_OK;
}
