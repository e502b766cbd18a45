// send.h: the Send job: variable files to the calculator, one after the
// other, and the rules of what follows each result.
//
// send_file reads and checks the whole file into the link's data buffer
// and walks its entries: a backup (first VarType 0x1D) goes as the backup
// sequence, every other file entry by entry as ordinary variables. A
// variable the calculator skips (reason 2) is left out of a group file and
// goes on with the next; on a single-variable file the skip ends the file
// with RES_SKIPPED.
//
// send_files is the whole job, for both front ends: each file gets a row
// (row_added, "Sending", then its result), the line is emptied before
// each one, and after a failed one it is emptied again and left quiet for
// 36 ticks so that the calculator gives up too. Files that never reached
// the line and single variables the calculator skipped let the sending go
// on; any other failure ends it. The end of transmission is decided here
// alone: it follows when some file reached the line, the last result
// allows it (RES_OK, RES_SKIPPED, RES_INVALID_FILE, RES_DISK_ERROR,
// RES_CANNOT_OPEN), and the last file that reached the line
// was not a backup (a backup ends the calculator's reception by itself). A
// file whose folder cannot be entered cannot be opened ("Cannot open file").
// A request to stop the line (the command line's Ctrl-C) starts no
// further file and no end of transmission.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/frontend.h"
#include "core/job_files.h"

struct Link;

// Sends the variable file name (relative to the data directory) on link, of the
// given FileKind (only 17, a group file, matters). After each variable the
// front end hears the bytes of the data section done so far (row_bytes on
// row). Gives RES_OK, RES_SKIPPED, RES_NOT_ACCEPTED, RES_INVALID_FILE,
// RES_CANNOT_OPEN, RES_DISK_ERROR, or the failing link step's code.
int16_t send_file(const CoreContext& cx, Link& link, const char* name, int16_t kind, int row = 0);

// What a send did.
struct SendOutcome {
    int rows;               // files sent or tried: rows 0 .. rows-1 hold their results
    int16_t last;           // the last result (RES_OK when no file was tried)
    bool ended;             // the end of transmission was sent
    int16_t end_result;     // and its reply's result
};

// Sends the files (count of them) in order on link (see above), each read
// from its folder (job_files_enter; the current directory may be left
// elsewhere); rows go to cx.rows from row 0. Gives the outcome.
SendOutcome send_files(const CoreContext& cx, Link& link, const JobFile* files, int count);

// Whether a send result used the line: false for the results of a file
// that never got there (RES_INVALID_FILE, RES_CANNOT_OPEN, RES_DISK_ERROR).
bool send_result_used_link(int16_t result);
// Whether the next marked file follows a send result: RES_OK, RES_SKIPPED,
// RES_INVALID_FILE and RES_CANNOT_OPEN.
bool send_result_goes_on(int16_t result);
// Whether a send that ended with this result is closed with the end of
// transmission (when some file reached the line): RES_OK, RES_SKIPPED,
// RES_INVALID_FILE, RES_DISK_ERROR and RES_CANNOT_OPEN.
bool send_result_ends_transfer(int16_t result);
