// The packet protocol against a scripted calculator: the bytes the PC puts
// on the line, the answers it accepts, and how each sequence ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/link.h"
#include "core/result.h"
#include "core/link_line.h"
#include "core/serial.h"
#include "platform/clock.h"
#include "platform/keyboard.h"

#include "support/scripted_peer.h"

namespace {

// Checks the link functions by playing the calculator's side from a script. A test first lays down
// the steps, peer_expect() for the number of PC bytes to wait for and peer_send() for an answer
// with an optional delay, then calls the link function and compares its result and peer_received()
// with the bytes the protocol asks for. Script, record and clock are shared, so peer_start() must
// come before each new exchange. Packets begin with a machine id, a command and a length word, low
// byte first; those with a payload end in a 16-bit sum of it.
const uint8_t CALC = 0x85;
const Bytes& ACK = PEER_ACK;
const Bytes& CTS = PEER_CTS;

// An ordinary entry as a variable file holds it: H, D, type, N, name, D, data.
Bytes entry(uint8_t type, const char* name, const Bytes& data) {
    // H covers the data length word, type, name length and name. For L1 with five data bytes the
    // entry starts 06 00 05 00 04 02, then the name, 05 00 again and the data: 15 bytes.
    size_t n = std::strlen(name);
    uint16_t h = static_cast<uint16_t>(4 + n);
    uint16_t d = static_cast<uint16_t>(data.size());
    Bytes e = {static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(d),
               static_cast<uint8_t>(d >> 8), type, static_cast<uint8_t>(n)};
    e.insert(e.end(), name, name + n);
    e.push_back(static_cast<uint8_t>(d));
    e.push_back(static_cast<uint8_t>(d >> 8));
    return e + data;
}

// The header payload of an entry (the H bytes after its first word).
Bytes header_of(const Bytes& e) { return Bytes(e.begin() + 2, e.begin() + 2 + (e[0] | e[1] << 8)); }

struct LinkTest : ::testing::Test {
    void SetUp() override { peer_start(); }
    // Only the Escape test arms the abort, but disarming here works even if that test fails
    // half-way.
    void TearDown() override { kbd_abort_disarm(); }
};

TEST(LinkSumTest, SumsWrapAndCheckAgainstTheStoredWord) {
    Bytes ones(300, 0xFF);   // 300 * 255 = 76500 = 65536 + 10964
    EXPECT_EQ(link_sum(ones.data(), ones.size()), 10964);
    Bytes with_sum = ones + Bytes{0xD4, 0x2A};   // 10964 = 0x2AD4
    // The length given leaves out the sum, which is read from the two bytes after it, so the
    // buffer must hold length + 2 bytes.
    EXPECT_EQ(link_sum_check(with_sum.data(), ones.size()), 0);
    // Byte 300 is the low byte of the stored sum.
    with_sum[300] ^= 1;
    EXPECT_NE(link_sum_check(with_sum.data(), ones.size()), 0);
    EXPECT_EQ(link_sum(nullptr, 0), 0);
}

// A reply is judged by its four-byte head alone. The id is checked as well as the command, so 0x15
// fails even with the acknowledge command, and payload bytes after the head stay in the ring for
// whoever reads next.
TEST_F(LinkTest, ReplyAcceptsOnlyAnAcknowledge) {
    struct Case {
        const char* what;
        Bytes answer;
        int16_t want;
        uint16_t left;   // bytes left unread in the ring
    } cases[] = {
        {"ack 0x85", ACK, RES_OK, 0},
        {"ack 0x05", wire_head(0x05, 0x56, 0), RES_OK, 0},
        {"ack with a length, rest unread", wire_head(CALC, 0x56, 3) + Bytes{1, 2, 3}, RES_OK, 3},
        {"checksum error", wire_head(CALC, 0x5A, 0), RES_CHECKSUM, 0},
        {"clear to send", CTS, RES_BAD_COMMAND, 0},
        {"machine id", wire_head(0x15, 0x56, 0), RES_BAD_ID, 0},
        {"three bytes, then silence", Bytes{CALC, 0x56, 0}, RES_RECEIVE_FAIL, 0},
    };
    for (const Case& c : cases) {
        // Without a new start the unread bytes of one case would be taken for the head of the next
        // answer.
        peer_start();
        peer_send(c.answer);
        EXPECT_EQ(link_reply(peer_link()), c.want) << c.what;
        // Gives bytes still on their way time to arrive, so that the count of unread ones is
        // final.
        clock_advance_ms(100);
        EXPECT_EQ(serial_waiting(peer_link()), c.left) << c.what;
    }
}

// A refusal carries one payload byte and therefore a sum, 01 00; the others have length 0 and no
// sum. The last two are sent without an answer in the script, so they must not wait for one.
TEST_F(LinkTest, FixedPacketsAreTheBytesTheCalculatorKnows) {
    peer_send(ACK, 10);
    EXPECT_EQ(link_refuse(peer_link()), RES_OK);
    EXPECT_EQ(peer_received(), (Bytes{0x05, 0x36, 0x01, 0x00, 0x01, 0x01, 0x00}));
    peer_start();
    peer_send(ACK, 10);
    EXPECT_EQ(link_end_transfer(peer_link()), RES_OK);
    EXPECT_EQ(peer_received(), (Bytes{0x05, 0x92, 0x00, 0x00}));
    peer_start();
    EXPECT_EQ(link_send_cts(peer_link()), RES_OK);
    EXPECT_EQ(link_send_err(peer_link()), RES_OK);
    EXPECT_EQ(peer_received(), (Bytes{0x05, 0x09, 0x00, 0x00, 0x05, 0x5A, 0x00, 0x00}));
}

TEST_F(LinkTest, VariableIsOfferedAndSentOnClearToSend) {
    Bytes e = entry(0x04, "L1", {0x10, 0x20, 0x30, 0xF0, 0xFF});
    Bytes var = wire_packet(0x05, 0x06, header_of(e));
    Bytes data = wire_packet(0x05, 0x15, {0x10, 0x20, 0x30, 0xF0, 0xFF});
    peer_expect(var.size());
    peer_send(ACK);
    peer_send(CTS, 60000);   // the calculator's user takes a minute: no time limit here
    // The PC acknowledges the clear to send and goes straight on with the data, so the peer waits
    // for both together: 4 + 4 + 5 + 2 = 15 bytes.
    peer_expect(PC_ACK.size() + data.size());
    peer_send(ACK);
    EXPECT_EQ(link_send_variable(peer_link(), e.data()), RES_OK);
    EXPECT_EQ(peer_received(), var + PC_ACK + data);
    // Nothing left in the script means that the PC waited for the last acknowledge too.
    EXPECT_EQ(peer_steps_left(), 0u);
}

TEST_F(LinkTest, LongDataOnASlowLineAreAnsweredInTime) {
    // 4000 bytes take 4 s on this line, longer than the reply's 36 ticks:
    // the PC hands bytes over only as the line takes them, so the wait for
    // the acknowledge starts when the data have left.
    peer_set_line_time(1);
    Bytes e = entry(0x04, "L1", Bytes(4000, 0x5A));
    peer_play_variable(e, CTS);
    EXPECT_EQ(link_send_variable(peer_link(), e.data()), RES_OK);
    // At 1 ms a byte, the time between handing a byte over and its leaving equals the number of
    // bytes queued up to and including it, so a time can be held against the queue limit.
    uint64_t most_queued = 0;
    for (size_t i = 0; i < peer_received().size(); ++i)
        most_queued = std::max(most_queued, peer_received_at(i) - peer_handed_at(i));
    EXPECT_LE(most_queued, static_cast<uint64_t>(SERIAL_TX_QUEUE_MAX + 1));
}

// The reason byte decides: 2 is a skip, the others tried here are refusals, and the PC
// acknowledges both. To an unexpected command or a wrong id it sends nothing more.
TEST_F(LinkTest, AnswersToAnOfferedVariable) {
    Bytes e = entry(0x00, "X", Bytes(10, 0x11));
    Bytes var = wire_packet(0x05, 0x06, header_of(e));
    // The right sum for the payload 2 would be 02 00.
    Bytes bad_sum_skip = wire_head(CALC, 0x36, 1) + Bytes{2, 0x99, 0x99};
    struct Case {
        const char* what;
        Bytes answer;
        int16_t want;
        Bytes pc_after;   // what the PC sends after the offer
    } cases[] = {
        {"skip, reason 2", wire_packet(CALC, 0x36, {2}), RES_SKIPPED, PC_ACK},
        {"skip with a wrong checksum is obeyed", bad_sum_skip, RES_SKIPPED, PC_ACK},
        {"refusal, reason 1", wire_packet(CALC, 0x36, {1}), RES_NOT_ACCEPTED, PC_ACK},
        {"refusal from a calculator with id 0x05", wire_packet(0x05, 0x36, {7}), RES_NOT_ACCEPTED, PC_ACK},
        {"unexpected command", wire_head(CALC, 0x92, 0), RES_BAD_COMMAND, {}},
        {"machine id", wire_head(0x07, 0x09, 0), RES_BAD_ID, {}},
    };
    for (const Case& c : cases) {
        peer_start();
        peer_expect(var.size());
        peer_send(ACK);
        peer_send(c.answer, 500);
        EXPECT_EQ(link_send_variable(peer_link(), e.data()), c.want) << c.what;
        EXPECT_EQ(peer_received(), var + c.pc_after) << c.what;
    }
}

TEST_F(LinkTest, ChecksumErrorInPlaceOfTheDataAcknowledge) {
    Bytes e = entry(0x0C, "S", {'h', 'i'});
    // Head, header payload and sum: H is 5 for a one-letter name, so 4 + 5 + 2 = 11 bytes.
    peer_expect(4 + e[0] + 2);
    peer_send(ACK);
    peer_send(CTS);
    // The acknowledge of the clear to send, then head, two data bytes and sum.
    peer_expect(4 + 4 + 2 + 2);
    peer_send(wire_head(CALC, 0x5A, 0));
    EXPECT_EQ(link_send_variable(peer_link(), e.data()), RES_CHECKSUM);
}

TEST_F(LinkTest, EscapeWhileTheCalculatorThinksAborts) {
    Bytes e = entry(0x00, "X", Bytes(10, 0x11));
    peer_expect(4 + e[0] + 2);
    peer_send(ACK);   // and then nothing, ever
    kbd_abort_arm();
    // The clock must stop at exactly this moment: an earlier end would mean a time limit, a later
    // one that the key was not noticed at once.
    kbd_script_push(KEY_ESC, 90000);
    EXPECT_EQ(link_send_variable(peer_link(), e.data()), RES_ABORT);
    EXPECT_EQ(clock_now_ms(), 90000u);
}

// A backup section is a length word and the header, then blocks that each start with their own
// length word. Each block goes out as a data packet of its own and is acknowledged before the
// next. An end packet after the last block would show up as extra bytes in the comparison.
TEST_F(LinkTest, BackupSendsEveryBlockAndNoEndOfTransmission) {
    Bytes head = {0x09, 0x00, 0x1D, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x01};   // the calculator's own description
    Bytes b1(300, 0x01), b2 = {0x02, 0x03}, b3(1000, 0x7F);
    auto block = [](const Bytes& b) {
        return Bytes{static_cast<uint8_t>(b.size()), static_cast<uint8_t>(b.size() >> 8)} + b;
    };
    Bytes section = Bytes{static_cast<uint8_t>(head.size()), 0} + head + block(b1) + block(b2) + block(b3);
    Bytes var = wire_packet(0x05, 0x06, head);
    peer_expect(var.size());
    peer_send(ACK);
    peer_send(CTS, 2500);
    for (const Bytes* b : {&b1, &b2, &b3}) {
        // Only the first block has the acknowledge of the clear to send in front of it: 4 + 4 +
        // 300 + 2 = 310 bytes, then 8 and 1006.
        peer_expect((b == &b1 ? PC_ACK.size() : 0) + 4 + b->size() + 2);
        peer_send(ACK);
    }
    EXPECT_EQ(link_send_backup(peer_link(), section.data(), static_cast<uint16_t>(section.size())), RES_OK);
    Bytes blocks = wire_packet(0x05, 0x15, b1) + wire_packet(0x05, 0x15, b2) + wire_packet(0x05, 0x15, b3);
    EXPECT_EQ(peer_received(), var + PC_ACK + blocks);

    // Reason 2, which skips a single variable, counts as a refusal for a backup.
    peer_start();
    peer_expect(var.size());
    peer_send(ACK);
    peer_send(wire_packet(CALC, 0x36, {2}));
    EXPECT_EQ(link_send_backup(peer_link(), section.data(), static_cast<uint16_t>(section.size())), RES_NOT_ACCEPTED);
    EXPECT_EQ(peer_received(), var + PC_ACK);
}

// The header claims 0x20 = 32 bytes where two follow. The length has to be checked before the
// offer goes out, since the line must stay silent.
TEST_F(LinkTest, BackupWhoseHeaderOverrunsTheSectionSendsNothing) {
    Bytes section = {0x20, 0x00, 0x00, 0x1D};
    EXPECT_EQ(link_send_backup(peer_link(), section.data(), static_cast<uint16_t>(section.size())), RES_INVALID_FILE);
    EXPECT_TRUE(peer_received().empty());
}

TEST_F(LinkTest, ScreenRequest) {
    Bytes image(1024);
    // Mixing in the higher bits makes each 256-byte stretch differ from the one before, so a
    // shifted or repeated piece would be noticed.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i ^ (i >> 3));
    peer_expect(4);
    peer_send(ACK);
    peer_send(wire_packet(CALC, 0x15, image), 200);
    uint8_t buf[1100];
    std::memset(buf, 0xEE, sizeof buf);
    // A start value other than any expected length shows whether the function sets it.
    uint16_t length = 1;
    EXPECT_EQ(link_request_screen(peer_link(), buf, sizeof buf, &length), RES_OK);
    EXPECT_EQ(length, 1024);
    EXPECT_EQ(Bytes(buf, buf + 1024), image);
    EXPECT_EQ(peer_received(), (Bytes{0x05, 0x6D, 0x00, 0x00} + PC_ACK));
}

// The room must hold the payload and its sum, so 1024 bytes need 1026 and a room of 1025 is too
// small. Only that case ends with a break on the line; a wrong sum is answered with an error
// packet. The length is 0 after every failure.
TEST_F(LinkTest, ScreenAnswers) {
    Bytes image(1024, 0x81);
    Bytes bad = wire_packet(CALC, 0x15, image);
    // Spoils the high byte of the sum only; the image itself arrives whole.
    bad.back() ^= 0x40;
    Bytes request = {0x05, 0x6D, 0x00, 0x00};
    struct Case {
        const char* what;
        Bytes answer;
        size_t room;
        int16_t want;
        Bytes pc_after;
        uint16_t length;
        bool breaks;
    } cases[] = {
        {"empty data packet", wire_head(CALC, 0x15, 0), 1100, RES_OK, PC_ACK, 0, false},
        {"wrong checksum", bad, 1100, RES_CHECKSUM, {0x05, 0x5A, 0x00, 0x00}, 0, false},
        {"not data", wire_head(CALC, 0x09, 0), 1100, RES_BAD_COMMAND, {}, 0, false},
        {"longer than the buffer", wire_packet(CALC, 0x15, image), 1025, RES_RECEIVE_FAIL, {}, 0, true},
    };
    for (const Case& c : cases) {
        peer_start();
        peer_expect(4);
        peer_send(ACK);
        peer_send(c.answer);
        uint8_t buf[1100];
        std::memset(buf, 0xEE, sizeof buf);
        uint16_t length = 1;
        EXPECT_EQ(link_request_screen(peer_link(), buf, c.room, &length), c.want) << c.what;
        EXPECT_EQ(length, c.length) << c.what;
        EXPECT_EQ(peer_received(), request + c.pc_after) << c.what;
        EXPECT_EQ(!peer_breaks().empty(), c.breaks) << c.what;
        // The packet that did not fit is kept, with its length, for the message.
        uint16_t too_long = 0;
        EXPECT_EQ(receive_fault(peer_link(), &too_long), c.breaks ? RECEIVE_FAULT_TOO_LONG : RECEIVE_FAULT_NONE) << c.what;
        EXPECT_EQ(too_long, c.breaks ? 1024 : 0) << c.what;
        // Nothing lands past the room given, and an empty answer leaves the buffer alone.
        size_t untouched_from = c.want == RES_OK ? 0 : c.room;
        // With a wrong sum the data and the sum have already been stored when the error is found:
        // 1024 + 2 bytes.
        if (c.want == RES_CHECKSUM) untouched_from = 1026;
        for (size_t i = untouched_from; i < sizeof buf; ++i) ASSERT_EQ(buf[i], 0xEE) << c.what << " byte " << i;
    }
}

// The answer is 4 + 4 + 64 + 2 = 74 bytes, so the cuts run from 0, no answer at all, through 4,
// the acknowledge alone, to 73, the last sum byte missing. Each must give the same failure, with
// length 0 and exactly one break; only the full 74 succeed.
TEST_F(LinkTest, AnswerCutAtEveryLengthFailsAsALostByte) {
    Bytes image(64);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(0xF0 + i);
    Bytes answer = ACK + wire_packet(CALC, 0x15, image);
    for (size_t cut = 0; cut <= answer.size(); ++cut) {
        peer_start();
        peer_expect(4);
        peer_send(Bytes(answer.begin(), answer.begin() + static_cast<long>(cut)));
        // Exactly the payload and its sum, the smallest room that will do.
        uint8_t buf[66];
        uint16_t length = 1;
        int16_t want = cut == answer.size() ? RES_OK : RES_RECEIVE_FAIL;
        ASSERT_EQ(link_request_screen(peer_link(), buf, sizeof buf, &length), want) << "cut at " << cut;
        EXPECT_EQ(length, cut == answer.size() ? 64 : 0) << "cut at " << cut;
        EXPECT_EQ(peer_breaks().size(), cut == answer.size() ? 0u : 1u) << "cut at " << cut;
    }
}

// The head is read first, because its length tells link_take_payload how much to fetch. The
// buffer's 8 bytes are the six of the payload and the sum. The PC sends one acknowledge for the
// whole packet, none for the head alone.
TEST_F(LinkTest, TakePayloadAcknowledgesARightChecksum) {
    Bytes header = {0x03, 0x00, 0x04, 0x02, 'L', '1'};
    peer_send(wire_packet(CALC, 0x06, header));
    LinkPacket head{};
    ASSERT_EQ(link_wait_head(peer_link(), &head), RES_OK);
    EXPECT_EQ(head.command, CMD_VAR);
    EXPECT_EQ(head.length, 6);
    uint8_t buf[8];
    EXPECT_EQ(link_take_payload(peer_link(), buf, sizeof buf, head.length), RES_OK);
    EXPECT_EQ(Bytes(buf, buf + 6), header);
    EXPECT_EQ(peer_received(), PC_ACK);
}

}  // namespace
