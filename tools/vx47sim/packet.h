// packet.h: link packets as the calculator sees them.
//
// Principles of operation: a packet is a 4-byte head (machine id, command,
// 16-bit little-endian length n), followed for the three payload commands
// (variable header, data, skip) by n payload bytes and their 16-bit byte
// sum, but only when n is not 0. Every other command is the head alone; its
// length field is not looked at. The PC sends machine id 0x05, the
// calculator 0x85.
//
// The parser takes bytes one at a time and says when a packet is complete;
// it never reads past a packet, and a payload of any length up to 65535
// fits its fixed buffer. This code is the calculator's side only and shares
// nothing with the program's link layer.
#pragma once
#include <cstddef>
#include <cstdint>

enum : uint8_t {
    PKT_ID_PC = 0x05,
    PKT_ID_CALC = 0x85,
};

enum : uint8_t {
    PKT_VAR = 0x06,
    PKT_CTS = 0x09,
    PKT_DATA = 0x15,
    PKT_SKIP = 0x36,
    PKT_ACK = 0x56,
    PKT_ERR = 0x5A,
    PKT_SCREEN = 0x6D,
    PKT_EOT = 0x92,
};

constexpr size_t PKT_PAYLOAD_MAX = 65535;
constexpr size_t PKT_MAX = 4 + PKT_PAYLOAD_MAX + 2;

bool pkt_has_payload(uint8_t cmd);
const char* pkt_name(uint8_t cmd);                  // "VAR", "ACK", ... or "?"

// Builds a packet into out (at least PKT_MAX bytes); the payload is used
// only for payload commands. Gives its length.
size_t pkt_build(uint8_t* out, uint8_t id, uint8_t cmd, const uint8_t* payload, size_t n);

// A packet being read, and when complete its parts.
struct PktParser {
    uint8_t head[4];
    uint8_t payload[PKT_PAYLOAD_MAX];
    uint8_t sum_bytes[2];
    size_t got;            // bytes of the current packet so far
    size_t total;          // its full length once the head is known, else 0
    uint64_t last_byte_ms; // when its last byte arrived
};

void pkt_parser_reset(PktParser* p);
bool pkt_parser_push(PktParser* p, uint8_t byte, uint64_t now_ms);   // true: a packet is complete
bool pkt_parser_busy(const PktParser* p);                            // inside a packet

// The parts of a completed packet.
uint8_t pkt_id(const PktParser* p);
uint8_t pkt_cmd(const PktParser* p);
uint16_t pkt_length(const PktParser* p);            // the head's length field
size_t pkt_payload_len(const PktParser* p);         // bytes of payload actually carried
uint16_t pkt_stored_sum(const PktParser* p);
bool pkt_sum_ok(const PktParser* p);                // true also when there is no payload
