// The serial driver against a scripted calculator under the virtual clock:
// every time limit to the millisecond, the sticky line error, the BREAK
// after a failed receive, CTS, Escape, a full ring; and the terminal line
// itself over a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "core/link_line.h"
#include "core/result.h"
#include "core/serial.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/serial_port.h"

#include "support/scripted_peer.h"

namespace {

const uint64_t MS_36_TICKS = clock_ticks_to_ms(36);   // 1979
const uint64_t MS_37_TICKS = clock_ticks_to_ms(37);   // 2033
const uint64_t MS_2_TICKS = clock_ticks_to_ms(2);     // 110

struct SerialTest : ::testing::Test {
    void SetUp() override { peer_start(); }
    void TearDown() override { kbd_abort_disarm(); }
};

TEST_F(SerialTest, GetWaitsThirtySixTicksThenBreaksTheLine) {
    uint8_t b = 0;
    EXPECT_EQ(serial_get_byte(peer_link(), &b), RES_RECEIVE_FAIL);
    ASSERT_EQ(peer_breaks().size(), 1u);
    EXPECT_EQ(peer_breaks()[0].on_ms, MS_36_TICKS);
    EXPECT_EQ(peer_breaks()[0].off_ms, MS_36_TICKS + MS_2_TICKS);
    EXPECT_EQ(clock_now_ms(), MS_36_TICKS + MS_2_TICKS);
}

TEST_F(SerialTest, GetTakesAByteThatArrivesBeforeTheLimit) {
    peer_send({0x42}, MS_36_TICKS - 1);
    uint8_t b = 0;
    EXPECT_EQ(serial_get_byte(peer_link(), &b), RES_OK);
    EXPECT_EQ(b, 0x42);
    EXPECT_EQ(clock_now_ms(), MS_36_TICKS - 1);
    EXPECT_TRUE(peer_breaks().empty());
}

TEST_F(SerialTest, ReceiveStopsAtTheFirstGapAndKeepsWhatArrived) {
    peer_send({1, 2});
    peer_send({3}, 3000);   // too late for the third byte
    uint8_t buf[3] = {0, 0, 0};
    EXPECT_EQ(serial_receive(peer_link(), buf, 3), RES_RECEIVE_FAIL);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[1], 2);
    EXPECT_EQ(buf[2], 0);
}

TEST_F(SerialTest, CtsHeldByTheCableFailsThePutAfterThirtySevenTicks) {
    peer_modem(true, true);
    EXPECT_EQ(serial_put_byte(peer_link(), 0x55), RES_SEND_FAIL);
    EXPECT_EQ(clock_now_ms(), MS_37_TICKS);
    EXPECT_TRUE(peer_received().empty());
}

TEST_F(SerialTest, PutWaitsForCtsToFall) {
    peer_modem(true, true);
    peer_modem(false, true, 1000);
    EXPECT_EQ(serial_put_byte(peer_link(), 0x55), RES_OK);
    ASSERT_EQ(peer_received(), Bytes{0x55});
    EXPECT_GE(peer_received_at(0), 1000u);
    EXPECT_LT(peer_received_at(0), 1010u);
}

TEST_F(SerialTest, LineErrorStaysUntilFlush) {
    peer_send({0x11});
    peer_line_error(LINE_FRAMING);
    peer_send({0x22});
    uint8_t b = 0;
    // The good byte before the faulty one is in the ring, yet every get and
    // put fails at once while the error stands.
    EXPECT_EQ(serial_get_byte(peer_link(), &b), RES_RECEIVE_FAIL);
    EXPECT_EQ(clock_now_ms(), MS_2_TICKS);   // no waiting, only the BREAK
    EXPECT_EQ(serial_get_byte(peer_link(), &b), RES_RECEIVE_FAIL);
    EXPECT_EQ(serial_put_byte(peer_link(), 0x33), RES_SEND_FAIL);
    EXPECT_TRUE(peer_received().empty());
    EXPECT_EQ(peer_breaks().size(), 2u);

    serial_flush(peer_link());
    EXPECT_EQ(peer_link().serial.line_error, 0);
    EXPECT_EQ(serial_waiting(peer_link()), 0);
    peer_send({0x44}, 500);
    EXPECT_EQ(serial_get_byte(peer_link(), &b), RES_OK);
    EXPECT_EQ(b, 0x44);
    EXPECT_EQ(serial_put_byte(peer_link(), 0x55), RES_OK);
}

TEST_F(SerialTest, EscapeEndsEveryWaitAtOnce) {
    struct Case {
        const char* what;
        int16_t (*op)();
        int16_t want;
        bool breaks;
    } cases[] = {
        {"wait", [] { return serial_wait_data(peer_link()); }, RES_ABORT, false},
        {"get", [] { uint8_t b; return serial_get_byte(peer_link(), &b); }, RES_ABORT, true},
        {"put under CTS", [] { return serial_put_byte(peer_link(), 1); }, RES_ABORT, false},
    };
    for (const Case& c : cases) {
        peer_start();
        peer_modem(true, true);
        kbd_abort_arm();
        kbd_script_push(KEY_ESC, 700);
        EXPECT_EQ(c.op(), c.want) << c.what;
        EXPECT_EQ(peer_breaks().empty(), !c.breaks) << c.what;
        uint64_t ended = c.breaks ? peer_breaks()[0].on_ms : clock_now_ms();
        EXPECT_EQ(ended, 700u) << c.what;
        kbd_abort_disarm();
    }
}

TEST_F(SerialTest, WaitForDataHasNoTimeLimit) {
    peer_send({0x85}, 3600000);
    EXPECT_EQ(serial_wait_data(peer_link()), RES_OK);
    EXPECT_EQ(clock_now_ms(), 3600000u);
    EXPECT_EQ(serial_waiting(peer_link()), 1);
}

TEST_F(SerialTest, BytesWaitInTheRingUntilFlush) {
    peer_send({9, 8, 7});
    clock_advance_ms(60000);
    EXPECT_EQ(serial_waiting(peer_link()), 3);
    uint8_t b = 0;
    EXPECT_EQ(serial_get_byte(peer_link(), &b), RES_OK);
    EXPECT_EQ(b, 9);
    serial_flush(peer_link());
    EXPECT_EQ(serial_waiting(peer_link()), 0);
}

TEST_F(SerialTest, FlushWaitsForAQuietLine) {
    peer_set_pace(50);   // a byte every 50 ms: never 2 quiet ticks
    peer_send(Bytes(20, 0xAA));
    serial_flush(peer_link());
    uint64_t last = 19 * 50;
    EXPECT_GT(clock_now_ms(), last + MS_2_TICKS - 1);
    EXPECT_LE(clock_now_ms(), last + 2 * MS_2_TICKS);
    EXPECT_EQ(serial_waiting(peer_link()), 0);
}

TEST_F(SerialTest, FlushOfALineThatNeverFallsQuietEnds) {
    peer_set_pace(50);
    peer_send(Bytes(1000, 0xAA));   // 50 s of chatter
    serial_flush(peer_link());
    EXPECT_GE(clock_now_ms(), clock_ticks_to_ms(SERIAL_FLUSH_LIMIT_TICKS));
    EXPECT_LT(clock_now_ms(), clock_ticks_to_ms(SERIAL_FLUSH_LIMIT_TICKS) + 200);
    EXPECT_EQ(peer_link().serial.line_error, 0);
}

TEST_F(SerialTest, PauseIsNotShortenedByEscapeButKeepsIt) {
    kbd_abort_arm();
    kbd_script_push(KEY_ESC, 100);
    serial_pause(peer_link());
    EXPECT_EQ(clock_now_ms(), MS_36_TICKS);
    uint8_t b = 0;
    EXPECT_EQ(serial_get_byte(peer_link(), &b), RES_ABORT);
}

// A line whose owner gave it an abort of its own waits through the
// keyboard's Escape (another line's business) and ends on its own flag.
TEST_F(SerialTest, ALineWithItsOwnAbortEndsOnItAloneNotOnEscape) {
    volatile uint8_t own = 0;
    peer_link().abort = WaitAbort{&own, nullptr};
    kbd_abort_arm();
    kbd_script_push(KEY_ESC, 700);
    peer_send({0x85}, 1500);
    EXPECT_EQ(serial_wait_data(peer_link()), RES_OK);
    EXPECT_EQ(clock_now_ms(), 1500u);
    EXPECT_EQ(g_user_abort, 1);   // the keyboard's abort is raised all the same
    own = 1;
    uint8_t b = 0;
    EXPECT_EQ(serial_get_byte(peer_link(), &b), RES_ABORT);
    EXPECT_EQ(serial_wait_data(peer_link()), RES_ABORT);
}

// A burst longer than the ring: the ring fills, the rest waits on the line
// and follows as the reader makes room; nothing is lost and no error is made.
TEST_F(SerialTest, ABurstLongerThanTheRingWaitsOnTheLine) {
    peer_set_pace(0);
    Bytes flood(42000);
    for (size_t i = 0; i < flood.size(); ++i) flood[i] = static_cast<uint8_t>(i * 7 + i / 251);
    peer_send(flood);
    EXPECT_EQ(serial_waiting(peer_link()), SERIAL_RING_SIZE - 1);
    EXPECT_EQ(peer_link().serial.line_error, 0);
    Bytes got(flood.size());
    ASSERT_EQ(serial_receive(peer_link(), got.data(), got.size()), RES_OK);
    EXPECT_EQ(got, flood);
    EXPECT_TRUE(peer_breaks().empty());
}

TEST_F(SerialTest, RingHoldsThirtyTwoThousandSevenHundredSixtySevenBytesInOrder) {
    peer_set_pace(0);
    Bytes fill(SERIAL_RING_SIZE - 1);
    for (size_t i = 0; i < fill.size(); ++i) fill[i] = static_cast<uint8_t>(i * 13 + i / 256);
    peer_send(fill);
    peer_send({0x5A}, 10);   // after the reader has made room
    ASSERT_EQ(serial_waiting(peer_link()), SERIAL_RING_SIZE - 1);
    EXPECT_EQ(peer_link().serial.line_error, 0);
    Bytes got(fill.size() + 1);
    ASSERT_EQ(serial_receive(peer_link(), got.data(), got.size()), RES_OK);
    EXPECT_EQ(got, fill + Bytes{0x5A});
}

// Bytes are handed over at the line's pace: by its own time at 9600 baud
// when the transmit queue always reads empty, by the kernel's queue when
// that knows the line to be slower.
TEST_F(SerialTest, PacingByTheLinesOwnTimeOrTheKernelsQueue) {
    struct Case {
        const char* what;
        uint64_t line_ms;          // the peer's time per byte; 0: its queue reads empty
        uint64_t least, most;      // ms from the first byte handed over to the last
    } cases[] = {
        {"queue reads empty", 0, (1000 - SERIAL_TX_QUEUE_MAX) * 1042 / 1000, 1000 * 1042 / 1000},
        {"the kernel knows a slower line", 2, (1000 - SERIAL_TX_QUEUE_MAX) * 2, 1000 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer_start();
        peer_set_line_time(c.line_ms);
        Bytes data(1000, 0x42);
        ASSERT_EQ(serial_send(peer_link(), data.data(), data.size()), RES_OK);
        ASSERT_EQ(peer_received().size(), data.size());
        uint64_t span = peer_handed_at(data.size() - 1) - peer_handed_at(0);
        EXPECT_GE(span, c.least);
        EXPECT_LE(span, c.most);
    }
}

TEST_F(SerialTest, CableFollowsDsrAndAGoneLine) {
    EXPECT_EQ(serial_cable_ok(peer_link()), 0);
    peer_modem(false, false);
    EXPECT_EQ(serial_cable_ok(peer_link()), -1);
    peer_start();
    peer_hang_up();
    EXPECT_EQ(serial_waiting(peer_link()), 0);
    EXPECT_EQ(serial_cable_ok(peer_link()), -1);
    uint8_t b = 0;
    EXPECT_EQ(serial_get_byte(peer_link(), &b), RES_RECEIVE_FAIL);
    EXPECT_EQ(serial_put_byte(peer_link(), 1), RES_SEND_FAIL);
}

TEST_F(SerialTest, TheFixedWaitsEndOnALineThatWentAway) {
    // No calculator is left to fall quiet or to give up: the BREAK of a
    // failed receive, the quiet line and the pause take no time once the
    // line has gone, and a line that goes in the middle of one ends it there.
    peer_hang_up();
    uint8_t b = 0;
    EXPECT_EQ(serial_get_byte(peer_link(), &b), RES_RECEIVE_FAIL);
    serial_flush(peer_link());
    serial_pause(peer_link());
    EXPECT_EQ(clock_now_ms(), 0u);
    EXPECT_TRUE(serial_hung_up(peer_link()));

    peer_start();
    peer_hang_up(500);
    serial_pause(peer_link());
    EXPECT_EQ(clock_now_ms(), 500u);
}

TEST(SerialMarksTest, ErrorMarksAreDecodedAcrossReads) {
    struct Case {
        const char* what;
        Bytes first, second;
        Bytes want;
        uint8_t errors;
    } cases[] = {
        {"plain", {1, 2}, {3}, {1, 2, 3}, 0},
        {"doubled 0xFF", {0xFF, 0xFF}, {7}, {0xFF, 7}, 0},
        {"doubled 0xFF split", {5, 0xFF}, {0xFF, 6}, {5, 0xFF, 6}, 0},
        {"faulty character dropped", {1, 0xFF, 0x00, 0x41}, {2}, {1, 2}, LINE_FRAMING},
        {"mark split twice", {1, 0xFF}, {0x00}, {1}, 0},
        {"break", {0xFF, 0x00, 0x00}, {9}, {9}, LINE_BREAK},
    };
    for (const Case& c : cases) {
        uint8_t state = 0, errors = 0;
        uint8_t out[16];
        int n = serial_port_unmark(&state, c.first.data(), static_cast<int>(c.first.size()), out, &errors);
        n += serial_port_unmark(&state, c.second.data(), static_cast<int>(c.second.size()), out + n, &errors);
        EXPECT_EQ(Bytes(out, out + n), c.want) << c.what;
        EXPECT_EQ(errors, c.errors) << c.what;
    }
}

// The terminal line itself, over a pseudo-terminal pair.
struct PtyTest : ::testing::Test {
    int master = -1;
    char slave[256] = {};
    Link* link = nullptr;
    void SetUp() override {
        clock_set_virtual(false);
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        ASSERT_EQ(ptsname_r(master, slave, sizeof slave), 0);
    }
    void TearDown() override {
        link_close(link);
        if (master >= 0) close(master);
    }
};

TEST_F(PtyTest, OpenSetsTheLineAndCloseRestoresIt) {
    // Keep the slave open so its settings outlive our own close.
    int keep = open(slave, O_RDWR | O_NOCTTY);
    ASSERT_GE(keep, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(keep, &before), 0);
    link = link_open(slave);
    ASSERT_NE(link, nullptr);
    EXPECT_STREQ(link_device(*link), slave);
    termios during{};
    ASSERT_EQ(tcgetattr(keep, &during), 0);
    EXPECT_EQ(cfgetospeed(&during), B9600);
    EXPECT_EQ(during.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(during.c_iflag & (IXON | IXOFF), 0u);

    // Every byte value travels both ways; 0xFF is not taken for a mark.
    uint8_t all[256];
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(255 - i);
    ASSERT_EQ(write(master, all, sizeof all), 256);
    uint8_t got[256] = {};
    EXPECT_EQ(serial_receive(*link, got, sizeof got), RES_OK);
    EXPECT_EQ(std::memcmp(got, all, sizeof all), 0);
    EXPECT_EQ(serial_send(*link, all, sizeof all), RES_OK);
    uint8_t back[256] = {};
    size_t n = 0;
    while (n < sizeof back) {
        ssize_t k = read(master, back + n, sizeof back - n);
        ASSERT_GT(k, 0);
        n += static_cast<size_t>(k);
    }
    EXPECT_EQ(std::memcmp(back, all, sizeof all), 0);
    EXPECT_EQ(serial_cable_ok(*link), 0);   // no modem lines: the cable counts as present

    link_close(link);
    link = nullptr;
    termios after{};
    ASSERT_EQ(tcgetattr(keep, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    close(keep);
}

TEST_F(PtyTest, MissingDeviceOrNotATerminalIsUnavailable) {
    struct Case {
        const char* device;
        SerialFaultKind want;
    } cases[] = {
        {"/nonexistent/tty", SERIAL_FAULT_NO_DEVICE},
        {"/dev/null", SERIAL_FAULT_NOT_TTY},
        {"", SERIAL_FAULT_NO_DEVICE},
    };
    for (const Case& c : cases) {
        SerialFault fault{};
        EXPECT_EQ(link_open(c.device, &fault), nullptr) << c.device;
        EXPECT_EQ(fault.kind, c.want) << c.device;
    }
}

TEST_F(PtyTest, AFailedOpenLosesNothingAndTheLineIsOursAlone) {
    // Opened first: while the port is open no other open is let in (TIOCEXCL).
    int keep = open(slave, O_RDWR | O_NOCTTY);
    ASSERT_GE(keep, 0);
    link = link_open(slave);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link_open("/nonexistent/tty"), nullptr);
    SerialFault fault{};
    EXPECT_EQ(link_open(slave, &fault), nullptr);
    EXPECT_EQ(fault.kind, SERIAL_FAULT_IN_USE);
    const uint8_t hello[] = {0x85, 0x56, 0x00, 0x00};
    ASSERT_EQ(write(master, hello, sizeof hello), 4);
    uint8_t got[4] = {};
    EXPECT_EQ(serial_receive(*link, got, sizeof got), RES_OK);
    EXPECT_EQ(std::memcmp(got, hello, sizeof hello), 0);

    // Closing puts back the settings found before the open; the next open takes it raw again.
    link_close(link);
    termios now{};
    ASSERT_EQ(tcgetattr(keep, &now), 0);
    EXPECT_NE(now.c_lflag & ICANON, 0u);
    link = link_open(slave);
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(tcgetattr(keep, &now), 0);
    EXPECT_EQ(now.c_lflag & ICANON, 0u);
    close(keep);
}

TEST_F(PtyTest, AGoneCalculatorIsACableFault) {
    link = link_open(slave);
    ASSERT_NE(link, nullptr);
    close(master);
    master = -1;
    EXPECT_EQ(serial_waiting(*link), 0);
    EXPECT_EQ(serial_cable_ok(*link), -1);
    EXPECT_TRUE(serial_hung_up(*link));
}

}  // namespace
