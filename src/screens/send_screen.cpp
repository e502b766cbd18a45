// send_screen.cpp: the Send screen (F1 of the main menu).
//
// The screen's pull-down picks the kind of file; after the port and cable
// checks the data directory is scanned for it and listed. The user marks
// files (at most one file of each range kind, since the calculator holds
// one range of each kind) and transmits them: each marked file in list
// order gets one status row, showing "Sending" and then its result (the
// core's Send job, core/send.h, which also decides the end of
// transmission: never after backups). The results view then lets the user
// scroll the outcome, and the list comes back as it was.
#include "screens/port_boxes.h"
#include "core/activity.h"
#include "core/result.h"
#include "core/send.h"
#include "core/link.h"
#include "core/link_line.h"
#include "core/serial.h"
#include "platform/keyboard.h"

#include "ui/keycode.h"
#include "screens/menus.h"
#include "screens/screens.h"
#include "screens/state.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "screens/file_screen.h"
#include "core/filelist.h"
#include "screens/screen_frontend.h"
#include "core/varfile.h"
#include "screens/list_window.h"

// The scan code of each pull-down item, " All " to " String ".
static const int16_t g_send_filters[] = {
    SCAN_GROUPABLE, KIND_GROUP, KIND_BACKUP, KIND_PROGRAM, KIND_MATRIX, KIND_GDATABASE, KIND_LIST, KIND_VECTOR,
    KIND_REAL, KIND_COMPLEX, KIND_EQUATION, KIND_CONSTANT, KIND_PICTURE, SCAN_RANGES, KIND_STRING,
};
static constexpr int SEND_ITEMS = sizeof g_send_filters / sizeof g_send_filters[0];

static void send_screen_bar() {
    static const BarKey keys[] = {{2, "F1-Xmit", 5, "X"}, {15, "F2-Select", 18, "S"}, {30, "F3-All+", 36, "+"},
                                  {42, "F4-All-", 48, "-"}, {62, "ESC-Exit", 0, nullptr}};
    file_screen_bar("Send Files to VX-47", keys, 5);
}

// Redraws a row whose mark the marking rule took off.
static void send_redraw_row(int index) { list_draw_file_row(screens_list(), static_cast<int16_t>(index)); }

// Sends the marked files (or the current one) and shows the results; the
// rows, the pauses and the end of transmission are the Send job's.
static void send_transmit(ListWindow& lw) {
    if (!screens_enter_data_dir()) return;
    file_screen_job_begin(lw);
    JobFile files[FILE_LIST_MAX];
    int count = file_screen_marked(lw, files, FILE_LIST_MAX);
    SendOutcome out = send_files(screens_context(), port_link(), files, count);
    file_screen_job_end(lw, out.rows, send_screen_bar);
}

uint16_t screens_run_send() {
    int choice = menus_pull(MENU_SEND);
    if (choice < 0) return menus_sideways();
    if (choice >= SEND_ITEMS) return 0;
    if (port_check_with_boxes() != 0) return 0;
    ListWindow& lw = screens_list();
    if (list_scan_with_notices(lw, g_send_filters[choice]) <= 0) return 0;
    send_screen_bar();
    list_window_open(lw);

    for (;;) {
        uint16_t key = keycode_of(kbd_read_key_code());
        switch (key) {
        case KC_ENTER:
        case 'S':
        case KEY_F2:
            // Marking a range file takes the mark off every other file of its range kind.
            file_screen_toggle_mark(lw, send_redraw_row);
            list_down(lw, LIST_FILES);
            break;
        case '+':
        case KEY_F3: file_screen_mark_every(lw); break;
        case '-':
        case KEY_F4: list_unmark_all(lw); break;
        case 'X':
        case KEY_F1:
            // As on entering the screen: a line that went away since is
            // opened again, or its box is shown and nothing is sent.
            if (port_check_with_boxes() == 0) send_transmit(lw);
            break;
        case KC_ESC: file_screen_leave(); return 0;
        default: file_screen_move(lw, key); break;
        }
    }
}
