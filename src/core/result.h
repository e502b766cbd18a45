// result.h: the program-wide result codes and their status words.
//
// Every operation that can fail gives one of these 16-bit codes: 0 is
// success, negative codes are link and file failures, small positive codes
// are storage outcomes and the activity words of the status columns.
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
    R_RECEIVING = 6,
    R_SENDING = 7,
    R_GROUPING = 8,
    R_UNGROUPING = 9,
    R_STORING = 10,
    R_PRINTING = 11,
    R_SYNTAX = 12,
    R_DIMENSION = 13,
    R_RECEIVE_FAIL = 14,
};

// The status word of a code (15 characters, blanks included; "Cannot open
// file" has 16). Codes outside -10..14 give the blank word.
const char* status_word(int16_t code);
