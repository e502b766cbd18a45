// filelist.cpp: the data directory scan, the FileList and its names.
//
// The scan finds the files of a pattern without regard to case, reads each
// whole into a buffer of the scan's own (the DataBuffer may hold a user's
// work; a scan keeps nothing between calls, so two may run side by side) and
// keeps the ones whose header and entries are sound. Each kept file is
// listed by its DOS base name in capitals and remembers its real name.
#include "core/filelist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/result.h"
#include "platform/ascii.h"
#include "platform/crit_error.h"

// Room for the longest file a length word can describe.
using ScanBuffer = uint8_t[0xFFFF + VAR_FILE_OVERHEAD];

void filelist_split_dos_name(const char* found, char* base, char* ext) {
    size_t n = std::strcspn(found, ".");
    if (n == 0 && found[0] == '.') {
        std::strcpy(base, ".");
    } else {
        size_t k = std::min<size_t>(n, 8);
        for (size_t i = 0; i < k; ++i) base[i] = ascii_upper(found[i]);
        base[k] = 0;
    }
    ext[0] = 0;
    const char* dot = std::strrchr(found, '.');
    if (!dot) return;
    size_t i = 0;
    for (; i < 3 && dot[1 + i]; ++i) ext[i] = ascii_upper(dot[1 + i]);
    ext[i] = 0;
}

int16_t filelist_file_name(const FileEntry& e, char* out, size_t out_size) {
    if (out_size == 0) return -1;
    out[0] = 0;
    if (kind_letter(e.kind) && std::strlen(e.real) < out_size) {
        std::strcpy(out, e.real);
        return 0;
    }
    StatusRow row{};
    row.kind = e.kind;
    std::memcpy(row.name, e.base, sizeof e.base);
    return job_rows_file_name(row, out, out_size);
}

// The pattern of a selection code, or nullptr for an unknown code.
static const char* scan_pattern(int16_t code, char* buffer) {
    if (code == SCAN_MATCHING || code == SCAN_GROUPABLE || code == SCAN_EXPORTABLE) return "*.47?";
    if (code == SCAN_RANGES) return "*.47R";
    if (code < 0 || code > KIND_GROUP) return nullptr;
    std::snprintf(buffer, 8, "*.47%c", kind_letter(code));
    return buffer;
}

// Whether a sound file of this kind and extension belongs to the code.
static bool scan_accepts(int16_t code, FileKind kind, const char* ext) {
    if (code == SCAN_RANGES) return kind_is_range(kind);
    if (code < SCAN_MATCHING) return kind == code;
    char want[4] = {'4', '7', kind_letter(kind), 0};
    if (std::strcmp(ext, want) != 0) return false;
    if (code == SCAN_GROUPABLE) return kind != KIND_BACKUP && kind != KIND_GROUP;
    if (code == SCAN_EXPORTABLE)
        return kind != KIND_BACKUP && kind != KIND_GROUP && kind != KIND_PROGRAM && kind != KIND_PICTURE &&
               kind != KIND_GDATABASE && kind != KIND_EQUATION;
    return true;
}

// Reads a found file whole into the scan's buffer. Gives its length, -1 when
// it cannot be opened or is too long to be valid, -2 when a disk error was
// cancelled.
static long scan_read(const CoreContext& cx, const char* real, ScanBuffer& buffer) {
    int h = dosfile_open(real, DOSFILE_READ);
    if (h < 0) {
        if (!g_crit_flag) return -1;
        frontend_disk_error(cx, frontend_disk_error_of(real), true);
        return -2;
    }
    long size = dosfile_length(h);
    if (size < 0 || size > static_cast<long>(sizeof buffer)) {
        dosfile_close(h);
        return -1;
    }
    long got = dosfile_read(h, buffer, static_cast<size_t>(size));
    bool crit = got < 0 && g_crit_flag;
    DiskError error = frontend_disk_error_of(real);
    dosfile_close(h);
    if (crit) {
        frontend_disk_error(cx, error, true);
        return -2;
    }
    return got == size ? size : -1;
}

// Checks a found file and, when it belongs to the code, fills entry. Gives
// 1 when accepted, 0 when left out, -1 when a disk error was cancelled.
static int scan_take(const CoreContext& cx, int16_t code, const char* real, FileEntry* entry, ScanBuffer& buffer) {
    char ext[4];
    filelist_split_dos_name(real, entry->base, ext);
    long size = scan_read(cx, real, buffer);
    if (size == -2) return -1;
    if (size < 68) return 0;
    const uint8_t* b = buffer;
    size_t l = var_word(b + VF_LENGTH);
    if (static_cast<size_t>(size) != l + VAR_FILE_OVERHEAD) return 0;
    if (std::memcmp(b, SIGNATURE_BLOCK, SIGNATURE_SIZE) != 0) return 0;
    FileKind contents = kind_of_type(b[VF_FIRST_TYPE]);
    if (contents < 0 || var_check_entries(b + VF_DATA, l) != RES_OK) return 0;
    bool group = std::strcmp(ext, "47G") == 0;
    if (group && contents == KIND_BACKUP) return 0;   // a group holds no backup
    FileKind kind = group ? static_cast<FileKind>(KIND_GROUP) : contents;
    if (!scan_accepts(code, kind, ext)) return 0;
    std::memcpy(entry->comment, b + VF_COMMENT, COMMENT_SIZE);
    entry->comment[COMMENT_SIZE] = 0;
    std::memset(entry->name, 0, sizeof entry->name);
    if (kind == KIND_BACKUP || kind == KIND_GROUP)
        std::strcpy(entry->name, entry->base);
    else
        std::memcpy(entry->name, b + VF_FIRST_NAME, b[VF_FIRST_NAME_LENGTH]);
    entry->kind = kind;
    entry->mark = 0;
    std::strcpy(entry->real, real);
    return 1;
}

// Finds the first or next file, asking to retry or cancel on a critical
// error. Gives 0 (found), 1 (no more) or -1 (cancelled).
static int scan_find(const CoreContext& cx, DosFind* find, const char* pattern, bool first) {
    for (;;) {
        int r = first ? dosfile_find_first(pattern, find) : dosfile_find_next(find);
        if (r >= 0) return r;
        if (!g_crit_flag) return 1;
        if (!frontend_disk_error(cx, frontend_disk_error_of(pattern), false)) return -1;
    }
}

int16_t filelist_scan_into(const CoreContext& cx, int16_t code, const FileScanSink& sink) {
    dosfile_remove_stale_temps();   // left by a program that was killed while writing
    char buffer[8];
    const char* pattern = scan_pattern(code, buffer);
    if (!pattern) return 0;

    DosFind find;
    int16_t count = 0;
    ScanBuffer file;
    int r = scan_find(cx, &find, pattern, true);
    while (r == 0 && sink.room(sink.ctx)) {
        FileEntry entry;
        int taken = scan_take(cx, code, find.name, &entry, file);
        if (taken < 0) {
            r = -1;
            break;
        }
        if (taken) {
            sink.take(sink.ctx, entry);
            ++count;
        }
        r = scan_find(cx, &find, pattern, false);
    }
    dosfile_find_close(&find);
    return r < 0 ? int16_t{-1} : count;
}

// The FileList as a scan's sink: entries appended while there is room.
static bool filelist_room(void* ctx) {
    auto* list = static_cast<FileList*>(ctx);
    if (list->count < FILE_LIST_MAX) return true;
    list->overflow = true;
    return false;
}

static void filelist_take(void* ctx, const FileEntry& entry) {
    auto* list = static_cast<FileList*>(ctx);
    list->entries[list->count++] = entry;
    ++list->kind_count[entry.kind];
}

int16_t filelist_scan(const CoreContext& cx, int16_t code, FileList* list) {
    list->count = 0;
    list->overflow = false;
    std::memset(list->kind_count, 0, sizeof list->kind_count);
    if (filelist_scan_into(cx, code, FileScanSink{filelist_room, filelist_take, list}) < 0) {
        list->count = 0;
        return -1;
    }
    std::sort(list->entries, list->entries + list->count, [](const FileEntry& a, const FileEntry& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        return std::strcmp(a.name, b.name) < 0;   // strcmp compares as unsigned bytes
    });
    return list->count;
}
