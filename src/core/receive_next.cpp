// receive_next.cpp: the receiving sequence, one variable per call.
//
// The offer of a variable is read in two steps: the header packet now, the
// data packet(s) at the next call, after the screen has decided to take the
// variable (a refused backup never gets its clear to send). Each payload is
// read straight into its place in the data buffer; its checksum lands right
// behind it and is overwritten by the next length word.
#include "core/receive_next.h"

#include <cstring>

#include "core/link.h"
#include "core/link_line.h"
#include "core/result.h"
#include "core/serial.h"
#include "core/varfile.h"

void receive_reset(Link& link) {
    uint16_t entry_max = link.receiver.entry_max;
    link.receiver = Receiver{};
    link.receiver.entry_max = entry_max;
}

uint8_t* receive_buffer(Link& link) { return link.data; }

ReceiveFault receive_fault(const Link& link, uint16_t* length) {
    *length = link.receiver.fault_length;
    return link.receiver.fault;
}

void receive_display_name(const uint8_t* header, uint16_t header_length, char* out) {
    out[0] = 0;
    if (header_length < 3) return;
    VarType type = header[2];
    const char* fixed = type == VT_BACKUP ? "BACKUP" : type == VT_SCREEN ? "PRTSCRN" : kind_range_name(kind_of_type(type));
    if (fixed) {
        std::strcpy(out, fixed);
        return;
    }
    if (header_length < 4) return;
    size_t n = header[3];
    if (n > header_length - 4u) n = header_length - 4u;
    if (n > 9) n = 9;
    std::memcpy(out, header + 4, n);
    out[n] = 0;
}

// True when a header of this length can be taken for its type: a backup
// needs its type byte, every other type exactly its data length, type,
// name length and name, as a variable file keeps it.
static bool receive_header_whole(const uint8_t* header, uint16_t length) {
    if (length < 3) return false;
    if (header[2] == VT_BACKUP) return true;
    return length >= 4 && 4u + header[3] == length;
}

// Fails the transfer the way a lost byte does: a BREAK on the line, so the
// calculator gives up too. Gives RES_RECEIVE_FAIL (RES_TOO_LARGE for an
// entry past its limit), the fault kept for the caller.
static int16_t receive_fail(Link& link, ReceiveFault fault, uint16_t length = 0) {
    serial_break(link);
    link.receiver.fault = fault;
    link.receiver.fault_length = length;
    return fault == RECEIVE_FAULT_TOO_LARGE ? int16_t{RES_TOO_LARGE} : int16_t{RES_RECEIVE_FAIL};
}

// The room behind a packet's length word at the write position, or -1 when
// not even the word fits.
static long receive_room(const Link& link) {
    long left = static_cast<long>(DATA_BUFFER_SIZE) - link.receiver.write_pos;
    return left < 2 ? -1 : left - 2;
}

// Reads one data packet into the entry at the write position: its length
// word and payload (a length of 0 stores the word alone, so that the entry
// keeps the shape of a VarEntry). An ordinary variable's data must have the
// length its header announced. Gives a result code.
static int16_t receive_data_packet(Link& link) {
    Receiver& rx = link.receiver;
    uint8_t* buffer = receive_buffer(link);
    LinkPacket head;
    int16_t r = link_read_head(link, &head);
    if (r != RES_OK) return r;
    if (head.command != CMD_DATA) return RES_BAD_COMMAND;
    if (rx.pending_type != VT_BACKUP && head.length != link_word(buffer + rx.entry_start + 2))
        return receive_fail(link, RECEIVE_FAULT_MALFORMED);
    if (rx.entry_max && rx.write_pos + 2u + head.length - rx.entry_start > rx.entry_max)
        return receive_fail(link, RECEIVE_FAULT_TOO_LARGE, head.length);
    long room = receive_room(link);
    // An empty packet carries no checksum: only its length word must fit.
    if (room < 0 || (head.length > 0 && static_cast<long>(head.length) + LINK_SUM_SIZE > room))
        return receive_fail(link, RECEIVE_FAULT_TOO_LONG, head.length);
    uint8_t* at = buffer + rx.write_pos;
    if (head.length == 0)
        r = link_send_ack(link);
    else
        r = link_take_payload(link, at + 2, static_cast<size_t>(room), head.length);
    if (r != RES_OK) return r;
    var_put_word(at, head.length);
    rx.entry_size = static_cast<uint16_t>(rx.entry_size + head.length + 2);
    rx.write_pos = static_cast<uint16_t>(rx.write_pos + 2 + head.length);
    return RES_OK;
}

// Takes the data of the pending variable. Gives a result code.
static int16_t receive_pending_data(Link& link) {
    Receiver& rx = link.receiver;
    int16_t r = link_send_cts(link);
    if (r != RES_OK) return r;
    r = link_reply(link);
    if (r != RES_OK) return r;
    int blocks = rx.pending_type == VT_BACKUP ? LINK_BACKUP_BLOCKS : 1;
    rx.entry_size = rx.header_size;
    for (int i = 0; i < blocks; ++i) {
        r = receive_data_packet(link);
        if (r != RES_OK) return r;
    }
    return RES_OK;
}

int16_t receive_next(Link& link) {
    Receiver& rx = link.receiver;
    if (rx.pending) {
        int16_t r = receive_pending_data(link);
        if (r != RES_OK) return r;
        if (rx.discard) {
            rx.discard = false;
            rx.write_pos = rx.entry_start;
            rx.entry_size = 0;
        } else if (rx.data_in) {
            rx.data_in(rx.data_in_ctx);
        }
        if (rx.pending_type == VT_BACKUP || rx.pending_type == VT_SCREEN) {
            rx.pending = 0;
            return RES_OK;
        }
    } else {
        rx.write_pos = 0;
    }
    rx.pending = 0;

    LinkPacket head;
    int16_t r = link_wait_head(link, &head);
    if (r != RES_OK) return r;
    if (head.command == CMD_EOT) return link_send_ack(link);
    if (head.command != CMD_VAR) return RES_BAD_COMMAND;

    long room = receive_room(link);
    if (head.length < 3) return receive_fail(link, RECEIVE_FAULT_MALFORMED);
    if (room < 0 || static_cast<long>(head.length) + LINK_SUM_SIZE > room)
        return receive_fail(link, RECEIVE_FAULT_TOO_LONG, head.length);
    uint8_t* at = receive_buffer(link) + rx.write_pos;
    r = link_read_payload(link, at + 2, static_cast<size_t>(room), head.length);
    if (r != RES_OK) return r;
    if (link_sum_check(at + 2, head.length) != 0) {
        link_send_err(link);
        return RES_CHECKSUM;
    }
    if (!receive_header_whole(at + 2, head.length)) return receive_fail(link, RECEIVE_FAULT_MALFORMED);
    r = link_send_ack(link);
    if (r != RES_OK) return r;
    var_put_word(at, head.length);
    rx.entry_start = rx.write_pos;
    rx.header_size = static_cast<uint16_t>(head.length + 2);
    rx.pending = 1;
    rx.pending_type = at[4];
    rx.name_length = head.length >= 4 ? at[5] : 0;
    rx.write_pos = static_cast<uint16_t>(rx.write_pos + rx.header_size);
    receive_display_name(at + 2, head.length, rx.display_name);
    return RES_OK;
}
