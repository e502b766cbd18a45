// send.h: sending one variable file to the calculator.
//
// send_file reads and checks the whole file into the DataBuffer and walks
// its entries: a backup (first VarType 0x1D) goes as the backup sequence,
// every other file entry by entry as ordinary variables. A variable the
// calculator skips (reason 2) is left out of a group file and goes on with
// the next; on a single-variable file the skip ends the file with -9.
#pragma once
#include <cstdint>

#include "core/frontend.h"

struct Link;

// Sends the variable file name (relative to the data directory) on link, of the
// given FileKind (only 17, a group file, matters). After each variable the
// front end hears the bytes of the data section done so far (row_bytes on
// row). Gives a result code: 0, -9, -8, -7, -4, 5, or the failing link
// step's code.
int16_t send_file(const CoreContext& cx, Link& link, const char* name, int16_t kind, int row = 0);

// Whether a send result leaves the line unused (the file never got there):
// -7, -4 and 5.
bool send_result_used_link(int16_t result);
// Whether the next marked file follows a send result: 0, -9, -7 and -4.
bool send_result_goes_on(int16_t result);
// Whether a send that ended with this result is closed with the end of
// transmission (when some file reached the line): 0, -9, -7, 5 and -4.
bool send_result_ends_transfer(int16_t result);
