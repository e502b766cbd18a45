// bell.cpp: the beep of the message boxes.
#include "ui/bell.h"

static void (*g_bell_sink)() = nullptr;
static int g_bell_count = 0;

void bell_set_sink(void (*sink)()) { g_bell_sink = sink; }

int bell_count() { return g_bell_count; }

// Sounds the terminal's beep (or only counts it when headless); gives code back.
int bell(int code) {
    ++g_bell_count;
    if (g_bell_sink) g_bell_sink();
    return code;
}
