// result.h: the program-wide result codes and their status words.
//
// Every operation that can fail gives one of these 16-bit codes: 0 is
// success, negative codes are link and file failures, small positive codes
// are storage and import outcomes. The words a row shows while it is being
// worked on ("Sending", "Storing") are not results: core/activity.h.
#pragma once
#include <cstdint>

enum : int16_t {
    RES_PRINTER = -10,
    RES_SKIPPED = -9,
    RES_NOT_ACCEPTED = -8,
    RES_INVALID_FILE = -7,
    RES_CHECKSUM = -6,
    RES_BAD_ID = -5,
    RES_CANNOT_OPEN = -4,
    RES_BAD_COMMAND = -3,
    RES_ABORT = -2,
    RES_SEND_FAIL = -1,
    RES_OK = 0,
    RES_BLANK = 1,
    RES_RECEIVED = 2,
    RES_TOO_LARGE = 3,
    RES_DISK_FULL = 4,
    RES_DISK_ERROR = 5,
    // 6 to 11 name no result; the codes after them keep their values.
    RES_SYNTAX = 12,
    RES_DIMENSION = 13,
    RES_RECEIVE_FAIL = 14,
};

// The status word of a code (15 characters, blanks included; "Cannot open
// file" has 16). Codes outside -10..14, and 6 to 11, give the blank word.
const char* result_word(int16_t code);
