// The receiver against a scripted calculator: what lands in the data
// buffer, what the PC answers, and how each broken offer ends the transfer.
#include <gtest/gtest.h>

#include <cstring>

#include "calc_peer.h"
#include "core/receive_next.h"
#include "core/result.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "core/varfile.h"

using namespace calc_peer;

namespace {

// Tests first queue the whole conversation with peer.calc and peer.pc in the order it should
// happen, then attach the peer and call receive_next. Comparing pc_log with pc_expected at the end
// proves that the PC sent what was scripted.
struct ReceiveNextTest : ::testing::Test {
    Peer peer;
    void SetUp() override {
        // Clock and keyboard state are global, so leftovers of an earlier test, such as a queued
        // key or an armed abort, are cleared here. The virtual clock lets timeouts pass without
        // real waiting.
        clock_set_virtual(true);
        kbd_set_source(nullptr);
        kbd_script_reset();
        kbd_abort_disarm();
    }
    void TearDown() override { clock_set_virtual(false); }

    // The calculator offers a variable and the PC accepts the header.
    void offer(const Bytes& header, int header_sum_delta = 0) {
        // A non-zero delta spoils the checksum. The PC does not acknowledge such a header, so a
        // test that sends one scripts the PC's answer itself.
        peer.calc(packet(0x06, header, header_sum_delta));
        if (header_sum_delta == 0) peer.pc(pc_ack());
    }
    // The PC asks for the data; the calculator acknowledges and sends it.
    void data(const Bytes& payload, int sum_delta = 0) {
        // The order is the protocol's: clear to send, its acknowledgement, the data packet, then
        // the PC's verdict, which is an error answer when the checksum is spoiled.
        peer.pc(pc_cts());
        peer.calc(calc_ack());
        peer.calc(packet(0x15, payload, sum_delta));
        peer.pc(sum_delta == 0 ? pc_ack() : pc_err());
    }
    Bytes buffer(size_t n) const { return Bytes(peer.link->data, peer.link->data + n); }
    // Puts the peer under a fresh link whose buffer holds 0xEE, so that a byte written past an entry shows.
    void attach() {
        // The link has to exist before its buffer can be filled, so attaching comes first.
        peer.attach();
        std::memset(peer.link->data, 0xEE, DATA_BUFFER_SIZE);
    }
};

TEST_F(ReceiveNextTest, ThreeVariablesLieBackToBackAsEntries) {
    const Bytes d1 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // A string's data starts with its own length word, here 2, followed by the two characters.
    const Bytes d2 = {0x02, 0x00, 0xAA, 0xBB};
    const Bytes d3(300, 0x5C);
    const Bytes h1 = var_header(0, "X", 10), h2 = var_header(12, "STR1", 4), h3 = var_header(23, "Func", 300);
    offer(h1);
    data(d1);
    offer(h2);
    data(d2);
    offer(h3);
    data(d3);
    peer.calc(packet(0x92));
    peer.pc(pc_ack());
    attach();

    struct Step {
        uint8_t type;
        const char* name;
        Bytes entry;
    } steps[] = {{0, "X", var_entry(h1, d1)}, {12, "STR1", var_entry(h2, d2)}, {23, "Func", var_entry(h3, d3)}};
    Bytes all;
    // A call stores the data of the variable pending from the call before and then takes the next
    // offer. Three variables therefore need four calls: the last one stores "Func" and meets the
    // end of transmission, which leaves pending at 0.
    for (const Step& s : steps) {
        ASSERT_EQ(receive_next(*peer.link), RES_OK);
        ASSERT_EQ(peer.link->receiver.pending, 1);
        EXPECT_EQ(peer.link->receiver.pending_type, s.type);
        EXPECT_STREQ(peer.link->receiver.display_name, s.name);
        all.insert(all.end(), s.entry.begin(), s.entry.end());
    }
    ASSERT_EQ(receive_next(*peer.link), RES_OK);
    EXPECT_EQ(peer.link->receiver.pending, 0);
    // entry_size still describes the last variable after the end of the transfer, not the sum of
    // the three entries.
    EXPECT_EQ(peer.link->receiver.entry_size, steps[2].entry.size());
    EXPECT_EQ(buffer(all.size()), all);
    EXPECT_EQ(peer.pc_log, peer.pc_expected());
}

// Strings longer than the serial ring whose data packet reaches the line in
// one burst (a pseudo-terminal, a network bridge): the ring fills, the rest
// waits on the line, and the whole string arrives.
TEST_F(ReceiveNextTest, StringsLongerThanTheRingArriveInOneBurst) {
    for (size_t chars : {33000u, 42000u}) {
        SCOPED_TRACE(chars);
        // Each length needs a clean start. The peer is destroyed and built again in the same
        // storage, so the fixture's own destructor still finds one live object to destroy.
        SetUp();
        peer.~Peer();
        new (&peer) Peer();
        // The length word is low byte first: 33000 is 0x80E8 and gives E8 80. The characters
        // repeat with a period of 90, so a lost or doubled block whose size is a power of two
        // would shift the pattern and be noticed.
        Bytes d = {static_cast<uint8_t>(chars & 0xFF), static_cast<uint8_t>(chars >> 8)};
        for (size_t i = 0; i < chars; ++i) d.push_back(static_cast<uint8_t>(' ' + i % 90));
        const Bytes h = var_header(12, "LONG", static_cast<uint16_t>(d.size()));
        offer(h);
        data(d);
        peer.calc(packet(0x92));
        peer.pc(pc_ack());
        attach();
        ASSERT_EQ(receive_next(*peer.link), RES_OK);
        EXPECT_EQ(peer.link->receiver.pending, 1);
        ASSERT_EQ(receive_next(*peer.link), RES_OK);   // the data, then the end
        EXPECT_EQ(peer.link->receiver.pending, 0);
        EXPECT_EQ(peer.breaks, 0);
        EXPECT_EQ(peer.pc_log, peer.pc_expected());
        const Bytes entry = var_entry(h, d);
        // Comparing inside EXPECT_TRUE keeps a failure from printing tens of thousands of bytes.
        EXPECT_TRUE(buffer(entry.size()) == entry) << "the string arrived changed";
    }
}

TEST_F(ReceiveNextTest, BackupTakesThreeBlocksAndEndsTheTransfer) {
    // The type byte at index 2 is 0x1D, which marks a backup.
    const Bytes header = {0x10, 0x00, 0x1D, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70};
    const Bytes b1(16, 1), b2(500, 2), b3 = {3, 3, 3};
    offer(header);
    // The clear to send and its acknowledgement come once, ahead of the first block; after that
    // the blocks are just acknowledged one by one.
    peer.pc(pc_cts());
    peer.calc(calc_ack());
    for (const Bytes* b : {&b1, &b2, &b3}) {
        peer.calc(packet(0x15, *b));
        peer.pc(pc_ack());
    }
    attach();
    ASSERT_EQ(receive_next(*peer.link), RES_OK);
    EXPECT_STREQ(peer.link->receiver.display_name, "BACKUP");
    // This single call takes the three blocks and finishes, with no further offer to wait for.
    ASSERT_EQ(receive_next(*peer.link), RES_OK);
    EXPECT_EQ(peer.link->receiver.pending, 0);
    // A backup is stored as the header with a length word in front, then each block with its own:
    // 2 + 9 + 18 + 502 + 5 = 536 bytes.
    Bytes want = {static_cast<uint8_t>(header.size()), 0};
    want.insert(want.end(), header.begin(), header.end());
    for (const Bytes* b : {&b1, &b2, &b3}) {
        want.push_back(static_cast<uint8_t>(b->size() & 0xFF));
        want.push_back(static_cast<uint8_t>(b->size() >> 8));
        want.insert(want.end(), b->begin(), b->end());
    }
    EXPECT_EQ(peer.link->receiver.entry_size, want.size());
    EXPECT_EQ(buffer(want.size()), want);
    EXPECT_EQ(peer.pc_log, peer.pc_expected());   // no end of transmission is awaited
}

TEST_F(ReceiveNextTest, ScreenImageEndsAfterOneDataPacket) {
    Bytes image(1024);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
    // Type 0x14 is a screen image. No end packet is scripted, so the second call must return as
    // soon as the data has been acknowledged.
    offer(var_header(0x14, "PRTSCRN", 1024));
    data(image);
    attach();
    ASSERT_EQ(receive_next(*peer.link), RES_OK);
    EXPECT_STREQ(peer.link->receiver.display_name, "PRTSCRN");
    ASSERT_EQ(receive_next(*peer.link), RES_OK);
    EXPECT_EQ(peer.link->receiver.pending, 0);
    EXPECT_EQ(buffer(image.size() + 15).size(), 1039u);
    // The image starts after the header's length word, the 11 header bytes (size, type, name
    // length and seven letters) and the data's length word: 2 + 11 + 2 = 15.
    EXPECT_EQ(std::memcmp(peer.link->data + 15, image.data(), image.size()), 0);
    EXPECT_EQ(peer.pc_log, peer.pc_expected());
}

TEST_F(ReceiveNextTest, EmptyDataPacketKeepsTheEntryShape) {
    const Bytes h = var_header(4, "L1", 0);
    offer(h);
    peer.pc(pc_cts());
    peer.calc(calc_ack());
    peer.calc(packet(0x15));
    peer.pc(pc_ack());
    peer.calc(packet(0x92));
    peer.pc(pc_ack());
    attach();
    ASSERT_EQ(receive_next(*peer.link), RES_OK);
    ASSERT_EQ(receive_next(*peer.link), RES_OK);
    EXPECT_EQ(peer.link->receiver.pending, 0);
    // Without data the entry still has its length word, now zero: 2 + 6 + 2 = 10 bytes for the
    // name "L1".
    Bytes want = var_entry(h, {});
    EXPECT_EQ(peer.link->receiver.entry_size, want.size());
    EXPECT_EQ(buffer(want.size()), want);
    EXPECT_EQ(peer.pc_log, peer.pc_expected());
}

// Each broken offer ends the transfer with its code; nothing lands past the
// buffer, and the PC answers only what it must.
TEST_F(ReceiveNextTest, BrokenOffersEndTheTransfer) {
    struct Case {
        const char* what;
        int16_t want;
        bool second_call;   // the failure comes while taking the data
        // A plain function pointer, so the lambdas capture nothing and reach the peer and the
        // helpers through t.
        void (*script)(ReceiveNextTest* t);
        bool breaks;
    };
    // The rows follow a pattern. A bad checksum is answered with an error packet; a wrong machine
    // id or command gets no answer; and a receive failure, whether from silence, a malformed
    // header or a wrong length, sends a BREAK.
    const Case cases[] = {
        {"header checksum", RES_CHECKSUM, false,
         [](ReceiveNextTest* t) {
             t->peer.calc(packet(0x06, var_header(0, "A", 10), 1));
             t->peer.pc(pc_err());
         },
         false},
        {"data checksum", RES_CHECKSUM, true,
         [](ReceiveNextTest* t) {
             t->offer(var_header(0, "A", 10));
             t->data(Bytes(10, 1), 5);
         },
         false},
        {"machine id", RES_BAD_ID, false, [](ReceiveNextTest* t) { t->peer.calc(packet(0x06, var_header(0, "A", 10), 0, 0x42)); },
         false},
        {"command instead of a header", RES_BAD_COMMAND, false, [](ReceiveNextTest* t) { t->peer.calc(packet(0x09)); },
         false},
        {"command instead of data", RES_BAD_COMMAND, true,
         [](ReceiveNextTest* t) {
             t->offer(var_header(0, "A", 10));
             t->peer.pc(pc_cts());
             t->peer.calc(calc_ack());
             // A second header arrives where data is due. The PC has sent its clear to send by
             // then and adds nothing more.
             t->peer.calc(packet(0x06, var_header(0, "B", 10)));
         },
         false},
        {"silence after the clear to send", RES_RECEIVE_FAIL, true,
         [](ReceiveNextTest* t) {
             t->offer(var_header(0, "A", 10));
             t->peer.pc(pc_cts());
             // Nothing follows the acknowledgement, so the wait for the data has to run out, which
             // takes no real time on the virtual clock.
             t->peer.calc(calc_ack());
         },
         true},
        {"name longer than its header", RES_RECEIVE_FAIL, false,
         [](ReceiveNextTest* t) { t->peer.calc(packet(0x06, {10, 0, 0, 9, 'A', 'B'})); }, true},
        {"header with bytes after the name", RES_RECEIVE_FAIL, false,
         [](ReceiveNextTest* t) { t->peer.calc(packet(0x06, {10, 0, 0, 1, 'A', 'B'})); }, true},
        {"data of another length than announced", RES_RECEIVE_FAIL, true,
         [](ReceiveNextTest* t) {
             t->offer(var_header(0, "A", 10));
             t->peer.pc(pc_cts());
             t->peer.calc(calc_ack());
             // The header announced 10 bytes and 12 arrive. The checksum is good, so it is the
             // length alone that is refused.
             t->peer.calc(packet(0x15, Bytes(12, 1)));
         },
         true},
        {"data larger than the buffer", RES_RECEIVE_FAIL, true,
         [](ReceiveNextTest* t) {
             // The entry would take 2 + 7 + 2 + 42990 = 43001 bytes, one more than the buffer
             // holds.
             t->offer(var_header(4, "BIG", 42990));
             t->peer.pc(pc_cts());
             t->peer.calc(calc_ack());
             t->peer.calc(packet(0x15, Bytes(42990, 7)));
         },
         true},
        {"header larger than the buffer", RES_RECEIVE_FAIL, false,
         [](ReceiveNextTest* t) { t->peer.calc(packet(0x06, Bytes(42997, 1))); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        peer.~Peer();
        new (&peer) Peer();
        // The script has to be queued on the rebuilt peer, before attaching; anything queued on
        // the old one went with it.
        c.script(this);
        attach();
        // When the fault lies in the data, the offer before it is sound and must be accepted
        // first.
        if (c.second_call) {
            ASSERT_EQ(receive_next(*peer.link), RES_OK);
        }
        EXPECT_EQ(receive_next(*peer.link), c.want);
        EXPECT_EQ(peer.pc_log, peer.pc_expected());
        EXPECT_EQ(peer.breaks > 0, c.breaks);
        // The last byte keeps its 0xEE from attach, so even the refused oversized packets were not
        // stored up to the end of the buffer.
        EXPECT_EQ(peer.link->data[DATA_BUFFER_SIZE - 1], 0xEE);
    }
}

// Entries that end exactly at the end of the buffer: an empty data packet
// still needs room for its length word, and nothing behind the last byte
// is ever written or read into.
TEST_F(ReceiveNextTest, TransfersThatReachTheEndOfTheBuffer) {
    struct Case {
        const char* what;
        void (*script)(ReceiveNextTest* t);
        int calls;      // receive_next calls before the one checked
        int16_t want;
    };
    const Case cases[] = {
        {"backup whose empty blocks end at the last byte",
         [](ReceiveNextTest* t) {
             // 2 + 42992 for the header and three empty blocks of 2 bytes make exactly 43000, the
             // size of the buffer.
             Bytes header(42992, 0);
             header[2] = 0x1D;
             t->offer(header);
             t->peer.pc(pc_cts());
             t->peer.calc(calc_ack());
             for (int i = 0; i < 3; ++i) {
                 t->peer.calc(packet(0x15));
                 t->peer.pc(pc_ack());
             }
         },
         1, RES_OK},
        {"backup whose second empty block has no room",
         [](ReceiveNextTest* t) {
             // Here the header and the first block's length word already reach 43000, so the
             // second block has no place for its own. That is why no acknowledgement is scripted
             // after it.
             Bytes header(42996, 0);
             header[2] = 0x1D;
             t->offer(header);
             t->peer.pc(pc_cts());
             t->peer.calc(calc_ack());
             t->peer.calc(packet(0x15));
             t->peer.pc(pc_ack());
             t->peer.calc(packet(0x15));
         },
         1, RES_RECEIVE_FAIL},
        {"offer after an empty variable that ends at the last byte",
         [](ReceiveNextTest* t) {
             // "A" takes 2 + 5 + 2 + 42982 = 42991 bytes and the empty "B" the remaining 9. The
             // offer of "C" then finds the buffer full and is refused without an acknowledgement.
             t->offer(var_header(4, "A", 42982));
             t->data(Bytes(42982, 1));
             t->offer(var_header(4, "B", 0));
             t->peer.pc(pc_cts());
             t->peer.calc(calc_ack());
             t->peer.calc(packet(0x15));
             t->peer.pc(pc_ack());
             t->peer.calc(packet(0x06, var_header(4, "C", 0)));
         },
         2, RES_RECEIVE_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        peer.~Peer();
        new (&peer) Peer();
        peer.read_max = 1;   // packets longer than the serial ring arrive at the line's pace
        c.script(this);
        attach();
        // The calls before the last must succeed, or the result checked next would belong to an
        // earlier step. For the variables these are the offer of "A", then its data together with
        // the offer of "B".
        for (int i = 0; i < c.calls; ++i) ASSERT_EQ(receive_next(*peer.link), RES_OK);
        EXPECT_EQ(receive_next(*peer.link), c.want);
        EXPECT_EQ(peer.pc_log, peer.pc_expected());
        EXPECT_EQ(peer.breaks > 0, c.want != RES_OK);
        if (c.want == RES_OK) {
            EXPECT_EQ(peer.link->receiver.pending, 0);
            // The write position may equal the buffer size, one past the last byte; that is a full
            // buffer and not an error.
            EXPECT_EQ(peer.link->receiver.write_pos, DATA_BUFFER_SIZE);
        }
    }
}

TEST_F(ReceiveNextTest, EscapeWhileWaitingForAnOffer) {
    attach();
    // SetUp leaves the abort key disarmed, so it has to be armed for Escape to end the wait.
    kbd_abort_arm();
    kbd_script_push(KEY_ESC, 60000);
    EXPECT_EQ(receive_next(*peer.link), RES_ABORT);
    // The clock stands at the moment of the key press: the wait for an offer lasted the full
    // minute without giving up earlier, and ended as soon as Escape came.
    EXPECT_EQ(clock_now_ms(), 60000u);
    EXPECT_TRUE(peer.pc_log.empty());
}

// Backups, ranges and screen images are shown by their fixed names whatever
// their headers call them; other variables by their own name, cut to what
// the header holds and to 9 characters.
TEST(ReceiveDisplayName, FixedNamesAndOwnNames) {
    struct Case {
        Bytes header;
        const char* want;
    } cases[] = {
        {var_header(0x1D, "MEMORY", 0), "BACKUP"},   {var_header(23, "R", 0), "Func"},
        {var_header(24, "R", 0), "Polar"},           {var_header(25, "R", 0), "Param"},
        {var_header(26, "R", 0), "DifEq"},           {var_header(27, "R", 0), "ZRCL"},
        {var_header(0x14, "SCREEN", 0), "PRTSCRN"},  {var_header(0, "AVOGADRO", 0), "AVOGADRO"},
        {var_header(12, "ABCDEFGHIJK", 0), "ABCDEFGHI"}, {Bytes{0, 0, 4, 5, 'A', 'B'}, "AB"},
        {Bytes{0, 0, 4}, ""},                        {Bytes{0, 0}, ""},
    };
    for (const Case& c : cases) {
        char out[16];
        // The filler makes a missing terminator visible, since the comparison would run on into
        // the x's. The longest name needs 10 of the 16 bytes, nine characters and the NUL.
        std::memset(out, 'x', sizeof out);
        // The header's real size is passed along because its name length can't be relied on: one
        // case announces five characters but holds two and gives "AB". Headers that end before the
        // name length, or even before the type, give an empty name.
        receive_display_name(c.header.data(), static_cast<uint16_t>(c.header.size()), out);
        EXPECT_STREQ(out, c.want) << testing::PrintToString(c.header);
    }
}

}  // namespace
