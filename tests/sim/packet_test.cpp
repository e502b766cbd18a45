// Packets against byte tables written out by hand from the wire format.
#include <gtest/gtest.h>

#include <vector>

#include "packet.h"

using Bytes = std::vector<uint8_t>;

static Bytes build(uint8_t id, uint8_t cmd, const Bytes& payload)
{
    static uint8_t out[PKT_MAX];
    size_t n = pkt_build(out, id, cmd, payload.data(), payload.size());
    return Bytes(out, out + n);
}

TEST(Packet, BuiltPacketsMatchTheirBytes)
{
    struct Case {
        uint8_t cmd;
        Bytes payload;
        Bytes wire;
    };
    const Case cases[] = {
        {PKT_ACK, {}, {0x05, 0x56, 0x00, 0x00}},
        {PKT_CTS, {}, {0x05, 0x09, 0x00, 0x00}},
        {PKT_ERR, {}, {0x05, 0x5A, 0x00, 0x00}},
        {PKT_EOT, {}, {0x05, 0x92, 0x00, 0x00}},
        {PKT_SCREEN, {}, {0x05, 0x6D, 0x00, 0x00}},
        {PKT_SKIP, {0x01}, {0x05, 0x36, 0x01, 0x00, 0x01, 0x01, 0x00}},
        // commands without payload never carry one, whatever is passed
        {PKT_ACK, {0x01, 0x02}, {0x05, 0x56, 0x00, 0x00}},
        // an empty data packet is its head alone, without checksum
        {PKT_DATA, {}, {0x05, 0x15, 0x00, 0x00}},
        // the header of a real named A
        {PKT_VAR, {0x0A, 0x00, 0x00, 0x01, 0x41},
         {0x05, 0x06, 0x05, 0x00, 0x0A, 0x00, 0x00, 0x01, 0x41, 0x4C, 0x00}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(build(PKT_ID_PC, c.cmd, c.payload), c.wire) << "command " << int(c.cmd);

    // 258 bytes of FF sum to 0x100FE: the checksum keeps the low 16 bits.
    Bytes big = build(PKT_ID_CALC, PKT_DATA, Bytes(258, 0xFF));
    ASSERT_EQ(big.size(), 264u);
    EXPECT_EQ(Bytes(big.begin(), big.begin() + 4), (Bytes{0x85, 0x15, 0x02, 0x01}));
    EXPECT_EQ(Bytes(big.end() - 2, big.end()), (Bytes{0xFE, 0x00}));
}

// Pushes bytes until a packet completes; gives how many bytes that took
// (0 when none completed).
static size_t push_until_done(PktParser* p, const Bytes& bytes)
{
    for (size_t i = 0; i < bytes.size(); i++) {
        if (pkt_parser_push(p, bytes[i], 0))
            return i + 1;
    }
    return 0;
}

TEST(Packet, ParserEndsEachPacketWhereItsHeadSays)
{
    struct Case {
        const char* what;
        Bytes wire;
        size_t length;     // bytes up to the end of the packet
        uint8_t cmd;
        size_t payload;
        bool sum_ok;
    };
    const Case cases[] = {
        {"acknowledge", {0x05, 0x56, 0x00, 0x00, 0x99}, 4, PKT_ACK, 0, true},
        {"acknowledge whose length field is not 0", {0x05, 0x56, 0x07, 0x00, 0x05, 0x92}, 4,
         PKT_ACK, 0, true},
        {"empty data packet", {0x05, 0x15, 0x00, 0x00, 0x05}, 4, PKT_DATA, 0, true},
        {"refusal", {0x05, 0x36, 0x01, 0x00, 0x01, 0x01, 0x00, 0x05}, 7, PKT_SKIP, 1, true},
        {"header with a wrong checksum",
         {0x05, 0x06, 0x05, 0x00, 0x0A, 0x00, 0x00, 0x01, 0x41, 0x4D, 0x00}, 11, PKT_VAR, 5,
         false},
        {"unknown command", {0x05, 0x77, 0x03, 0x00, 0x01}, 4, 0x77, 0, true},
    };
    for (const Case& c : cases) {
        PktParser p;
        pkt_parser_reset(&p);
        EXPECT_EQ(push_until_done(&p, c.wire), c.length) << c.what;
        EXPECT_EQ(pkt_cmd(&p), c.cmd) << c.what;
        EXPECT_EQ(pkt_payload_len(&p), c.payload) << c.what;
        EXPECT_EQ(pkt_sum_ok(&p), c.sum_ok) << c.what;
        EXPECT_FALSE(pkt_parser_busy(&p)) << c.what;
    }
}

TEST(Packet, ParserTakesBackToBackPacketsAndFullLengthPayloads)
{
    PktParser p;
    pkt_parser_reset(&p);
    Bytes payload(65535);
    for (size_t i = 0; i < payload.size(); i++)
        payload[i] = static_cast<uint8_t>(i * 7);
    Bytes wire = build(PKT_ID_PC, PKT_DATA, payload);
    Bytes ack = build(PKT_ID_PC, PKT_ACK, {});
    wire.insert(wire.end(), ack.begin(), ack.end());

    ASSERT_EQ(push_until_done(&p, wire), 65541u);
    EXPECT_EQ(pkt_length(&p), 65535);
    EXPECT_TRUE(pkt_sum_ok(&p));
    EXPECT_EQ(Bytes(p.payload, p.payload + 65535), payload);
    EXPECT_EQ(push_until_done(&p, Bytes(wire.begin() + 65541, wire.end())), 4u);
    EXPECT_EQ(pkt_cmd(&p), PKT_ACK);
}
