// packet.cpp: building and parsing link packets, byte by byte. The checksum
// is the same byte sum as a variable file's.
#include "packet.h"

#include <cstring>

#include "varimage.h"

// Builds link packets in one go and takes arriving ones apart as their bytes come. A parser must
// be reset before its first byte; pkt_parser_push then fills it, and the accessors read the
// finished packet until the next push. This test decides for both directions whether payload and
// checksum may follow the head.
bool pkt_has_payload(uint8_t cmd)
{
    return cmd == PKT_VAR || cmd == PKT_DATA || cmd == PKT_SKIP;
}

const char* pkt_name(uint8_t cmd)
{
    switch (cmd) {
    case PKT_VAR: return "VAR";
    case PKT_CTS: return "CTS";
    case PKT_DATA: return "DATA";
    case PKT_SKIP: return "SKIP";
    case PKT_ACK: return "ACK";
    case PKT_ERR: return "ERR";
    case PKT_SCREEN: return "SCREEN";
    case PKT_EOT: return "EOT";
    default: return "?";
    }
}

size_t pkt_build(uint8_t* out, uint8_t id, uint8_t cmd, const uint8_t* payload, size_t n)
{
    // Such a packet shrinks to its head with length 0, and payload is then not touched, so it may
    // be null.
    if (!pkt_has_payload(cmd) || n > PKT_PAYLOAD_MAX)
        n = 0;
    out[0] = id;
    out[1] = cmd;
    out[2] = static_cast<uint8_t>(n & 0xFF);
    out[3] = static_cast<uint8_t>(n >> 8);
    if (n == 0)
        return 4;
    memcpy(out + 4, payload, n);
    uint16_t sum = varimage_sum(payload, n);
    out[4 + n] = static_cast<uint8_t>(sum & 0xFF);
    out[5 + n] = static_cast<uint8_t>(sum >> 8);
    return 6 + n;
}

void pkt_parser_reset(PktParser* p)
{
    p->got = 0;
    p->total = 0;
}

bool pkt_parser_busy(const PktParser* p)
{
    return p->got != 0 && p->got != p->total;
}

bool pkt_parser_push(PktParser* p, uint8_t byte, uint64_t now_ms)
{
    // The reset waits until now so that the caller could still read the finished packet.
    if (p->total != 0 && p->got == p->total)
        pkt_parser_reset(p);   // the previous packet was taken
    p->last_byte_ms = now_ms;
    if (p->got < 4) {
        p->head[p->got++] = byte;
        if (p->got < 4)
            return false;
        size_t n = pkt_length(p);
        // DATA with length 3 makes 4 + 3 + 2 = 9 bytes; ACK stays at 4 whatever its length field
        // says.
        p->total = pkt_has_payload(p->head[1]) && n != 0 ? 4 + n + 2 : 4;
        return p->total == 4;
    }
    size_t n = p->total - 6;
    size_t at = p->got - 4;
    // With total 9, n is 3: bytes 4 to 6 are payload, 7 and 8 the sum.
    if (at < n)
        p->payload[at] = byte;
    else
        p->sum_bytes[at - n] = byte;
    p->got++;
    return p->got == p->total;
}

uint8_t pkt_id(const PktParser* p) { return p->head[0]; }
uint8_t pkt_cmd(const PktParser* p) { return p->head[1]; }

uint16_t pkt_length(const PktParser* p)
{
    return static_cast<uint16_t>(p->head[2] | p->head[3] << 8);
}

size_t pkt_payload_len(const PktParser* p)
{
    return p->total > 4 ? p->total - 6 : 0;
}

uint16_t pkt_stored_sum(const PktParser* p)
{
    return static_cast<uint16_t>(p->sum_bytes[0] | p->sum_bytes[1] << 8);
}

bool pkt_sum_ok(const PktParser* p)
{
    size_t n = pkt_payload_len(p);
    return n == 0 || varimage_sum(p->payload, n) == pkt_stored_sum(p);
}
