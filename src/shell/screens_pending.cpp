// screens_pending.cpp: weak stand-ins for what other parts of the program
// provide but have not built yet: some feature screens and the demo.
//
// Until the real definition exists a screen shows a notice box and returns
// to the main menu. The program links the whole core library, so a real
// definition always wins; a test program links only what it uses, so each
// stand-in here is removed once its real one exists.
#include <cstdio>
#include <cstring>

#include "shell/demo.h"
#include "shell/hooks.h"
#include "shell/keycode.h"
#include "shell/screens.h"
#include "ui/screen.h"
#include "ui/window.h"

#define ZEVO_WEAK __attribute__((weak))

// The notice of a screen that is not built in yet; gives 0 (back to the menu).
static uint16_t pending_screen() {
    bell(0);
    win_clear(g_win_error, nullptr, WHITE, RED, ' ');
    win_print(g_win_error, 3, 2, WHITE, RED, "This screen is not available yet.");
    win_print(g_win_error, 7, 4, WHITE, RED, "Press any key to continue.");
    win_show(g_win_error, 20, 14, 1);
    keycode_read();
    win_hide(g_win_error);
    return 0;
}

ZEVO_WEAK uint16_t run_print_screen() { return pending_screen(); }

ZEVO_WEAK int demo_start(DemoSetup* setup) {
    std::snprintf(setup->message, sizeof setup->message, "The demonstration is not built into this program.");
    return -1;
}
ZEVO_WEAK void demo_stop() {}
