// hooks.cpp: what the program installs for the length of a run, and the
// disk-error dialog.
//
// On the PC these were interrupt handlers. Here the tick comes from the
// clock module and the Escape watcher lives in the keyboard pump; what is
// left to install are the signals: the keys that would stop a program
// (Ctrl-C, Ctrl-\, Ctrl-Z; Ctrl-Break has no terminal equivalent) do
// nothing, and a termination request runs the caller's shutdown. The
// critical-error state is set by the file services; the dialog below lets
// the user choose between Retry and Cancel once a call has failed.
#include "app/hooks.h"

#include <csignal>
#include <cstdio>

#include "platform/bell.h"
#include "ui/keycode.h"
#include "ui/screen.h"
#include "ui/window.h"

// Disk-error texts by the low byte of the error code, 22 characters each.
static const char* const g_disk_error_texts[16] = {
    "Write Protected Disk. ", "Unknown Disk Drive.   ", "Disk Drive not Ready. ",
    "Unknown Command.      ", "CRC Data Error.       ", "Data Length Error.    ",
    "Disk Seek Error.      ", "Unknown Medium Error. ", "Disk Sector Not Found.",
    "Printer Not Ready.    ", "Disk Write Error.     ", "Disk Read Error.      ",
    "General Disk Failure. ", "                      ", "                      ",
    "Invalid Disk Change.  ",
};
// Codes above 15 never come from the file services; should one appear it is named plainly.
static const char g_disk_error_other[] = "Unknown Disk Error.   ";

static const char g_retry_text[] = " Retry the operation.  ";
static const char g_cancel_text[] = " Cancel the operation. ";


const char* hooks_disk_error_text(uint16_t code) {
    uint16_t low = code & 0xFF;
    return low < 16 ? g_disk_error_texts[low] : g_disk_error_other;
}

// Draws one answer line of the dialog, highlighted or with its hot letter marked.
static void hooks_draw_answer(int row, const char* text, bool highlighted) {
    if (highlighted) {
        win_print(g_win_error, 8, row, BLACK, LIGHTGRAY, text);
        return;
    }
    win_print(g_win_error, 8, row, WHITE, RED, text);
    win_put_cell(g_win_error, 9, row, BLACK, LIGHTGRAY, static_cast<uint8_t>(text[1]));
}

// Shows the disk-error box for the recorded critical error; 0 Retry, 1 Cancel.
int disk_error_dialog(int beep_code, bool cancel_only) {
    bell(beep_code);
    win_clear(g_win_error, nullptr, WHITE, RED, ' ');
    if (g_crit_device & 0x8000) {
        win_print(g_win_error, 4, 1, WHITE, RED, "An Unknown Error occurred:");
    } else {
        char title[40];
        std::snprintf(title, sizeof title, "A Disk Error Occurred on Drive %c:",
                      static_cast<char>('A' + (g_crit_device & 0xFF) % 26));
        win_print(g_win_error, 4, 1, WHITE, RED, title);
    }
    win_print(g_win_error, 6, 2, WHITE, RED, hooks_disk_error_text(g_crit_code));

    int answer = cancel_only ? 1 : 0;
    if (cancel_only) {
        hooks_draw_answer(5, g_cancel_text, true);
    } else {
        hooks_draw_answer(4, g_retry_text, true);
        hooks_draw_answer(5, g_cancel_text, false);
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
            answer = 1 - answer;
            hooks_draw_answer(4, g_retry_text, answer == 0);
            hooks_draw_answer(5, g_cancel_text, answer == 1);
        }
    }
    win_hide(g_win_error);
    return answer;
}

// The keys that would stop or suspend the program are switched off.
static const int g_break_signals[] = {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE};
static struct sigaction g_saved_break[4];
static bool g_break_installed = false;

// Ignores Ctrl-C, Ctrl-\, Ctrl-Z and a closed printer pipe, keeping the old handlers.
void hooks_install_break() {
    if (g_break_installed) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int i = 0; i < 4; ++i) sigaction(g_break_signals[i], &ignore, &g_saved_break[i]);
    g_break_installed = true;
}

// Puts back the handlers found by hooks_install_break.
void hooks_remove_break() {
    if (!g_break_installed) return;
    for (int i = 0; i < 4; ++i) sigaction(g_break_signals[i], &g_saved_break[i], nullptr);
    g_break_installed = false;
}

static struct sigaction g_saved_termination[2];
static bool g_termination_installed = false;

// Runs on_signal (which must only use async-signal-safe calls plus the
// terminal restore) when the program is told to end by SIGTERM or SIGHUP.
void hooks_install_termination(void (*on_signal)(int)) {
    struct sigaction act {};
    act.sa_handler = on_signal;
    sigemptyset(&act.sa_mask);
    sigaddset(&act.sa_mask, SIGTERM);
    sigaddset(&act.sa_mask, SIGHUP);
    sigaction(SIGTERM, &act, g_termination_installed ? nullptr : &g_saved_termination[0]);
    sigaction(SIGHUP, &act, g_termination_installed ? nullptr : &g_saved_termination[1]);
    g_termination_installed = true;
}

// Puts back the handlers found by hooks_install_termination.
void hooks_remove_termination() {
    if (!g_termination_installed) return;
    sigaction(SIGTERM, &g_saved_termination[0], nullptr);
    sigaction(SIGHUP, &g_saved_termination[1], nullptr);
    g_termination_installed = false;
}
