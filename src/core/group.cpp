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
    // Only a range about to be marked displaces others; taking a mark off, or marking an entry
    // that is no range, leaves the rest alone.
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
        // The check sees marks set earlier in this same loop: of two unmarked ranges of one kind
        // at 0 and 1, entry 0 is marked and entry 1 then finds it and stays unmarked. If 1 was
        // marked beforehand, 0 is passed over instead.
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
        status_row_set(j, RES_OK, e.kind, 0, e.name);
        frontend_row_added(cx, j);
        frontend_row_status(cx, j, activity_word(ACTIVITY_GROUPING));
        char name[FILE_NAME_SIZE];
        file_name_of(static_cast<int16_t>(i), name, sizeof name, FROM_FILE_LIST);
        uint16_t length = 0;
        // Each section lands right behind the ones before it: sections of 100 and 50 bytes go to
        // offsets 0 and 100 and leave *offset at 150.
        int16_t r = append_data_section(cx, name, *offset, &length);
        StatusRow& row = g_status_rows[j];
        if (r == RES_OK) {
            row.size = length;
            *offset = static_cast<uint16_t>(*offset + length);
        } else {
            row.status = r;
        }
        frontend_row_status(cx, j, status_word(row.status));
        // Counted before the failure check, so the result includes the row of the file that
        // failed.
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
    // Without collected bytes, or after a failure, the list ends with the file rows and nothing is
    // written.
    if (offset == 0 || failed) return j;
    frontend_row_added(cx, j);
    // With three marked files in rows 0 to 2, the blank row is 3, the group row is 4 and the
    // function gives 5.
    status_row_set(j++, RES_BLANK, KIND_BLANK, 0, "        ");
    frontend_row_added(cx, j);
    status_row_set(j, RES_OK, KIND_GROUP, offset, name);
    // Eight name characters, the four of the extension and the terminator fill this exactly.
    char file[13];
    std::snprintf(file, sizeof file, "%s.47g", name);
    g_status_rows[j].status = save_var_file(cx, file, g_data_buffer, offset, KIND_GROUP, j);
    return j + 1;
}

int ungroup_read(const CoreContext& cx) {
    for (int i = 0; i < g_file_list.count; ++i) {
        const FileEntry& e = g_file_list.entries[i];
        if (!e.mark) continue;
        status_row_set(0, RES_BLANK, e.kind, 0, e.name);
        frontend_row_status(cx, 0, "UnGroup ");
        char name[FILE_NAME_SIZE];
        file_name_of(static_cast<int16_t>(i), name, sizeof name, FROM_FILE_LIST);
        uint16_t length = 0;
        int16_t r = append_data_section(cx, name, 0, &length);
        int16_t rows = RES_INVALID_FILE;
        if (r == RES_OK) rows = index_data_section(length);
        if (r == RES_OK && rows < 0) {
            // More variables than the table holds: nothing is stored.
            r = RES_INVALID_FILE;
            // The walk fills the table from row 0, so the group file's own name and kind are put
            // back before the error is shown there.
            status_row_set(0, r, e.kind, length, e.name);
        }
        g_status_rows[0].status = r;
        if (r != RES_OK) {
            frontend_row_status(cx, 0, status_word(r));
            return 0;
        }
        // Only the first marked entry is read; ungroup_mark_only leaves at most one.
        return rows;
    }
    return 0;
}

int ungroup_store(const CoreContext& cx, int count) {
    const uint8_t* data = g_data_buffer;
    int attempted = 0;
    for (int r = 0; r < count; ++r) {
        StatusRow& row = g_status_rows[r];
        frontend_row_added(cx, r);
        frontend_row_status(cx, r, activity_word(ACTIVITY_STORING));
        ++attempted;
        char name[13];
        file_name_of(static_cast<int16_t>(r), name, sizeof name, FROM_STATUS_ROWS);
        int16_t result = save_var_file(cx, name, data, row.size, row.kind, r);
        row.status = result;
        // Advances after a failed save too, since the next variable's bytes start there
        // regardless: after rows of 20 and 30 bytes, row 2 starts at byte 50.
        data += row.size;
        frontend_row_status(cx, r, status_word(result));
        // These results end the run, with this row already counted; any other failure stays in its
        // row and the next variable is tried.
        if (result == RES_NOT_ACCEPTED || result == RES_DISK_ERROR || result == RES_DISK_FULL) break;
    }
    return attempted;
}

int16_t comment_set(const CoreContext& cx, int16_t index, const char* text) {
    char name[FILE_NAME_SIZE];
    file_name_of(index, name, sizeof name, FROM_FILE_LIST);
    int16_t r = rewrite_comment(cx, name, text);
    // The entry changes only once the file has, so the list keeps matching the disk. The copy
    // takes COMMENT_SIZE + 1 bytes whatever the text's length, so text must be that long,
    // terminator included.
    if (r == RES_OK) std::memcpy(g_file_list.entries[index].comment, text, COMMENT_SIZE + 1);
    return r;
}
