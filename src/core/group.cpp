// group.cpp: the rules of Group, Ungroup and Modify File Comment (see group.h).
#include "core/group.h"

#include <cstdio>
#include <cstring>

#include "core/filelist.h"
#include "core/job_rows.h"
#include "core/activity.h"
#include "core/result.h"
#include "core/varfile.h"

// True when an entry other than index of the same kind is marked.
static bool group_kind_marked(const FileList& list, int index, FileKind kind) {
    for (int i = 0; i < list.count; ++i)
        if (i != index && list.entries[i].mark && list.entries[i].kind == kind) return true;
    return false;
}

void group_mark_toggle(FileList& list, int index, void (*unmarked)(int index)) {
    FileEntry& current = list.entries[index];
    if (is_range_kind(current.kind) && !current.mark) {
        for (int i = 0; i < list.count; ++i) {
            FileEntry& e = list.entries[i];
            if (i == index || !e.mark || e.kind != current.kind) continue;
            e.mark = 0;
            if (unmarked) unmarked(i);
        }
    }
    current.mark ^= 0xFF;
}

void group_mark_every(FileList& list) {
    for (int i = 0; i < list.count; ++i) {
        FileEntry& e = list.entries[i];
        if (!is_range_kind(e.kind) || !group_kind_marked(list, i, e.kind)) e.mark = 0xFF;
    }
}

// Appends the files' data sections to buffer, one row each. Gives the
// number of rows and, in *offset, the bytes assembled; *failed is set when
// a file could not be taken or the front end asked to stop.
static int group_collect(const CoreContext& cx, const JobFile* files, int count, DataBuffer& buffer, uint16_t* offset,
                         bool* failed) {
    int j = 0;
    *offset = 0;
    *failed = false;
    for (int i = 0; i < count; ++i) {
        if (frontend_stop_requested(cx)) {
            *failed = true;
            break;
        }
        const JobFile& f = files[i];
        job_rows_set(cx, j, RES_OK, f.kind, 0, f.row_name);
        frontend_row_added(cx, j);
        frontend_row_status(cx, j, activity_word(ACTIVITY_GROUPING));
        uint16_t length = 0;
        int16_t r = job_files_enter(f) == 0 ? append_data_section(cx, f.name, buffer, *offset, &length)
                                            : int16_t{RES_CANNOT_OPEN};
        if (r == RES_OK) {
            job_rows_set(cx, j, RES_OK, f.kind, length, f.row_name);
            *offset = static_cast<uint16_t>(*offset + length);
        }
        job_rows_result(cx, j, r);
        ++j;
        if (r != RES_OK) {
            *failed = true;
            break;
        }
    }
    return j;
}

int group_files(const CoreContext& cx, const JobFile* files, int count, const JobFile& out, DataBuffer& buffer) {
    uint16_t offset = 0;
    bool failed = false;
    int j = group_collect(cx, files, count, buffer, &offset, &failed);
    if (offset == 0 || failed) return j;
    job_rows_set(cx, j, RES_BLANK, KIND_BLANK, 0, "        ");
    frontend_row_added(cx, j++);
    job_rows_set(cx, j, RES_OK, KIND_GROUP, offset, out.row_name);
    frontend_row_added(cx, j);
    char file[FILE_NAME_SIZE];
    std::snprintf(file, sizeof file, "%s", out.name);
    int16_t r = job_files_enter(out) == 0 ? save_var_file(cx, file, buffer, offset, KIND_GROUP, j)
                                          : int16_t{RES_CANNOT_OPEN};
    if (StatusRow* row = job_rows_at(cx, j)) row->status = r;
    return j + 1;
}

// Stores the variables of rows 0 to count - 1, which lie back to back in
// data; gives the rows attempted.
static int ungroup_store(const CoreContext& cx, int count, const uint8_t* data) {
    int attempted = 0;
    for (int r = 0; r < count; ++r) {
        StatusRow* row = job_rows_at(cx, r);
        if (!row || frontend_stop_requested(cx)) break;
        frontend_row_added(cx, r);
        frontend_row_status(cx, r, activity_word(ACTIVITY_STORING));
        ++attempted;
        char name[FILE_NAME_SIZE];
        job_rows_file_name(*row, name, sizeof name);
        int16_t result = save_var_file(cx, name, data, row->size, row->kind, r);
        data += row->size;
        job_rows_result(cx, r, result);
        if (result == RES_NOT_ACCEPTED || result == RES_DISK_ERROR || result == RES_DISK_FULL) break;
    }
    return attempted;
}

int ungroup_file(const CoreContext& cx, const JobFile& group, const char* store_dir, DataBuffer& buffer) {
    job_rows_set(cx, 0, RES_BLANK, group.kind, 0, group.row_name);
    frontend_row_status(cx, 0, "UnGroup ");
    uint16_t length = 0;
    int16_t r = job_files_enter(group) == 0 ? append_data_section(cx, group.name, buffer, 0, &length)
                                            : int16_t{RES_CANNOT_OPEN};
    int16_t rows = RES_INVALID_FILE;
    if (r == RES_OK) rows = index_data_section(cx, buffer, length);
    if (r == RES_OK && rows < 0) {
        // More variables than the table holds: nothing is stored.
        r = RES_INVALID_FILE;
        job_rows_set(cx, 0, r, group.kind, length, group.row_name);
    }
    if (r == RES_OK && job_files_enter(JobFile{store_dir, "", KIND_GROUP, ""}) != 0) r = RES_CANNOT_OPEN;
    if (r != RES_OK) {
        job_rows_result(cx, 0, r);
        return 0;
    }
    if (StatusRow* row = job_rows_at(cx, 0)) row->status = r;
    return ungroup_store(cx, rows, buffer);
}

int comment_files(const CoreContext& cx, const JobFile* files, int count, const char* comment, DataBuffer& buffer) {
    int rows = 0;
    for (int i = 0; i < count && !frontend_stop_requested(cx); ++i) {
        const JobFile& f = files[i];
        job_rows_set(cx, rows, RES_BLANK, f.kind, 0, f.row_name);
        frontend_row_added(cx, rows);
        int16_t r = job_files_enter(f) == 0 ? rewrite_comment(cx, f.name, comment, buffer) : int16_t{RES_CANNOT_OPEN};
        job_rows_result(cx, rows++, r);
    }
    return rows;
}
