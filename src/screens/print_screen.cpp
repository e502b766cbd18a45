// print_screen.cpp: the Print screen (F4 of the main menu), "Print Data
// Files".
//
// The screen's pull-down picks the kind of file; the data directory is
// scanned for it and listed. The user marks files and prints them in one
// job: the printer must be ready first; each marked file in list order
// gets one status row, showing "Printing" and then its result. A printer
// error asks the user, who may have the same file printed again from its
// start; any other failure ends the job. The page is ended, the job is
// closed at the port, and the results view lets the user scroll the
// outcome before the list comes back with its marks as they were.
#include "core/result.h"
#include "platform/keyboard.h"
#include "core/listing.h"
#include "core/print_job.h"
#include "core/printer.h"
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

// The scan code of each pull-down item, " All " to " String ".
static const int16_t g_print_filters[] = {
    SCAN_GROUPABLE, KIND_GROUP,    KIND_PROGRAM,  KIND_MATRIX,   KIND_GDATABASE, KIND_LIST,   KIND_VECTOR,
    KIND_REAL,      KIND_COMPLEX,  KIND_EQUATION, KIND_CONSTANT, KIND_PICTURE,   SCAN_RANGES, KIND_STRING,
};
static constexpr int PRINT_ITEMS = sizeof g_print_filters / sizeof g_print_filters[0];

static void print_screen_bar() {
    bar_clear();
    bar_title("Print Data Files");
    bar_key(2, "F1-Print", 5, "P");
    bar_key(15, "F2-Select", 18, "S");
    bar_key(30, "F3-All+", 36, "+");
    bar_key(42, "F4-All-", 48, "-");
    bar_key(62, "ESC-Exit", 0, nullptr);
}

static void print_toggle_current() {
    FileEntry& e = g_file_list.entries[g_list.current];
    e.mark = e.mark ? 0 : 0xFF;
    list_draw_file_row(g_list.current);
    list_bar(LIST_FILES, true);
}

// Moves the bar for one of the six moving keys, redrawing the rows when
// the view moved.
// Prints file index on status row `row` (window line `line`) until it
// succeeds, fails otherwise, or the user gives up after a printer error;
// gives the last result.
static int16_t print_one(const CoreContext& cx, int index, int row, int line) {
    const FileEntry& e = g_file_list.entries[index];
    char name[FILE_NAME_SIZE];
    file_name_of(static_cast<int16_t>(index), name, sizeof name, FROM_FILE_LIST);
    for (;;) {
        status_row_set(row, R_PRINTING, e.kind, 0, e.name);
        status_line_write(line, e.name, e.kind, status_word(R_PRINTING));
        const uint8_t* pos = nullptr;
        int16_t r = print_var_file(cx, name, e.kind, &pos);
        abort_disarm();
        status_row_set(row, r, e.kind, 0, e.name);
        status_line_write(line, e.name, e.kind, status_word(r));
        if (!print_job_retry(cx, r)) return r;
    }
}

// A job whose output the port lost (a spooler that failed) printed nothing:
// its rows say so.
static void print_job_lost(int rows) {
    for (int row = 0; row < rows; ++row) {
        if (g_status_rows[row].status != R_OK) continue;
        g_status_rows[row].status = R_PRINTER;
        int line = rows > LIST_VISIBLE_ROWS ? row - (rows - LIST_VISIBLE_ROWS) : row;
        status_line_write(line, g_status_rows[row].name, g_status_rows[row].kind, status_word(R_PRINTER));
    }
}

// Prints the marked files (or the current one) and shows the results.
static void print_marked() {
    CoreContext cx = screens_context();
    print_job_begin(cx);
    if (print_job_ready(cx) != R_OK) {
        print_job_cancel();
        return;
    }
    file_screen_job_begin();

    int rows = 0;
    for (int i = 0; i < g_file_list.count && rows < STATUS_ROWS_MAX; ++i) {
        if (!g_file_list.entries[i].mark) continue;
        int line = rows;
        if (rows >= LIST_VISIBLE_ROWS) {
            win_scroll(g_win_status, 1, LIGHTGRAY, BLACK);
            line = LIST_VISIBLE_ROWS - 1;
        }
        int16_t r = print_one(cx, i, rows, line);
        ++rows;
        if (r != R_OK) break;
    }
    if (print_job_end(cx) != R_OK) print_job_lost(rows);

    file_screen_job_end(rows, print_screen_bar);
}

uint16_t run_print_screen() {
    g_lines_on_page = 0;
    int choice = menus_pull(MENU_PRINT);
    if (choice < 0) return menus_sideways();
    if (choice >= PRINT_ITEMS) return 0;
    if (list_scan_with_notices(g_print_filters[choice]) <= 0) return 0;
    print_screen_bar();
    list_window_open();

    for (;;) {
        uint16_t key = keycode_of(read_key_code());
        switch (key) {
        case KC_ENTER:
        case 'S':
        case KEY_F2:
            print_toggle_current();
            list_down(LIST_FILES);
            break;
        case '+':
        case KEY_F3: list_mark_all(); break;
        case '-':
        case KEY_F4: list_unmark_all(); break;
        case 'P':
        case KEY_F1: print_marked(); break;
        case KC_ESC: file_screen_leave(); return 0;
        default: file_screen_move(key); break;
        }
    }
}
