// screens_pending.cpp: weak stand-ins for what other parts of the program
// provide: the feature screens, the serial-port calls and the demo.
//
// Each is replaced at link time by the real definition as soon as that
// exists; until then a screen shows a notice box and returns to the main
// menu, and the serial port counts as unavailable.
#include <cstdio>
#include <cstring>

#include "shell/demo.h"
#include "shell/hooks.h"
#include "shell/keycode.h"
#include "shell/link_calls.h"
#include "shell/screens.h"
#include "ui/screen.h"
#include "ui/window.h"

#define ZEVO_WEAK __attribute__((weak))

// Shows a two-line box in the error window at column 20, row 14 until a key.
static void pending_box(const char* line1, int col1, const char* line2, int col2) {
    bell(0);
    win_clear(g_win_error, nullptr, WHITE, RED, ' ');
    win_print(g_win_error, col1, 2, WHITE, RED, line1);
    win_print(g_win_error, col2, 4, WHITE, RED, line2);
    win_show(g_win_error, 20, 14, 1);
    keycode_read();
    win_hide(g_win_error);
}

// The notice of a screen that is not built in yet; gives 0 (back to the menu).
static uint16_t pending_screen() {
    pending_box("This screen is not available yet.", 3, "Press any key to continue.", 7);
    return 0;
}

ZEVO_WEAK uint16_t run_send_screen() { return pending_screen(); }
ZEVO_WEAK uint16_t run_receive_screen() { return pending_screen(); }
ZEVO_WEAK uint16_t run_copydisplay_screen() { return pending_screen(); }
ZEVO_WEAK uint16_t run_print_screen() { return pending_screen(); }
ZEVO_WEAK uint16_t run_comment_screen() { return pending_screen(); }
ZEVO_WEAK uint16_t run_group_screen() { return pending_screen(); }
ZEVO_WEAK uint16_t run_ungroup_screen() { return pending_screen(); }
ZEVO_WEAK uint16_t run_import_screen() { return pending_screen(); }
ZEVO_WEAK uint16_t run_export_screen() { return pending_screen(); }

ZEVO_WEAK int serial_open(int) { return -1; }
ZEVO_WEAK void serial_close() {}
ZEVO_WEAK void serial_flush() {}
ZEVO_WEAK void port_unavailable_box(int port) {
    char text[40];
    std::snprintf(text, sizeof text, "COM PORT #%d is unavailable.", port);
    pending_box(text, 5, "Press any key to continue.", 7);
}

ZEVO_WEAK int demo_start(DemoSetup* setup) {
    std::snprintf(setup->message, sizeof setup->message, "The demonstration is not built into this program.");
    return -1;
}
ZEVO_WEAK void demo_stop() {}
