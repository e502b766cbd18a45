// group_screen.cpp: Group Data Files: join the variables of marked files
// into one new group file.
//
// The user marks files (at most one of each range kind), presses F1 and
// names the group; the rules are the core's (core/group.h).
#include <cstdio>

#include "core/filelist.h"
#include "core/group.h"
#include "core/varfile.h"
#include "screens/file_screen.h"
#include "screens/naming_dialogs.h"
#include "screens/screen_frontend.h"
#include "screens/screens.h"
#include "ui/keycode.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "screens/list_window.h"

static void group_key_bar() {
    static const BarKey keys[] = {{2, "F1-Group", 5, "G"}, {15, "F2-Select", 18, "S"}, {30, "F3-All+", 36, "+"},
                                  {42, "F4-All-", 48, "-"}, {62, "ESC-Exit", 0, nullptr}};
    file_screen_bar("Group Data Files", keys, 5);
}

// Takes the mark off a row of the list window.
static void group_unmark_row(int i) {
    const ListState& view = screens_list().view;
    if (i >= view.top && i <= view.bottom) win_put_cell(g_win_list, 5, 1 + i - view.top, LIGHTGRAY, BLACK, ' ');
}

// Groups the marked files (the current one when none is marked).
static void group_run(ListWindow& lw) {
    file_screen_mark_if_none(lw);
    char typed[VAR_NAME_MAX + 1];
    if (naming_dialogs_prompt(typed) != 0 || !screens_enter_data_dir()) {
        file_screen_redraw_current(lw);
        return;
    }
    JobFile files[FILE_LIST_MAX];
    int count = file_screen_marked(lw, files, FILE_LIST_MAX);
    char file[FILE_NAME_SIZE];
    std::snprintf(file, sizeof file, "%s.47g", typed);
    DataBuffer buffer;
    list_state_save(lw);
    list_status_open();
    lw.view.top = 0;
    int rows = group_files(screens_context(), files, count, JobFile{nullptr, file, KIND_GROUP, typed}, buffer);
    file_screen_results(lw, rows, group_key_bar);
}

static void group_key(ListWindow& lw, uint16_t key) {
    switch (key) {
    case KC_ENTER: case 'S': case KEY_F2:
        file_screen_toggle_mark(lw, group_unmark_row);
        list_down(lw, LIST_FILES);
        break;
    case '+': case KEY_F3: file_screen_mark_every(lw); break;
    case '-': case KEY_F4: list_unmark_all(lw); break;
    case 'G': case KEY_F1: group_run(lw); break;
    default: break;
    }
}

uint16_t screens_run_group() { return file_screen_run(screens_list(), SCAN_GROUPABLE, group_key_bar, group_key); }
