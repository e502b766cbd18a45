// hooks.h: the user abort, the disk-error dialog and the signals.
//
// The PC program chained interrupt handlers for these; here the abort
// watcher lives in the keyboard pump (platform/keyboard.cpp), the tick in
// platform/clock.cpp, the critical-error state in platform/crit_error.h
// and the beep in platform/bell.h.
// This header is what the rest of the program calls.
#pragma once
#include <cstdint>

#include "platform/crit_error.h"
#include "platform/keyboard.h"

// Clears the user abort and arms (or disarms) the watcher.
inline void abort_arm() {
    g_user_abort = 0;
    g_abort_armed = 1;
}
inline void abort_disarm() {
    g_user_abort = 0;
    g_abort_armed = 0;
}

// The disk-error dialog: 0 for Retry, 1 for Cancel. With cancel_only only
// Cancel is offered. The beep code is passed to bell().
int disk_error_dialog(int beep_code, bool cancel_only);

// The 22-character text of a disk-error code (low byte 0..15; others get
// a plain fallback).
const char* hooks_disk_error_text(uint16_t code);

// Ctrl-C, Ctrl-\, Ctrl-Z (and a closed printer pipe) do nothing while installed.
void hooks_install_break();
void hooks_remove_break();

// SIGTERM and SIGHUP call on_signal, which restores and ends the program.
void hooks_install_termination(void (*on_signal)(int));
void hooks_remove_termination();
