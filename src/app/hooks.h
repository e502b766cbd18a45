// hooks.h: the signals the program installs for the length of a run.
//
// The PC program chained interrupt handlers; here the abort watcher lives
// in the keyboard pump (kbd_abort_arm, platform/keyboard.h), the tick in
// platform/clock.cpp, the critical-error state in platform/crit_error.h,
// the disk-error dialog in screens/disk_error_dialog.h and the beep in
// ui/bell.h.
#pragma once

// Ctrl-C, Ctrl-\, Ctrl-Z (and a closed printer pipe) do nothing while installed.
void hooks_install_break();
void hooks_remove_break();

// SIGTERM and SIGHUP call on_signal, which restores and ends the program.
void hooks_install_termination(void (*on_signal)(int));
void hooks_remove_termination();
