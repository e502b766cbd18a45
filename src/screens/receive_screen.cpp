// receive_screen.cpp: the Receive screen, which takes every variable the
// calculator sends into the data buffer and then stores them: all in one
// group file, one variable file each, or straight to the printer.
//
// The rules (the transfer, refusals, the row limit, names, the group,
// screen images) are the core's (core/receive_store.h); the screen shows
// the boxes around them, the status rows and the results, and answers the
// rules' questions with its dialogs (screens/screen_frontend.h).
#include <cstring>

#include "core/filelist.h"
#include "core/receive_job.h"
#include "core/link_line.h"
#include "core/result.h"
#include "core/serial.h"
#include "core/varfile.h"
#include "platform/keyboard.h"
#include "screens/menus.h"
#include "screens/port_boxes.h"
#include "screens/screen_frontend.h"
#include "screens/screens.h"
#include "ui/keycode.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "screens/list_window.h"

static const char* const g_receive_destinations[] = {"a Group File", "the Printer", "Individual Files"};

// The information box with its first line; shown at column 20, row 14.
static void receive_box(const char* line) {
    win_clear(g_win_info, nullptr, WHITE, BLUE, ' ');
    win_print(g_win_info, 4, 1, WHITE, BLUE, line);
    win_print(g_win_info, 4, 4, WHITE, BLUE, "Press the ESC key to cancel.");
    win_show(g_win_info, 20, 14, 1);
}

// Tells the user that the variables beyond the last row were refused, and
// waits for a key.
static void receive_rows_full_box() {
    static const MsgboxLine lines[] = {{3, 1, "Only 500 variables can be received"},
                                       {3, 2, "at one time; the rest were refused."},
                                       {6, 4, "Press any key to continue."}};
    msgbox_show(g_win_error, lines, 3);
}

// Puts the list state on the status rows and draws them.
static void receive_list_rows(ListWindow& lw, const ReceiveJob* job) {
    int last = job->rows - 1;
    lw.view.first = 0;
    lw.view.count = static_cast<int16_t>(job->rows);
    lw.view.last = lw.view.current = lw.view.bottom = static_cast<int16_t>(last);
    lw.view.top = static_cast<int16_t>(last > LIST_VISIBLE_ROWS - 1 ? last - (LIST_VISIBLE_ROWS - 1) : 0);
    list_draw_rows(lw);
}

// The boxes of the job's phases: READY while it waits for the first byte,
// RECEIVING while the calculator talks, then the rows as they came.
static void receive_screen_phase(void* lw, ReceivePhase phase, const ReceiveRun& run) {
    const ReceiveJob& job = run.job;
    switch (phase) {
    case RECEIVE_PHASE_WAIT: receive_box("READY for data..."); break;
    case RECEIVE_PHASE_TRANSFER: receive_box("RECEIVING data..."); break;
    case RECEIVE_PHASE_WAITED: win_hide(g_win_info); break;
    case RECEIVE_PHASE_RECEIVED:
        win_hide(g_win_info);
        if (job.rows > 0) receive_list_rows(*static_cast<ListWindow*>(lw), &job);
        if (job.rows_full) receive_rows_full_box();
        break;
    case RECEIVE_PHASE_KEPT:   // the screen stores each variable at the end
    case RECEIVE_PHASE_STORED: break;
    }
}

uint16_t screens_run_receive() {
    int destination = menus_pull(MENU_RECEIVE);
    serial_flush(port_link());
    if (destination < 0) return menus_sideways();
    if (destination > RECEIVE_TO_FILES) return 0;
    if (destination != RECEIVE_TO_PRINTER && !screens_enter_data_dir()) return 0;
    if (port_check_with_boxes() != 0) return 0;
    menus_destination_bar("Receive Data to", g_receive_destinations[destination]);
    ListWindow& lw = screens_list();
    list_state_save(lw);
    list_status_open();

    ReceiveRun run;
    run.job.destination = destination;
    run.hook = receive_screen_phase;
    run.hook_ctx = &lw;
    lw.view.top = 0;
    receive_run(screens_context(), port_link(), &run);
    const ReceiveJob& job = run.job;
    if (job.rows == 0) {
        win_print(g_win_status, 5, 1, LIGHTGRAY, BLACK, "No files were received.");
        while (keycode_read() != KC_ESC) {
        }
    } else {
        lw.view.count = static_cast<int16_t>(job.rows);
        lw.view.last = lw.view.current = lw.view.bottom = static_cast<int16_t>(job.rows - 1);
        list_results_view(lw);
    }
    win_hide(g_win_status);
    list_state_restore(lw);
    menu_keybar_clear();
    menus_main_bar();
    return 0;
}
