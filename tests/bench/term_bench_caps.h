// term_bench_caps.h: the lengths of the strings a terminal type uses to
// place the cursor, set colours and clear the screen.
#pragma once

constexpr int TERM_CAPS_ROWS = 25, TERM_CAPS_COLS = 80;

struct TermCaps {
    bool bce;          // the screen is cleared in the current background colour
    bool colours16;    // colours 8..15 are colours of their own
    long clear;
    long cup[TERM_CAPS_ROWS][TERM_CAPS_COLS];
    long setaf[16], setab[16];   // by curses colour number
};

// Reads the type's strings (fd: the terminal it is for); false when it has none.
bool term_caps_load(TermCaps* caps, const char* type, int fd);
