// receive_next.h: the receiver, which takes what the calculator sends one
// variable at a time into the data buffer.
//
// Principles of operation: received variables are laid one after the other
// from the start of the data buffer, each exactly as a VarEntry of a
// variable file: header length word, header, data length word, data. A
// backup is one entry whose data part is its three blocks, each with its
// length word. receive_next is called in a loop by the Receive screen: each
// call first takes the data of the variable accepted by the previous call
// (when one is pending), then reads the next offer: a variable header
// (pending = 1, display name and type set) or the end of transmission
// (pending = 0). A backup or a screen image ends the transfer after its
// data (pending = 0 as well).
//
// The PC's only refusal ends the whole transfer, so a variable that cannot
// be kept (a type without a file kind) is taken all the same and dropped:
// the caller sets discard after its offer; its data are cleared to send and
// acknowledged as usual, and the next offer lands where it began.
//
// Nothing is written past the buffer: a header or data packet that would
// not fit, with its checksum, fails the transfer with RES_RECEIVE_FAIL (the
// line gets a BREAK, so the calculator gives up too), and so do a header
// that is not exactly data length, type, name length and name, and data of
// another length than the header announced. An entry may also be held to
// entry_max bytes (a backup's blocks, whose sizes no header announces): a
// block that would pass it fails the transfer with RES_TOO_LARGE and a
// BREAK. The receiver's fault says which of these ended a transfer.
#pragma once
#include <cstdint>

struct Link;

// Why the receiver itself ended a transfer (beside the line's own failures).
enum ReceiveFault : uint8_t {
    RECEIVE_FAULT_NONE,
    RECEIVE_FAULT_TOO_LONG,    // a packet longer than the room the buffer has left
    RECEIVE_FAULT_MALFORMED,   // a header of another shape, data of another length than announced
    RECEIVE_FAULT_TOO_LARGE,   // an entry past entry_max
};

struct Receiver {
    int16_t pending;         // 1 after a header was accepted and before its data were taken
    uint8_t pending_type;    // the VarType of that header
    uint16_t entry_start;    // where the pending (or last) entry begins
    uint16_t write_pos;      // where the next bytes go
    uint16_t header_size;    // header length + 2 of the pending entry
    uint16_t entry_size;     // size of the last complete entry
    uint8_t name_length;     // the header's own name length (ordinary types)
    char display_name[10];   // at most 9 characters
    bool discard;            // set by the caller after an offer: take its data, then drop them
    uint16_t entry_max;      // the largest entry taken (0: as much as the buffer holds)
    ReceiveFault fault;      // why the last transfer failed, when the receiver saw it
    uint16_t fault_length;   // the packet length of a RECEIVE_FAULT_TOO_LONG
    // Called once the pending variable's data are in whole (not one taken
    // to be dropped), before the calculator's next packet is waited for
    // (may be nullptr): a job that stores each variable as it comes stores
    // it here and may empty the buffer (write_pos, entry_start).
    void (*data_in)(void* ctx);
    void* data_in_ctx;
};

// The buffer the link's receiver lays the variables into.
uint8_t* receive_buffer(Link& link);
// Why the receiver ended the link's last transfer, or the last screen
// request (RECEIVE_FAULT_NONE when the line's own failure did); *length
// gets a too long packet's length.
ReceiveFault receive_fault(const Link& link, uint16_t* length);

// Makes the link's receiver idle: nothing pending, the buffer empty.
void receive_reset(Link& link);

// Runs the receiving sequence up to the next offer (see above); gives a
// result code: RES_OK, RES_ABORT (Escape while waiting), RES_BAD_COMMAND,
// RES_BAD_ID, RES_CHECKSUM, RES_SEND_FAIL or RES_RECEIVE_FAIL.
int16_t receive_next(Link& link);

// The display name of a header: the fixed names of backups, ranges and
// screen images, otherwise the header's own name (at most 9 characters).
void receive_display_name(const uint8_t* header, uint16_t header_length, char* out);
