// term_bench_caps.cpp: the terminal type's own strings for term_bench's
// least estimate (apart, because curses.h takes over names of keyboard.h).
#include <curses.h>
#include <term.h>

#include <cstring>

#include "term_bench_caps.h"

// Looks up a terminal type in the terminfo database and keeps only the byte lengths of its
// strings, an absent one counting as 0. setupterm makes the entry the current terminal, which the
// later lookups read, so it comes first and del_curterm last.
static long cap_length(const char* s) { return s && s != reinterpret_cast<char*>(-1) ? static_cast<long>(std::strlen(s)) : 0; }

bool term_caps_load(TermCaps* caps, const char* type, int fd) {
    int err = 0;
    if (setupterm(const_cast<char*>(type), fd, &err) != OK) return false;
    char* cup = tigetstr(const_cast<char*>("cup"));
    char* setaf = tigetstr(const_cast<char*>("setaf"));
    char* setab = tigetstr(const_cast<char*>("setab"));
    caps->bce = tigetflag(const_cast<char*>("bce")) > 0;
    caps->colours16 = tigetnum(const_cast<char*>("colors")) >= 16;
    caps->clear = cap_length(tigetstr(const_cast<char*>("clear")));
    // Lengths vary with the digits of the 1-based address: on an xterm (4, 6) gives ESC[5;7H, 6
    // bytes, and (9, 9) gives ESC[10;10H, 8.
    for (int r = 0; r < TERM_CAPS_ROWS; ++r)
        for (int c = 0; c < TERM_CAPS_COLS; ++c) caps->cup[r][c] = cap_length(tiparm(cup, r, c));
    for (int colour = 0; colour < 16; ++colour) {
        caps->setaf[colour] = cap_length(tiparm(setaf, colour));
        caps->setab[colour] = cap_length(tiparm(setab, colour));
    }
    del_curterm(cur_term);
    return cup && setaf && setab;
}
