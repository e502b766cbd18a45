// hooks.cpp: what the program installs for the length of a run.
//
// On the PC these were interrupt handlers. Here the tick comes from the
// clock module and the Escape watcher lives in the keyboard pump; what is
// left to install are the signals: the keys that would stop a program
// (Ctrl-C, Ctrl-\, Ctrl-Z; Ctrl-Break has no terminal equivalent) do
// nothing, and a termination request runs the caller's shutdown. 
#include "app/hooks.h"

#include <csignal>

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
