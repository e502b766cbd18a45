// group.cpp: the rules of Group, Ungroup and Modify File Comment (see group.h).
#include "core/group.h"

#include <cstdio>
#include <cstring>

#include "core/filelist.h"
#include "core/activity.h"
#include "core/result.h"
#include "core/varfile.h"

// True when an entry other than index of the same kind is marked.
static bool group_kind_marked(int index, FileKind kind) {
    for (int i = 0; i < g_file_list.count; ++i)
        if (i != index && g_file_list.entries[i].mark && g_file_list.entries[i].kind == kind) return true;
    return false;
}

void group_mark_toggle(int index, void (*unmarked)(int index)) {
    FileEntry& current = g_file_list.entries[index];
    if (is_range_kind(current.kind) && !current.mark) {
        for (int i = 0; i < g_file_list.count; ++i) {
            FileEntry& e = g_file_list.entries[i];
            if (i == index || !e.mark || e.kind != current.kind) continue;
            e.mark = 0;
            if (unmarked) unmarked(i);
        }
    }
    current.mark ^= 0xFF;
}

void group_mark_every() {
    for (int i = 0; i < g_file_list.count; ++i) {
        FileEntry& e = g_file_list.entries[i];
        if (!is_range_kind(e.kind) || !group_kind_marked(i, e.kind)) e.mark = 0xFF;
    }
}

void ungroup_mark_only(int index) {
    for (int i = 0; i < g_file_list.count; ++i)
        if (i != index) g_file_list.entries[i].mark = 0;
    g_file_list.entries[index].mark ^= 0xFF;
}

// Appends the marked files to the DataBuffer, one status row each. Gives
// the number of rows and, in *offset, the bytes assembled; *failed is set
// when a file could not be taken.
static int group_collect(const CoreContext& cx, uint16_t* offset, bool* failed) {
    int j = 0;
    *offset = 0;
    *failed = false;
    for (int i = 0; i < g_file_list.count; ++i) {
        const FileEntry& e = g_file_list.entries[i];
        if (!e.mark) continue;
        job_rows_set(cx, j, RES_OK, e.kind, 0, e.name);
        frontend_row_added(cx, j);
        frontend_row_status(cx, j, activity_word(ACTIVITY_GROUPING));
        char name[FILE_NAME_SIZE];
        file_name_of(static_cast<int16_t>(i), name, sizeof name, FROM_FILE_LIST);
        uint16_t length = 0;
        int16_t r = append_data_section(cx, name, g_data_buffer, *offset, &length);
        if (r == RES_OK) {
            job_rows_set(cx, j, RES_OK, e.kind, length, e.name);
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

int group_marked_files(const CoreContext& cx, const char* name) {
    uint16_t offset = 0;
    bool failed = false;
    int j = group_collect(cx, &offset, &failed);
    if (offset == 0 || failed) return j;
    job_rows_set(cx, j, RES_BLANK, KIND_BLANK, 0, "        ");
    frontend_row_added(cx, j++);
    job_rows_set(cx, j, RES_OK, KIND_GROUP, offset, name);
    frontend_row_added(cx, j);
    char file[13];
    std::snprintf(file, sizeof file, "%s.47g", name);
    int16_t r = save_var_file(cx, file, g_data_buffer, offset, KIND_GROUP, j);
    if (StatusRow* row = job_rows_at(cx, j)) row->status = r;
    return j + 1;
}

int ungroup_read(const CoreContext& cx) {
    for (int i = 0; i < g_file_list.count; ++i) {
        const FileEntry& e = g_file_list.entries[i];
        if (!e.mark) continue;
        job_rows_set(cx, 0, RES_BLANK, e.kind, 0, e.name);
        frontend_row_status(cx, 0, "UnGroup ");
        char name[FILE_NAME_SIZE];
        file_name_of(static_cast<int16_t>(i), name, sizeof name, FROM_FILE_LIST);
        uint16_t length = 0;
        int16_t r = append_data_section(cx, name, g_data_buffer, 0, &length);
        int16_t rows = RES_INVALID_FILE;
        if (r == RES_OK) rows = index_data_section(cx, g_data_buffer, length);
        if (r == RES_OK && rows < 0) {
            // More variables than the table holds: nothing is stored.
            r = RES_INVALID_FILE;
            job_rows_set(cx, 0, r, e.kind, length, e.name);
        }
        if (r != RES_OK) {
            job_rows_result(cx, 0, r);
            return 0;
        }
        if (StatusRow* row = job_rows_at(cx, 0)) row->status = r;
        return rows;
    }
    return 0;
}

int ungroup_store(const CoreContext& cx, int count) {
    const uint8_t* data = g_data_buffer;
    int attempted = 0;
    for (int r = 0; r < count; ++r) {
        StatusRow* row = job_rows_at(cx, r);
        if (!row) break;
        frontend_row_added(cx, r);
        frontend_row_status(cx, r, activity_word(ACTIVITY_STORING));
        ++attempted;
        char name[13];
        job_rows_file_name(*row, name, sizeof name);
        int16_t result = save_var_file(cx, name, data, row->size, row->kind, r);
        data += row->size;
        job_rows_result(cx, r, result);
        if (result == RES_NOT_ACCEPTED || result == RES_DISK_ERROR || result == RES_DISK_FULL) break;
    }
    return attempted;
}

int16_t comment_set(const CoreContext& cx, int16_t index, const char* text) {
    char name[FILE_NAME_SIZE];
    file_name_of(index, name, sizeof name, FROM_FILE_LIST);
    int16_t r = rewrite_comment(cx, name, text, g_data_buffer);
    if (r == RES_OK) std::memcpy(g_file_list.entries[index].comment, text, COMMENT_SIZE + 1);
    return r;
}
