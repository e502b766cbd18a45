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
static void ungroup_mark_only(FileList& list, int index) {
    for (int i = 0; i < list.count; ++i)
        if (i != index) list.entries[i].mark = 0;
    list.entries[index].mark ^= 0xFF;
}

// Selects the entry under the bar alone, or unselects it.
static void ungroup_screen_select(ListWindow& lw) {
    ungroup_mark_only(lw.files, lw.view.current);
    for (int i = lw.view.top; i <= lw.view.bottom; ++i)
        win_put_cell(g_win_list, 5, 1 + i - lw.view.top, LIGHTGRAY, BLACK, ' ');
    file_screen_redraw_current(lw);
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
static void ungroup_run(ListWindow& lw) {
    file_screen_mark_if_none(lw);
    JobFile group;
    if (file_screen_marked(lw, &group, 1) != 1 || !screens_enter_data_dir()) return;
    list_state_save(lw);
    list_status_open();
    UngroupFrontend frontend;
    DataBuffer buffer;
    lw.view.first = lw.view.top = lw.view.bottom = lw.view.last = lw.view.current = 0;
    int count = ungroup_file(screens_context(&frontend), group, nullptr, buffer);
    if (count == 0) count = 1;   // the group file's own row
    file_screen_results(lw, count, ungroup_key_bar);
}

static void ungroup_key(ListWindow& lw, uint16_t key) {
    switch (key) {
    case KC_ENTER: case 'S': case KEY_F2:
        ungroup_screen_select(lw);
        list_down(lw, LIST_FILES);
        break;
    case 'U': case KEY_F1: ungroup_run(lw); break;
    default: break;
    }
}

uint16_t screens_run_ungroup() { return file_screen_run(screens_list(), KIND_GROUP, ungroup_key_bar, ungroup_key); }
