// printer_dialog.cpp: the two printer message boxes.
//
// Both use the program's 40 x 7 error window in WHITE on RED at screen
// column 20, row 14: a beep, the text, the keyboard emptied, one key. ESC
// gives -1 (the caller gives up), any other key 0 (the caller looks at the
// printer again or retries what it was printing).
#include "screens/printer_dialog.h"

#include "ui/bell.h"
#include "ui/screen.h"
#include "ui/window.h"

// Shows the error window with up to four lines at rows 1, 3, 4 and 5 and
// waits for a key; -1 for ESC, else 0.
static int printer_dialog(const char* const lines[4]) {
    static const int rows[4] = {1, 3, 4, 5};
    bell(0);
    win_clear(g_win_error, nullptr, WHITE, RED, ' ');
    for (int i = 0; i < 4; ++i) {
        if (lines[i]) win_print(g_win_error, 2, rows[i], WHITE, RED, lines[i]);
    }
    win_show(g_win_error, 20, 14, 1);
    flush_keys();
    uint16_t key = read_key_code();
    win_hide(g_win_error);
    return (key & 0xFF) == 27 ? -1 : 0;
}

int ask_printer_not_ready() {
    static const char* const lines[4] = {"Printer is not ready.", "  Press ESC to cancel or any",
                                         "  other key when the printer is ", "  ready."};
    return printer_dialog(lines);
}

int ask_printer_error() {
    static const char* const lines[4] = {"Printer error.", "  Press ESC to cancel or any",
                                         "  other key to retry the operation.", nullptr};
    return printer_dialog(lines);
}
