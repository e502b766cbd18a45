// file_screen.cpp: key bars, list moves by key and leaving, shared by the
// file screens of this folder.
#include "screens/file_screen.h"

#include "ui/keycode.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "core/filelist.h"
#include "screens/menus.h"
#include "screens/list_window.h"

void file_screen_bar(const char* title, const BarKey* keys, int n) {
    menu_keybar_clear();
    menu_keybar_title(title);
    for (int i = 0; i < n; ++i) menu_keybar_key(keys[i].col, keys[i].label, keys[i].hot_col, keys[i].hot);
}

bool file_screen_move(uint16_t key) {
    int redraw = 0;
    switch (key) {
    case KEY_DOWN: list_down(LIST_FILES); break;
    case KEY_UP: list_up(LIST_FILES); break;
    case KEY_HOME: redraw = list_home(LIST_FILES); break;
    case KEY_PGUP: redraw = list_page_up(LIST_FILES); break;
    case KEY_END: redraw = list_end(LIST_FILES); break;
    case KEY_PGDN: redraw = list_page_down(LIST_FILES); break;
    default: return false;
    }
    if (redraw) list_draw_files();
    return true;
}

void file_screen_redraw_current() {
    list_draw_file_row(g_list.current);
    list_bar(LIST_FILES, true);
}

void file_screen_leave() {
    win_hide(g_win_list);
    menu_keybar_clear();
    menus_main_bar();
}

void file_screen_mark_if_none() {
    for (int i = 0; i < g_file_list.count; ++i)
        if (g_file_list.entries[i].mark) return;
    g_file_list.entries[g_list.current].mark = 0xFF;
}

int file_screen_marked(JobFile* out, int max) {
    int n = 0;
    for (int i = 0; i < g_file_list.count && n < max; ++i) {
        const FileEntry& e = g_file_list.entries[i];
        if (e.mark) out[n++] = JobFile{nullptr, e.real, e.kind, e.name};
    }
    return n;
}

// The results view over `rows` status rows with the bar on the last, then
// the screen's key bar, the status window hidden and the file list's own
// state back (not yet redrawn).
static void file_screen_results_view(int rows, void (*key_bar)()) {
    g_list.first = 0;
    g_list.count = static_cast<int16_t>(rows);
    g_list.last = g_list.bottom = g_list.current = static_cast<int16_t>(rows - 1);
    list_results_view();
    key_bar();
    win_hide(g_win_status);
    list_state_restore();
}

void file_screen_results(int rows, void (*key_bar)()) {
    file_screen_results_view(rows, key_bar);
    file_screen_redraw_current();
}

void file_screen_job_begin() {
    file_screen_mark_if_none();
    list_state_save();
    g_list.top = 0;   // the status rows' view, from the first row on
    list_status_open();
    screen_fill_rect(1, 3, 78, 3, LIGHTGRAY, BLACK, ' ');
    screen_put_text(10, 3, LIGHTGRAY, BLACK, "Press the ESCAPE key to cancel the operation.");
}

void file_screen_job_end(int rows, void (*key_bar)()) {
    file_screen_results_view(rows, key_bar);
    list_draw_files();
}

uint16_t file_screen_run(int16_t code, void (*key_bar)(), void (*on_key)(uint16_t key)) {
    if (list_scan_with_notices(code) <= 0) return 0;
    key_bar();
    list_window_open();
    for (;;) {
        uint16_t key = keycode_read();
        if (key == KC_ESC) {
            file_screen_leave();
            return 0;
        }
        if (!file_screen_move(key)) on_key(key);
    }
}
