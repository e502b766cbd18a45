// result.h: the program-wide result codes and their status words.
//
// Every operation that can fail gives one of these 16-bit codes: 0 is
// success, negative codes are link and file failures, small positive codes
// are storage and import outcomes. The words a row shows while it is being
// worked on ("Sending", "Storing") are not results: core/activity.h.
#pragma once
#include <cstdint>

// The system's <unistd.h> defines an access() flag R_OK (4) as a macro,
// which would silently turn every "return R_OK" below it into 4. Taking it
// in here first and removing the macro keeps R_OK the result code wherever
// this header is seen, whatever is included after it.
#include <unistd.h>
#undef R_OK

enum : int16_t {
    R_PRINTER = -10,
    R_SKIPPED = -9,
    R_NOT_ACCEPTED = -8,
    R_INVALID_FILE = -7,
    R_CHECKSUM = -6,
    R_BAD_ID = -5,
    R_CANNOT_OPEN = -4,
    R_BAD_COMMAND = -3,
    R_ABORT = -2,
    R_SEND_FAIL = -1,
    R_OK = 0,
    R_BLANK = 1,
    R_RECEIVED = 2,
    R_TOO_LARGE = 3,
    R_DISK_FULL = 4,
    R_DISK_ERROR = 5,
    // 6 to 11 name no result; the codes after them keep their values.
    R_SYNTAX = 12,
    R_DIMENSION = 13,
    R_RECEIVE_FAIL = 14,
};

// The status word of a code (15 characters, blanks included; "Cannot open
// file" has 16). Codes outside -10..14, and 6 to 11, give the blank word.
const char* status_word(int16_t code);
