// ungroup_screen.cpp: Ungroup Data Files: store each variable of one group
// file as a file of its own.
//
// One group file is selected at a time. Its data section is read into the
// DataBuffer and walked into one StatusRow per variable; each variable is
// then saved by save_var_file under its own name with a fresh comment,
// going through every naming step. Saving stops at EXIT, a full disk or a
// disk error; what was stored before stays as it is.
#include <cstring>

#include "core/result.h"
#include "ui/keycode.h"
#include "screens/screens.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "screens/file_screen.h"
#include "core/filelist.h"
#include "core/group.h"
#include "core/varfile.h"

static void ungroup_key_bar() {
    static const BarKey keys[] = {{2, "F1-UnGroup", 5, "U"}, {15, "F2-Select", 18, "S"}, {62, "ESC-Exit", 0, nullptr}};
    file_screen_bar("Ungroup Data Files", keys, 3);
}

void ungroup_select() {
    for (int i = 0; i < g_file_list.count; ++i)
        if (i != g_list.current) g_file_list.entries[i].mark = 0;
    for (int i = g_list.top; i <= g_list.bottom; ++i) win_put_cell(g_win_list, 5, 1 + i - g_list.top, LIGHTGRAY, BLACK, ' ');
    g_file_list.entries[g_list.current].mark ^= 0xFF;
    file_screen_redraw_current();
}

// Reads the marked group file into the DataBuffer and walks it into the
// status rows. Gives the number of variables, or 0 when the group could
// not be read (row 0 then tells why).
static int ungroup_read() {
    g_list.first = g_list.top = g_list.bottom = g_list.last = g_list.current = 0;
    for (int i = 0; i < g_file_list.count; ++i) {
        const FileEntry& e = g_file_list.entries[i];
        if (!e.mark) continue;
        status_row_set(0, R_UNGROUPING, e.kind, 0, e.name);
        status_line_write(0, e.name, e.kind, "UnGroup ");
        char name[FILE_NAME_SIZE];
        file_name_of(static_cast<int16_t>(i), name, sizeof name, FROM_FILE_LIST);
        uint16_t length = 0;
        int16_t r = append_data_section(name, 0, &length);
        int16_t rows = R_INVALID_FILE;
        if (r == R_OK) rows = index_data_section(length);
        if (r == R_OK && rows < 0) {
            // More variables than the table holds: nothing is stored.
            r = R_INVALID_FILE;
            status_row_set(0, r, e.kind, length, e.name);
        }
        g_status_rows[0].status = r;
        if (r != R_OK) {
            status_line_write(0, e.name, e.kind, status_word(r));
            return 0;
        }
        return rows;
    }
    return 0;
}

// Stores the variables of rows 0 to count - 1; gives the rows attempted.
static int ungroup_store(int count) {
    win_clear(g_win_status, nullptr, LIGHTGRAY, BLACK, ' ');
    const uint8_t* data = g_data_buffer;
    int attempted = 0;
    for (int r = 0; r < count; ++r) {
        StatusRow& row = g_status_rows[r];
        int line = win_status_line(r, &g_list.top);
        status_line_write(line, row.name, row.kind, "Storing ");
        ++attempted;
        char name[13];
        file_name_of(static_cast<int16_t>(r), name, sizeof name, FROM_STATUS_ROWS);
        int16_t result = save_var_file(name, data, row.size, row.kind, r, line);
        row.status = result;
        data += row.size;
        status_line_write(line, row.name, row.kind, status_word(result));
        if (result == R_NOT_ACCEPTED || result == R_DISK_ERROR || result == R_DISK_FULL) break;
    }
    return attempted;
}

// Ungroups the selected group file (the current one when none is).
static void ungroup_run() {
    file_screen_mark_if_none();
    list_state_save();
    status_window_open();
    int count = ungroup_read();
    if (count > 0) count = ungroup_store(count);
    if (count == 0) count = 1;   // the group file's own row
    file_screen_results(count, ungroup_key_bar);
}

static void ungroup_key(uint16_t key) {
    switch (key) {
    case KC_ENTER: case 'S': case KEY_F2:
        ungroup_select();
        list_down(LIST_FILES);
        break;
    case 'U': case KEY_F1: ungroup_run(); break;
    default: break;
    }
}

uint16_t run_ungroup_screen() { return file_screen_run(KIND_GROUP, ungroup_key_bar, ungroup_key); }
