// receive_store.h: the rules of Receive: taking every variable the
// calculator sends into the DataBuffer, then storing them all in one group
// file, one variable file each, or straight to the printer.
//
// Principles of operation: two phases. While the calculator talks
// (receive_transfer), each offered variable gets a StatusRow ("Received"
// once its data are in) and nothing is written anywhere; any link failure
// ends the transfer and stores nothing. A variable without a file kind is
// taken and dropped ("Not Accepted": refusing it would end the
// calculator's whole sending); a backup unless it goes to individual files
// is refused; when no row
// is left (RECEIVE_ROWS_MAX) the calculator is refused at once and the job
// says so (rows_full). Only when the calculator is done (end of
// transmission, a completed backup or screen image, a refusal) are the rows
// stored (receive_store), in order, walking the entries that lie back to
// back in the DataBuffer. Screen images go to a TIFF or EPS file as the
// front end chooses (screen_image).
//
// A received name that could not name a file (none, more than 8
// characters, a NUL or a "/") is settled with the front end before
// anything is written: the entry in the buffer gets the new name, and the
// entries behind it move with it. A group is assembled from the entries
// left in the buffer and named by the front end; storing stops at EXIT, a
// full disk, a disk error, a printer failure or an abort.
//
// Every change of a row goes to the front end: row_added before a row is
// first shown, row_status for its activity word and result, row_name for a
// new name.
#pragma once
#include <cstdint>

#include "core/frontend.h"
#include "core/varfile.h"

struct Link;

enum : int { RECEIVE_TO_GROUP = 0, RECEIVE_TO_PRINTER = 1, RECEIVE_TO_FILES = 2 };

// Rows for variables; the last two places are kept for a group's closing rows.
constexpr int RECEIVE_ROWS_MAX = STATUS_ROWS_MAX - 2;
static_assert(RECEIVE_ROWS_MAX == 500, "the notice of a full table names the number");

// The most a variable file's data section may hold, so that its file
// stays below the DataBuffer's size (and list and send take it back).
constexpr size_t RECEIVE_ENTRY_MAX = DATA_BUFFER_SIZE - 1 - VAR_FILE_OVERHEAD;

struct ReceiveJob {
    int destination = RECEIVE_TO_FILES;   // RECEIVE_TO_GROUP, RECEIVE_TO_PRINTER or RECEIVE_TO_FILES
    int rows = 0;           // StatusRows in use
    uint16_t end = 0;       // end of the received entries in the data buffer
    bool rows_full = false; // a variable was refused because no row was left for it
    // Individual files only: each variable is stored as soon as its data
    // are in (so a failure later in the transfer takes none of them back),
    // and the buffer holds one variable at a time.
    bool store_each = false;
    int16_t result = 0;       // how the transfer ended: RES_OK, or the failure
    uint32_t too_large = 0;   // a refused variable (File too large): the bytes of the file it would make
    bool buffer_full = false; // a refused variable (File too large) did not fit what the buffer had left
    bool store_stopped = false;   // storing ended (exit, full disk, ...) while variables came
    uint8_t* buffer = nullptr;    // where the entries lie: the link's data buffer
    // Told about each variable stored as it comes, once its row has its
    // result (may be nullptr).
    void (*kept)(void* ctx, int row) = nullptr;
    void* kept_ctx = nullptr;
};

// Waits without a time limit, with the user abort armed, until the
// calculator starts to send: RES_OK, or RES_ABORT.
int16_t receive_wait(Link& link);
// Takes variables until the transfer is over, from a fresh receiver
// state; gives true when the link failed (nothing may be stored then).
bool receive_transfer(const CoreContext& cx, Link& link, ReceiveJob* job);
// Stores the received rows to the job's destination; each row ends with
// its result.
void receive_store(const CoreContext& cx, ReceiveJob* job);
