// result.cpp: the status-word table.
#include "core/result.h"

// Looks up status words by position: the rows follow the codes without a gap from RES_PRINTER to
// RES_RECEIVE_FAIL, so an unused code still needs its blank row, or every later word would shift.
static const char* const g_status_words[] = {
    "Printer error  ",   // -10
    "Skipped        ",   // -9
    "Not Accepted   ",   // -8
    "Invalid File   ",   // -7
    "Transmit error ",   // -6
    "Transmit error ",   // -5
    "Cannot open file",  // -4
    "Transmit error ",   // -3
    "User abort     ",   // -2
    "Transmit error ",   // -1
    "Done           ",   // 0
    "               ",   // 1
    "Received       ",   // 2
    "File too large ",   // 3
    "Disk is Full   ",   // 4
    "Disk error     ",   // 5
    "               ",   // 6 to 11: no result
    "               ",
    "               ",
    "               ",
    "               ",
    "               ",
    "Syntax error   ",   // 12
    "Dimension error",   // 13
    "Receive error  ",   // 14
};

const char* result_word(int16_t code) {
    // Both bounds are checked before indexing; a code such as 20 gets row 1 + 10 = 11, which is
    // blank.
    if (code < RES_PRINTER || code > RES_RECEIVE_FAIL) return g_status_words[RES_BLANK - RES_PRINTER];
    // Subtracting the lowest code makes the index start at 0: -4 gives row 6, "Cannot open file".
    return g_status_words[code - RES_PRINTER];
}
