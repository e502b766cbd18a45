// group_screen.cpp: Group Data Files: join the variables of marked files
// into one new group file.
//
// The user marks files (at most one of each range kind, since the
// calculator keeps one range of each kind), presses F1 and names the
// group. Each marked file's data section is appended to the DataBuffer in
// list order, with one StatusRow per file; after the last one a blank row
// and the group row close the list, and the group file is written by
// save_var_file. The first file that cannot be taken ends the grouping and
// no group file is written.
#include <cstdio>
#include <cstring>

#include "core/result.h"
#include "ui/keycode.h"
#include "screens/screens.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "screens/file_screen.h"
#include "core/filelist.h"
#include "core/group.h"
#include "core/naming.h"
#include "core/varfile.h"

static void group_key_bar() {
    static const BarKey keys[] = {{2, "F1-Group", 5, "G"}, {15, "F2-Select", 18, "S"}, {30, "F3-All+", 36, "+"},
                                  {42, "F4-All-", 48, "-"}, {62, "ESC-Exit", 0, nullptr}};
    file_screen_bar("Group Data Files", keys, 5);
}

// True when an entry other than index of the same kind is marked.
static bool group_kind_marked(int index, FileKind kind) {
    for (int i = 0; i < g_file_list.count; ++i)
        if (i != index && g_file_list.entries[i].mark && g_file_list.entries[i].kind == kind) return true;
    return false;
}

void group_toggle_mark() {
    FileEntry& current = g_file_list.entries[g_list.current];
    if (is_range_kind(current.kind) && !current.mark) {
        for (int i = 0; i < g_file_list.count; ++i) {
            FileEntry& e = g_file_list.entries[i];
            if (i == g_list.current || !e.mark || e.kind != current.kind) continue;
            e.mark = 0;
            if (i >= g_list.top && i <= g_list.bottom) win_put_cell(g_win_list, 5, 1 + i - g_list.top, LIGHTGRAY, BLACK, ' ');
        }
    }
    current.mark ^= 0xFF;
    file_screen_redraw_current();
}

void group_mark_all() {
    for (int i = 0; i < g_file_list.count; ++i) {
        FileEntry& e = g_file_list.entries[i];
        if (!is_range_kind(e.kind) || !group_kind_marked(i, e.kind)) e.mark = 0xFF;
    }
    list_draw_files();
}

// Appends the marked files to the DataBuffer, one status row each. Gives
// the number of rows and, in *offset, the bytes assembled; *failed is set
// when a file could not be taken.
static int group_collect(uint16_t* offset, bool* failed) {
    int j = 0;
    *offset = 0;
    *failed = false;
    for (int i = 0; i < g_file_list.count; ++i) {
        const FileEntry& e = g_file_list.entries[i];
        if (!e.mark) continue;
        status_row_set(j, R_OK, e.kind, 0, e.name);
        int line = win_status_line(j, &g_list.top);
        status_line_write(line, e.name, e.kind, "Grouping");
        char name[FILE_NAME_SIZE];
        file_name_of(static_cast<int16_t>(i), name, sizeof name, FROM_FILE_LIST);
        uint16_t length = 0;
        int16_t r = append_data_section(name, *offset, &length);
        StatusRow& row = g_status_rows[j];
        if (r == R_OK) {
            row.size = length;
            *offset = static_cast<uint16_t>(*offset + length);
        } else {
            row.status = r;
        }
        status_line_write(line, e.name, e.kind, status_word(row.status));
        ++j;
        if (r != R_OK) {
            *failed = true;
            break;
        }
    }
    return j;
}

// Groups the marked files (the current one when none is marked).
static void group_run() {
    file_screen_mark_if_none();
    char typed[VAR_NAME_MAX + 1];
    if (prompt_file_name(typed) != 0) {
        file_screen_redraw_current();
        return;
    }
    list_state_save();
    status_window_open();
    g_list.top = 0;
    uint16_t offset = 0;
    bool failed = false;
    int j = group_collect(&offset, &failed);
    if (offset != 0 && !failed) {
        win_status_line(j, &g_list.top);
        status_row_set(j++, R_BLANK, KIND_BLANK, 0, "        ");
        int line = win_status_line(j, &g_list.top);
        status_row_set(j, R_OK, KIND_GROUP, offset, typed);
        char name[13];
        std::snprintf(name, sizeof name, "%s.47g", typed);
        g_status_rows[j].status = save_var_file(name, g_data_buffer, offset, KIND_GROUP, j, line);
        ++j;
    }
    file_screen_results(j, group_key_bar);
}

static void group_key(uint16_t key) {
    switch (key) {
    case KC_ENTER: case 'S': case KEY_F2:
        group_toggle_mark();
        list_down(LIST_FILES);
        break;
    case '+': case KEY_F3: group_mark_all(); break;
    case '-': case KEY_F4: list_unmark_all(); break;
    case 'G': case KEY_F1: group_run(); break;
    default: break;
    }
}

uint16_t run_group_screen() { return file_screen_run(SCAN_GROUPABLE, group_key_bar, group_key); }
