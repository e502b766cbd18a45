// link.h: the packet protocol between the PC and the calculator.
//
// Principles of operation: everything travels in packets. A packet is a
// 4-byte head (machine id, command, 16-bit little-endian payload length)
// and, for CMD_VAR, CMD_DATA and CMD_SKIP, the payload and a 16-bit
// checksum (the byte sum of the payload modulo 65536). The PC sends machine
// id 0x05 and accepts 0x85 or 0x05. A packet without payload carries length
// 0 and no checksum.
//
// The operations here are the steps of the exchanges: send a packet, read
// a head, take a payload, the reply (a head that must be CMD_ACK), and the
// whole sequences of sending a variable, sending a backup and asking for
// the screen. Every byte goes through the serial driver with its limits
// (36 ticks to arrive, 37 to leave); a "wait" (serial_wait_data) has no
// limit and ends on data or Escape. The first failing step's result code
// ends a sequence; nothing is ever resent.
//
// A payload is only read into a buffer it fits, checksum included; a
// longer one fails the transfer with RES_RECEIVE_FAIL and a BREAK on the
// line, without a byte written past the buffer.
//
// The receiving sequence is built from link_wait_head, link_take_payload,
// link_send_cts, link_reply and link_refuse by the receiver, which lays the
// variables out in its own buffer.
#pragma once
#include <cstddef>
#include <cstdint>

struct Link;

enum : uint8_t {
    LINK_ID_PC = 0x05,     // every packet the PC sends
    LINK_ID_CALC = 0x85,   // the calculator's (0x05 is accepted as well)
};

enum : uint8_t {
    CMD_VAR = 0x06,      // a variable header is offered
    CMD_CTS = 0x09,      // clear to send the data of the offered variable
    CMD_DATA = 0x15,     // variable data, a backup block or the screen image
    CMD_SKIP = 0x36,     // the offered variable is refused; 1 reason byte
    CMD_ACK = 0x56,      // the last packet was right
    CMD_ERR = 0x5A,      // the last payload had a wrong checksum
    CMD_SCREEN = 0x6D,   // the PC asks for a copy of the display
    CMD_EOT = 0x92,      // no more variables
};

// Reason codes of CMD_SKIP.
enum : uint8_t {
    LINK_SKIP_REFUSED = 1,   // the PC always refuses with this
    LINK_SKIP_SKIPPED = 2,   // leave this variable out
};

constexpr int LINK_HEAD_SIZE = 4;
constexpr int LINK_SUM_SIZE = 2;
constexpr int LINK_BACKUP_BLOCKS = 3;

// A packet head as read from the line.
struct LinkPacket {
    uint8_t id;
    uint8_t command;
    uint16_t length;
};

// The fixed packets.
extern const uint8_t LINK_PACKET_ACK[LINK_HEAD_SIZE];
extern const uint8_t LINK_PACKET_CTS[LINK_HEAD_SIZE];
extern const uint8_t LINK_PACKET_ERR[LINK_HEAD_SIZE];
extern const uint8_t LINK_PACKET_EOT[LINK_HEAD_SIZE];
extern const uint8_t LINK_PACKET_SCREEN[LINK_HEAD_SIZE];
extern const uint8_t LINK_PACKET_REFUSAL[7];

// The little-endian word at p.
inline uint16_t link_word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The sum of n bytes, each 0..255, modulo 65536.
uint16_t link_sum(const uint8_t* p, size_t n);
// The sum of n bytes minus the word stored right after them: 0 when the checksum is right.
uint16_t link_sum_check(const uint8_t* p, size_t n);

// Progress of long payloads: while a link has an observer, it hears the
// bytes of the payload moved so far (sent by link_send_packet, read by
// link_read_payload), every LINK_PROGRESS_STEP bytes and at the payload's
// end, with the payload's length. A front end uses it for a progress line.
constexpr uint16_t LINK_PROGRESS_STEP = 32;
using LinkProgress = void (*)(void* ctx, uint32_t done, uint32_t length);
void link_set_progress(Link& link, LinkProgress observer, void* ctx);

// Sends one packet with machine id 0x05: the head, and when length is not
// 0 the payload and its checksum. Gives 0 or the serial_send failure.
int16_t link_send_packet(Link& link, uint8_t command, const uint8_t* payload, uint16_t length);
int16_t link_send_ack(Link& link);
int16_t link_send_cts(Link& link);
int16_t link_send_err(Link& link);
int16_t link_send_eot(Link& link);

// Reads a 4-byte head: RES_OK, the serial failure (RES_RECEIVE_FAIL,
// RES_ABORT), or RES_BAD_ID for a machine id other than 0x85 and 0x05.
int16_t link_read_head(Link& link, LinkPacket* head);
// Waits without a time limit for the first byte, then reads the head.
int16_t link_wait_head(Link& link, LinkPacket* head);
// The reply: a head that must be CMD_ACK (RES_OK); CMD_ERR gives
// RES_CHECKSUM, any other command RES_BAD_COMMAND, a bad machine id
// RES_BAD_ID. The length is not looked at.
int16_t link_reply(Link& link);

// Reads a payload of length bytes and its checksum into dest (room bytes):
// RES_OK, the serial failure, or RES_RECEIVE_FAIL (with a BREAK) when
// length + 2 exceeds room.
int16_t link_read_payload(Link& link, uint8_t* dest, size_t room, uint16_t length);
// Reads a payload as link_read_payload does, then answers it: a wrong
// checksum is answered with CMD_ERR and gives RES_CHECKSUM, a right one
// with CMD_ACK.
int16_t link_take_payload(Link& link, uint8_t* dest, size_t room, uint16_t length);

// Ends a send: end of transmission, then the reply.
int16_t link_end_transfer(Link& link);
// Refuses the offered variable (skip code 1), then the reply.
int16_t link_refuse(Link& link);

// Sends one ordinary variable entry (H, header, D, data) and runs the
// exchange: RES_OK sent, RES_SKIPPED the calculator skipped it (code 2),
// RES_NOT_ACCEPTED refused it (any other code), or the failing step's code.
int16_t link_send_variable(Link& link, const uint8_t* entry);
// Sends a backup: the first entry's header, then every data block up to
// the end of the data section of length bytes. RES_OK, RES_NOT_ACCEPTED
// refused, or the
// failing step's code. No end of transmission follows a backup.
int16_t link_send_backup(Link& link, const uint8_t* section, uint16_t length);

// Asks for a copy of the display. The payload (and its checksum) land in
// image, which has room bytes; *length gives the payload length, 0 when the
// calculator sent an empty data packet (image untouched). Gives a result
// code; a payload that does not fit room fails as a lost byte does
// (RES_RECEIVE_FAIL, a BREAK), with the receiver's fault
// RECEIVE_FAULT_TOO_LONG and its length (receive_fault).
int16_t link_request_screen(Link& link, uint8_t* image, size_t room, uint16_t* length);
