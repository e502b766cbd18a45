// scripted_peer.h: a calculator played from a script, behind the serial
// driver, for tests under the virtual clock.
//
// Principles of operation: the peer is a SerialPort (platform/serial_port.h)
// whose wait sources are test doubles, so the driver's waits jump the
// virtual clock straight to the peer's next byte. A script is a list of
// steps run in order: wait until the PC has sent n more bytes, send bytes
// (after a delay, one byte every pace ms), a faulty character, a change of
// the modem lines, a hang-up. A step's delay counts from the moment the
// step before it was done (for an expect: the PC's last awaited byte), so a
// script reads like the exchange it plays. Everything the PC sends is kept
// with its time, and so is every break it signals.
//
// peer_start() resets the virtual clock, the key script and the abort
// flags, and puts a fresh peer under a Link of its own (peer_link());
// peer_attach() does only the latter (for tests whose harness owns the
// clock and the keys; a screen test hands peer_port() to the screens).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Link;
struct SerialPort;

using Bytes = std::vector<uint8_t>;

struct PeerBreak {
    uint64_t on_ms, off_ms;   // off_ms is UINT64_MAX while the break lasts
};

void peer_start();
void peer_attach();
SerialPort* peer_port();
// The Link of the peer's line.
Link& peer_link();

// Script steps.
void peer_expect(size_t pc_bytes);
void peer_send(const Bytes& bytes, uint64_t delay_ms = 0);
void peer_line_error(uint8_t line_bits, uint64_t delay_ms = 0);
void peer_modem(bool cts, bool dsr, uint64_t delay_ms = 0);
void peer_hang_up(uint64_t delay_ms = 0);
void peer_set_pace(uint64_t ms_per_byte);   // 1 ms per byte unless set
// The PC's bytes take this long each on the line (0 unless set): a byte
// arrives when the one before it has and its own time has passed, and the
// line's transmit queue holds the bytes not yet arrived.
void peer_set_line_time(uint64_t ms_per_byte);

// What happened.
const Bytes& peer_received();            // every byte the PC sent, in order
uint64_t peer_received_at(size_t index);   // clock time at which the PC's byte arrived
uint64_t peer_handed_at(size_t index);     // clock time at which the PC handed it over
const std::vector<PeerBreak>& peer_breaks();
size_t peer_steps_left();

// A packet as it travels: head, and for a payload the payload and its sum.
Bytes wire_packet(uint8_t id, uint8_t command, const Bytes& payload);
Bytes wire_head(uint8_t id, uint8_t command, uint16_t length);
Bytes operator+(Bytes a, const Bytes& b);

// The calculator's packets without payload, and the PC's acknowledge.
extern const Bytes PEER_ACK, PEER_CTS, PEER_ERR, PC_ACK;
// The bytes of one ordinary entry (H, header, D, data) as the PC sends it:
// the offer, the acknowledge of the calculator's clear to send and the
// data; or, when the calculator skips or refuses it, the offer and the
// acknowledge of that answer.
Bytes wire_of_entry(const Bytes& entry, bool accepted);
// Its answers to an offered variable that carry a reason: skip (2), refuse (1).
extern const Bytes PEER_SKIP, PEER_REFUSE;

// Scripts the calculator's side of one offered ordinary entry (H, header,
// D, data as a variable file holds it): acknowledge the header, answer it
// after answer_delay_ms; when the answer is PEER_CTS take the data and
// acknowledge them. Gives the bytes the PC sends meanwhile.
Bytes peer_play_variable(const Bytes& entry, const Bytes& answer, uint64_t answer_delay_ms = 300);
// The same for a backup: its data section (H, description, blocks) is
// offered, cleared to send after answer_delay_ms, and every block acknowledged.
Bytes peer_play_backup(const Bytes& section, uint64_t answer_delay_ms = 300);
// Scripts the end of a send: the end of transmission is acknowledged.
Bytes peer_play_end();
