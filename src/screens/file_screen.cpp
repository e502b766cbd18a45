// file_screen.cpp: key bars, list moves by key and leaving, shared by the
// file screens of this folder.
#include "screens/file_screen.h"

#include "ui/keycode.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "core/filelist.h"
#include "core/group.h"
#include "screens/menus.h"
#include "screens/list_window.h"

// Runs a file-list screen from scan to Escape: the key bar and list window open, then each key is
// tried as a list move before it goes to the screen's own handler. Marks live in lw.files; the
// scroll position lives in lw.view, which the file list and a job's status rows share. So a job
// saves the view, works in its own, shows the results and then restores the file view.
void file_screen_bar(const char* title, const BarKey* keys, int n) {
    menu_keybar_clear();
    menu_keybar_title(title);
    for (int i = 0; i < n; ++i) menu_keybar_key(keys[i].col, keys[i].label, keys[i].hot_col, keys[i].hot);
}

// Up and Down draw for themselves; the other moves return nonzero when the visible rows changed. A
// move key gives true even if the bar could not move, so file_screen_run does not pass it on.
bool file_screen_move(ListWindow& lw, uint16_t key) {
    int redraw = 0;
    switch (key) {
    case KEY_DOWN: list_down(lw, LIST_FILES); break;
    case KEY_UP: list_up(lw, LIST_FILES); break;
    case KEY_HOME: redraw = list_home(lw, LIST_FILES); break;
    case KEY_PGUP: redraw = list_page_up(lw, LIST_FILES); break;
    case KEY_END: redraw = list_end(lw, LIST_FILES); break;
    case KEY_PGDN: redraw = list_page_down(lw, LIST_FILES); break;
    default: return false;
    }
    if (redraw) list_draw_files(lw);
    return true;
}

void file_screen_redraw_current(ListWindow& lw) {
    list_draw_file_row(lw, lw.view.current);
    list_bar(lw, LIST_FILES, true);
}

void file_screen_leave() {
    win_hide(g_win_list);
    menu_keybar_clear();
    menus_main_bar();
}

// Needs a non-empty list, since it marks entries[current]; file_screen_run opens only on a
// positive count. The row is not redrawn here.
void file_screen_mark_if_none(ListWindow& lw) {
    for (int i = 0; i < lw.files.count; ++i)
        if (lw.files.entries[i].mark) return;
    lw.files.entries[lw.view.current].mark = 0xFF;
}

void file_screen_toggle_mark(ListWindow& lw, void (*unmarked)(int index)) {
    group_mark_toggle(lw.files, lw.view.current, unmarked);
    file_screen_redraw_current(lw);
}

void file_screen_mark_every(ListWindow& lw) {
    group_mark_every(lw.files);
    list_draw_files(lw);
}

int file_screen_marked(const ListWindow& lw, JobFile* out, int max) {
    int n = 0;
    for (int i = 0; i < lw.files.count && n < max; ++i) {
        // A reference, not a copy: the JobFile points at the entry's name, which must outlive this
        // loop.
        const FileEntry& e = lw.files.entries[i];
        if (e.mark) out[n++] = JobFile{nullptr, e.real, e.kind, e.name};
    }
    return n;
}

// The results view over `rows` status rows with the bar on the last, then
// the screen's key bar, the status window hidden and the file list's own
// state back (not yet redrawn).
static void file_screen_results_view(ListWindow& lw, int rows, void (*key_bar)()) {
    // top stays where the job left it. With rows = 3, last, bottom and current become 2, so the
    // bar starts on the last row.
    lw.view.first = 0;
    lw.view.count = static_cast<int16_t>(rows);
    lw.view.last = lw.view.bottom = lw.view.current = static_cast<int16_t>(rows - 1);
    list_results_view(lw);
    key_bar();
    win_hide(g_win_status);
    list_state_restore(lw);
}

void file_screen_results(ListWindow& lw, int rows, void (*key_bar)()) {
    file_screen_results_view(lw, rows, key_bar);
    file_screen_redraw_current(lw);
}

void file_screen_job_begin(ListWindow& lw) {
    file_screen_mark_if_none(lw);
    // Saved before top is zeroed, or the later restore would give the file list the job's scroll
    // position.
    list_state_save(lw);
    lw.view.top = 0;   // the status rows' view, from the first row on
    list_status_open();
    screen_fill_rect(1, 3, 78, 3, LIGHTGRAY, BLACK, ' ');
    screen_put_text(10, 3, LIGHTGRAY, BLACK, "Press the ESCAPE key to cancel the operation.");
}

void file_screen_job_end(ListWindow& lw, int rows, void (*key_bar)()) {
    file_screen_results_view(lw, rows, key_bar);
    list_draw_files(lw);
}

uint16_t file_screen_run(ListWindow& lw, int16_t code, void (*key_bar)(), void (*on_key)(ListWindow& lw, uint16_t key)) {
    if (list_scan_with_notices(lw, code) <= 0) return 0;
    key_bar();
    list_window_open(lw);
    for (;;) {
        uint16_t key = keycode_read();
        if (key == KC_ESC) {
            file_screen_leave();
            return 0;
        }
        if (!file_screen_move(lw, key)) on_key(lw, key);
    }
}
