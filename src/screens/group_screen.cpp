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
    if (i >= g_list.top && i <= g_list.bottom) win_put_cell(g_win_list, 5, 1 + i - g_list.top, LIGHTGRAY, BLACK, ' ');
}

static void group_screen_toggle_mark() {
    group_mark_toggle(g_file_list, g_list.current, group_unmark_row);
    file_screen_redraw_current();
}

static void group_screen_mark_all() {
    group_mark_every(g_file_list);
    list_draw_files();
}

// Groups the marked files (the current one when none is marked).
static void group_run() {
    file_screen_mark_if_none();
    char typed[VAR_NAME_MAX + 1];
    if (naming_dialogs_prompt(typed) != 0) {
        file_screen_redraw_current();
        return;
    }
    JobFile files[FILE_LIST_MAX];
    int count = file_screen_marked(files, FILE_LIST_MAX);
    char file[FILE_NAME_SIZE];
    std::snprintf(file, sizeof file, "%s.47g", typed);
    DataBuffer buffer;
    list_state_save();
    list_status_open();
    g_list.top = 0;
    int rows = group_files(screens_context(), files, count, JobFile{nullptr, file, KIND_GROUP, typed}, buffer);
    file_screen_results(rows, group_key_bar);
}

static void group_key(uint16_t key) {
    switch (key) {
    case KC_ENTER: case 'S': case KEY_F2:
        group_screen_toggle_mark();
        list_down(LIST_FILES);
        break;
    case '+': case KEY_F3: group_screen_mark_all(); break;
    case '-': case KEY_F4: list_unmark_all(); break;
    case 'G': case KEY_F1: group_run(); break;
    default: break;
    }
}

uint16_t screens_run_group() { return file_screen_run(SCAN_GROUPABLE, group_key_bar, group_key); }
