// disk_error_dialog.cpp: the disk-error box with which the full-screen
// program answers a failed file call: Retry or Cancel.
#include "screens/disk_error_dialog.h"

#include <cstdio>

#include "platform/crit_error.h"
#include "ui/bell.h"
#include "ui/keycode.h"
#include "ui/screen.h"
#include "ui/window.h"

// Draws the box into g_win_error, shows it and reads keys until Enter takes the highlighted
// answer, or Escape or a hot letter picks one directly. The answer and the highlight change
// together, so Enter returns what the user sees. In the cancel-only form just the Cancel line is
// drawn, and the result is 1 whichever key ends the loop.
static const char g_retry_text[] = " Retry the operation.  ";
static const char g_cancel_text[] = " Cancel the operation. ";

// Draws one answer line of the dialog, highlighted or with its hot letter marked.
static void disk_error_draw_answer(int row, const char* text, bool highlighted) {
    if (highlighted) {
        win_print(g_win_error, 8, row, BLACK, LIGHTGRAY, text);
        return;
    }
    win_print(g_win_error, 8, row, WHITE, RED, text);
    // Each text starts with a blank, so text[1] is its first letter, R or C, and lands at column 8
    // + 1 = 9.
    win_put_cell(g_win_error, 9, row, BLACK, LIGHTGRAY, static_cast<uint8_t>(text[1]));
}

// Shows the disk-error box for the error; 0 Retry, 1 Cancel.
int disk_error_dialog(const DiskError& error, int beep_code, bool cancel_only) {
    bell(beep_code);
    win_clear(g_win_error, nullptr, WHITE, RED, ' ');
    if (error.device & 0x8000) {
        win_print(g_win_error, 4, 1, WHITE, RED, "An Unknown Error occurred:");
    } else {
        char title[40];
        // The low byte is the drive number: 0 gives A, 2 gives C. The remainder keeps the result a
        // letter, so 27 gives B.
        std::snprintf(title, sizeof title, "A Disk Error Occurred on Drive %c:",
                      static_cast<char>('A' + (error.device & 0xFF) % 26));
        win_print(g_win_error, 4, 1, WHITE, RED, title);
    }
    win_print(g_win_error, 6, 2, WHITE, RED, crit_error_text(error.code));

    int answer = cancel_only ? 1 : 0;
    if (cancel_only) {
        disk_error_draw_answer(5, g_cancel_text, true);
    } else {
        disk_error_draw_answer(4, g_retry_text, true);
        disk_error_draw_answer(5, g_cancel_text, false);
    }
    win_show(g_win_error, 20, 14, 1);

    for (;;) {
        uint16_t key = keycode_read();
        if (key == KC_ENTER) break;
        if (key == KC_ESC || key == 'C') {
            answer = 1;
            break;
        }
        if (cancel_only) continue;
        if (key == 'R') {
            answer = 0;
            break;
        }
        if (key == KEY_UP || key == KEY_DOWN) {
            // With two answers, Up and Down both just swap 0 and 1.
            answer = 1 - answer;
            disk_error_draw_answer(4, g_retry_text, answer == 0);
            disk_error_draw_answer(5, g_cancel_text, answer == 1);
        }
    }
    win_hide(g_win_error);
    return answer;
}
