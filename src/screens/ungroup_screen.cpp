// ungroup_screen.cpp: Ungroup Data Files: store each variable of one group
// file as a file of its own.
//
// One group file is selected at a time; the rules are the core's
// (core/ungroup.h).
#include "core/filelist.h"
#include "core/group.h"
#include "core/ungroup.h"
#include "screens/file_screen.h"
#include "screens/screen_frontend.h"
#include "screens/screens.h"
#include "ui/keycode.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "screens/list_window.h"

static void ungroup_key_bar() {
    static const BarKey keys[] = {{2, "F1-UnGroup", 5, "U"}, {15, "F2-Select", 18, "S"}, {62, "ESC-Exit", 0, nullptr}};
    file_screen_bar("Ungroup Data Files", keys, 3);
}

// Selects the current entry alone, or unselects it.
static void ungroup_mark_only(int index) {
    for (int i = 0; i < g_file_list.count; ++i)
        if (i != index) g_file_list.entries[i].mark = 0;
    g_file_list.entries[index].mark ^= 0xFF;
}

// Selects the entry under the bar alone, or unselects it.
static void ungroup_screen_select() {
    ungroup_mark_only(g_list.current);
    for (int i = g_list.top; i <= g_list.bottom; ++i) win_put_cell(g_win_list, 5, 1 + i - g_list.top, LIGHTGRAY, BLACK, ' ');
    file_screen_redraw_current();
}

// The front end of an ungroup: once the group file is read, its line
// gives way to the rows of its variables.
class UngroupFrontend : public ScreenFrontend {
public:
    void row_added(int index, const StatusRow& row) override {
        if (index == 0) win_clear(g_win_status, nullptr, LIGHTGRAY, BLACK, ' ');
        ScreenFrontend::row_added(index, row);
    }
};

// Ungroups the selected group file (the current one when none is).
static void ungroup_run() {
    file_screen_mark_if_none();
    JobFile group;
    if (file_screen_marked(&group, 1) != 1) return;
    list_state_save();
    list_status_open();
    UngroupFrontend frontend;
    DataBuffer buffer;
    g_list.first = g_list.top = g_list.bottom = g_list.last = g_list.current = 0;
    int count = ungroup_file(screens_context(&frontend), group, nullptr, buffer);
    if (count == 0) count = 1;   // the group file's own row
    file_screen_results(count, ungroup_key_bar);
}

static void ungroup_key(uint16_t key) {
    switch (key) {
    case KC_ENTER: case 'S': case KEY_F2:
        ungroup_screen_select();
        list_down(LIST_FILES);
        break;
    case 'U': case KEY_F1: ungroup_run(); break;
    default: break;
    }
}

uint16_t screens_run_ungroup() { return file_screen_run(KIND_GROUP, ungroup_key_bar, ungroup_key); }
