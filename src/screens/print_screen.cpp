// print_screen.cpp: the Print screen (F4 of the main menu), "Print Data
// Files".
//
// The screen's pull-down picks the kind of file; the data directory is
// scanned for it and listed. The user marks files and prints them in one
// job (core/print_job.h): the printer must be ready first; each marked
// file in list order gets one status row, showing "Printing" and then its
// result; a printer error asks the user, who may have the same file
// printed again. The results view lets the user scroll the outcome before
// the list comes back with its marks as they were.
#include "core/result.h"
#include "platform/keyboard.h"
#include "core/listing.h"
#include "core/print_job.h"
#include "screens/screen_frontend.h"

#include "ui/keycode.h"
#include "screens/menus.h"
#include "screens/screens.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "screens/file_screen.h"
#include "core/filelist.h"
#include "core/varfile.h"
#include "screens/list_window.h"

// The scan code of each pull-down item, " All " to " String ".
static const int16_t g_print_filters[] = {
    SCAN_GROUPABLE, KIND_GROUP,    KIND_PROGRAM,  KIND_MATRIX,   KIND_GDATABASE, KIND_LIST,   KIND_VECTOR,
    KIND_REAL,      KIND_COMPLEX,  KIND_EQUATION, KIND_CONSTANT, KIND_PICTURE,   SCAN_RANGES, KIND_STRING,
};
static constexpr int PRINT_ITEMS = sizeof g_print_filters / sizeof g_print_filters[0];

static void print_screen_bar() {
    static const BarKey keys[] = {{2, "F1-Print", 5, "P"}, {15, "F2-Select", 18, "S"}, {30, "F3-All+", 36, "+"},
                                  {42, "F4-All-", 48, "-"}, {62, "ESC-Exit", 0, nullptr}};
    file_screen_bar("Print Data Files", keys, 5);
}

static void print_toggle_current(ListWindow& lw) {
    FileEntry& e = lw.files.entries[lw.view.current];
    e.mark = e.mark ? 0 : 0xFF;
    list_draw_file_row(lw, lw.view.current);
    list_bar(lw, LIST_FILES, true);
}

// Prints the marked files (or the current one) and shows the results. The
// rows fill the status window from its first line (file_screen_job_begin).
static void print_marked(ListWindow& lw) {
    CoreContext cx = screens_context();
    if (!screens_enter_data_dir() || print_job_start(cx) != RES_OK) return;
    file_screen_job_begin(lw);
    JobFile files[FILE_LIST_MAX];
    int count = file_screen_marked(lw, files, FILE_LIST_MAX);
    DataBuffer buffer;
    int rows = print_job_files(cx, files, count, buffer, nullptr);
    file_screen_job_end(lw, rows, print_screen_bar);
}

uint16_t screens_run_print() {
    int choice = menus_pull(MENU_PRINT);
    if (choice < 0) return menus_sideways();
    if (choice >= PRINT_ITEMS) return 0;
    ListWindow& lw = screens_list();
    if (list_scan_with_notices(lw, g_print_filters[choice]) <= 0) return 0;
    print_screen_bar();
    list_window_open(lw);

    for (;;) {
        uint16_t key = keycode_of(kbd_read_key_code());
        switch (key) {
        case KC_ENTER:
        case 'S':
        case KEY_F2:
            print_toggle_current(lw);
            list_down(lw, LIST_FILES);
            break;
        case '+':
        case KEY_F3: list_mark_all(lw); break;
        case '-':
        case KEY_F4: list_unmark_all(lw); break;
        case 'P':
        case KEY_F1: print_marked(lw); break;
        case KC_ESC: file_screen_leave(); return 0;
        default: file_screen_move(lw, key); break;
        }
    }
}
