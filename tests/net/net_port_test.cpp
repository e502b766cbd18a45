// A network port under the link driver, against a server written into the
// test (a thread on 127.0.0.1) that does what ser2net on a pseudo-terminal
// cannot show: report DSR high and low, take a BREAK, refuse the settings,
// close in the middle of the opening, close a new connection at once or
// only later, let a connection wait unanswered. The opening's reasons, a
// server that turns the link away, the cable check's rule, the bytes both
// ways with 0xFF escaped, and a drop that reads as a hang-up with its reason.
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/result.h"
#include "core/link_line.h"
#include "core/serial.h"
#include "platform/net_port.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/serial_port.h"
#include "platform/wait.h"
#include "support/ser2net_process.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t IAC = 255, DONT = 254, DO = 253, SB = 250, SE = 240, COM = 44;
constexpr int SERVER_LIMIT_MS = 10000;

// One end of a connection as the test's server sees it.
struct Peer {
    int fd;
    Bytes got;   // everything the client sent so far
    // Reads until the client's bytes hold `want` (true) or the limit passes.
    bool until(const Bytes& want) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(SERVER_LIMIT_MS);
        while (std::search(got.begin(), got.end(), want.begin(), want.end()) == got.end()) {
            int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            pollfd p{fd, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) <= 0) return false;
            uint8_t buf[512];
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) return false;
            got.insert(got.end(), buf, buf + n);
        }
        return true;
    }
    void send(const Bytes& b) const { ASSERT_EQ(write(fd, b.data(), b.size()), static_cast<ssize_t>(b.size())); }
    bool contains(const Bytes& b) const { return std::search(got.begin(), got.end(), b.begin(), b.end()) != got.end(); }
};

Bytes answer(uint8_t code, const Bytes& value) {
    Bytes b = {IAC, SB, COM, static_cast<uint8_t>(code + 100)};
    b.insert(b.end(), value.begin(), value.end());
    b.insert(b.end(), {IAC, SE});
    return b;
}
Bytes modem_state(uint8_t bits) { return answer(7, {bits}); }

// The last command of the client's settings: the modem state mask.
const Bytes SETTINGS_END = {IAC, SB, COM, 11, 0x33, IAC, SE};
const Bytes ANSWERS_9600_8N1 = [] {
    Bytes b;
    for (const Bytes& a : {answer(1, {0, 0, 0x25, 0x80}), answer(2, {8}), answer(3, {1}), answer(4, {1}), answer(5, {1})})
        b.insert(b.end(), a.begin(), a.end());
    return b;
}();

// What a willing serial port server does at the opening: takes the option and the settings.
void agree(Peer& p) {
    p.send({IAC, DO, COM});
    ASSERT_TRUE(p.until(SETTINGS_END));
    p.send(ANSWERS_9600_8N1);
}

// A server on 127.0.0.1 that serves one connection with a script, in a thread.
struct Server {
    int listener = -1, port = 0;
    std::thread thread;
    explicit Server(std::function<void(Peer&)> script, int backlog = 1) {
        listener = tcp_listen_local(backlog, &port);
        EXPECT_GE(listener, 0);
        if (!script) return;   // nobody accepts
        thread = std::thread([this, script] {
            pollfd p{listener, POLLIN, 0};
            if (poll(&p, 1, SERVER_LIMIT_MS) <= 0) return;
            Peer peer{accept(listener, nullptr, nullptr), {}};
            if (peer.fd < 0) return;
            script(peer);
            close(peer.fd);
        });
    }
    // Waits for the script to end.
    void join() {
        if (thread.joinable()) thread.join();
    }
    ~Server() {
        join();
        close(listener);
    }
    std::string device(const char* scheme) const { return std::string(scheme) + "127.0.0.1:" + std::to_string(port); }
};

struct NetPort : ::testing::Test {
    Link* link = nullptr;
    void TearDown() override { end(); }
    // Opens device as the link's line; false with the reason.
    ::testing::AssertionResult open(const std::string& device) {
        end();
        SerialFault f{};
        link = link_open(device.c_str(), &f);
        if (!link) {
            char why[300];
            return ::testing::AssertionFailure() << device << ": " << serial_fault_text(&f, false, why, sizeof why);
        }
        return ::testing::AssertionSuccess();
    }
    void end() {
        link_close(link);
        link = nullptr;
    }
};

TEST_F(NetPort, TheCableCheckTrustsDsrOnlyOnceTheServerHasReportedIt) {
    struct Case {
        const char* what;
        std::vector<uint8_t> states;   // NOTIFY-MODEMSTATE values, in order
        bool cable;
    } cases[] = {
        {"nothing reported", {}, true},
        {"state 0 from the start: a line without modem lines", {0x00}, true},
        {"DSR high", {0x22}, true},
        {"DSR high, then low: the cable pulled out", {0x22, 0x02}, false},
        {"DSR back again", {0x22, 0x02, 0x22}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Server server([&](Peer& p) {
            agree(p);
            for (uint8_t s : c.states) p.send(modem_state(s));
            p.send({0x55});   // behind the notifications: read once they are
            p.until({0x66});
        });
        ASSERT_TRUE(open(server.device("rfc2217://")));
        uint8_t byte = 0;
        ASSERT_EQ(serial_get_byte(*link, &byte), RES_OK);
        EXPECT_EQ(byte, 0x55);
        EXPECT_EQ(serial_cable_ok(*link) == 0, c.cable);
        EXPECT_EQ(serial_put_byte(*link, 0x66), RES_OK);
        end();
    }
}

TEST_F(NetPort, BytesGoBothWaysWith0xFFEscapedAndABreakGoesThroughTheServer) {
    const Bytes on = {IAC, SB, COM, 5, 5, IAC, SE}, off = {IAC, SB, COM, 5, 6, IAC, SE};
    Bytes from_client;
    Server server([&](Peer& p) {
        agree(p);
        p.send({0x01, IAC, IAC, 0x02});
        p.until(off);
        from_client = p.got;
    });
    ASSERT_TRUE(open(server.device("rfc2217://")));
    uint8_t got[3];
    ASSERT_EQ(serial_receive(*link, got, 3), RES_OK);
    EXPECT_EQ(Bytes(got, got + 3), (Bytes{0x01, 0xFF, 0x02}));
    const uint8_t out[] = {0x03, 0xFE, 0xFF, 0x04};
    ASSERT_EQ(serial_send(*link, out, sizeof out), RES_OK);
    serial_break(*link);
    server.join();
    EXPECT_TRUE((Peer{-1, from_client}.contains({0x03, 0xFE, IAC, IAC, 0x04})));
    auto at_on = std::search(from_client.begin(), from_client.end(), on.begin(), on.end());
    auto at_off = std::search(from_client.begin(), from_client.end(), off.begin(), off.end());
    EXPECT_TRUE(at_on != from_client.end() && at_off != from_client.end() && at_on < at_off);
}

TEST_F(NetPort, ARawPortPassesEveryByteAsItIsAndHasNoBreak) {
    Bytes from_client;
    Server server([&](Peer& p) {
        p.send({0x01, 0xFF, 0xFF, 0x02});
        p.until({0x03, 0xFF, 0x04, 0x05});
        from_client = p.got;
    });
    ASSERT_TRUE(open(server.device("tcp:")));
    EXPECT_EQ(serial_cable_ok(*link), 0);
    uint8_t got[4];
    ASSERT_EQ(serial_receive(*link, got, 4), RES_OK);
    EXPECT_EQ(Bytes(got, got + 4), (Bytes{0x01, 0xFF, 0xFF, 0x02}));
    const uint8_t out[] = {0x03, 0xFF, 0x04};
    ASSERT_EQ(serial_send(*link, out, sizeof out), RES_OK);
    serial_break(*link);
    ASSERT_EQ(serial_put_byte(*link, 0x05), RES_OK);
    server.join();
    EXPECT_EQ(from_client, (Bytes{0x03, 0xFF, 0x04, 0x05}));
}

TEST_F(NetPort, AnOpeningThatFailsSaysWhy) {
    struct Case {
        const char* what;
        const char* scheme;
        std::function<void(Peer&)> script;
        SerialFaultKind kind;
    } cases[] = {
        {"the option refused", "rfc2217://", [](Peer& p) { p.send({IAC, DONT, COM}); p.until({0x00}); },
         SERIAL_FAULT_NET_NO_COM_PORT},
        {"other settings in force", "rfc2217://",
         [](Peer& p) {
             p.send({IAC, DO, COM});
             p.until(SETTINGS_END);
             Bytes a = ANSWERS_9600_8N1;
             a[6] = 0x12, a[7] = 0xC0;   // 4800 baud
             p.send(a);
             p.until({0x00});
         },
         SERIAL_FAULT_SETTINGS},
        {"closed in the middle of the opening", "rfc2217://", [](Peer& p) { p.until({IAC, 251, COM}); },
         SERIAL_FAULT_NET_IN_USE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Server server(c.script);
        SerialFault f{};
        EXPECT_EQ(serial_port_open(server.device(c.scheme).c_str(), &f), nullptr);
        EXPECT_EQ(f.kind, c.kind);
    }
    struct Refused {
        std::string device;
        SerialFaultKind kind;
    } refused[] = {
        {"rfc2217://127.0.0.1:" + std::to_string(tcp_port_unused()), SERIAL_FAULT_NET_REFUSED},
        {"tcp:nonexistent.invalid:7000", SERIAL_FAULT_NET_UNKNOWN_HOST},
        {"tcp:127.0.0.1:0", SERIAL_FAULT_NET_ADDRESS},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.device);
        SerialFault f{};
        EXPECT_EQ(serial_port_open(r.device.c_str(), &f), nullptr);
        EXPECT_EQ(f.kind, r.kind);
    }
}

// A raw port opens at once; a server that serves another client closes
// the new connection at once, and the first operation to see it ends the
// line as turned away, the close kept apart from a drop: after the link
// has put a byte on the line, or once the first moments are over, a close
// is a connection dropped. Settling waits those moments out for an owner
// that must know, and keeps what came in them.
TEST_F(NetPort, AServerThatClosesANewConnectionAtOnceTurnsTheLinkAway) {
    const Bytes busy = {'P', 'o', 'r', 't', ' ', 'i', 'n', ' ', 'u', 's', 'e', '\r', '\n'};
    struct Case {
        const char* what;
        Bytes said;   // before the server closes at once
        bool settle;  // the owner settles the line first
    } cases[] = {
        {"closed at once, seen by a flush", {}, false},
        {"closed at once with a word, seen by a flush", busy, false},
        {"closed at once with a word, seen by settling", busy, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Server server([&](Peer& p) {
            if (!c.said.empty()) p.send(c.said);
        });
        ASSERT_TRUE(open(server.device("tcp:")));
        server.join();   // it has closed before the link looks
        if (c.settle) serial_settle(*link);
        else serial_flush(*link);
        EXPECT_FALSE(serial_is_open(*link));
        EXPECT_TRUE(serial_hung_up(*link));
        EXPECT_EQ(serial_gone(*link).kind, SERIAL_FAULT_NET_IN_USE);
        end();
    }

    // Trying a device as the link would open it tells the same.
    Server busy_server([&](Peer& p) { p.send(busy); });
    EXPECT_EQ(serial_fault_of_path(busy_server.device("tcp:").c_str()).kind, SERIAL_FAULT_NET_IN_USE);
    Server taking([&](Peer& p) { p.until({0x00}); });
    EXPECT_EQ(serial_fault_of_path(taking.device("tcp:").c_str()).kind, SERIAL_FAULT_NONE);

    // A server that takes the link: settling keeps what the far line sent.
    Server good([&](Peer& p) {
        p.send({0x41, 0x42});
        p.until({0x43});
    });
    ASSERT_TRUE(open(good.device("tcp:")));
    serial_settle(*link);
    ASSERT_TRUE(serial_is_open(*link));
    uint8_t got[2];
    ASSERT_EQ(serial_receive(*link, got, 2), RES_OK);
    EXPECT_EQ(Bytes(got, got + 2), (Bytes{0x41, 0x42}));
    EXPECT_EQ(serial_put_byte(*link, 0x43), RES_OK);
    end();

    // Closed later: the link has used the line, or the first moments are over.
    for (bool wrote : {true, false}) {
        SCOPED_TRACE(wrote ? "closed after the link put a byte on it" : "closed once the first moments were over");
        std::promise<void> close_now;
        Server server([&](Peer& p) {
            if (wrote) p.until({0x44});
            else close_now.get_future().wait();
        });
        ASSERT_TRUE(open(server.device("tcp:")));
        if (wrote) {
            ASSERT_EQ(serial_put_byte(*link, 0x44), RES_OK);
        } else {
            wait_until(nullptr, clock_now_ms() + NET_SETTLE_MS + 1, 0);
            close_now.set_value();
        }
        EXPECT_EQ(serial_wait_data(*link), RES_RECEIVE_FAIL);
        EXPECT_TRUE(serial_hung_up(*link));
        EXPECT_EQ(serial_gone(*link).kind, SERIAL_FAULT_NET_DROPPED);
        end();
    }
}

TEST(NetPortFault, TheBoxLineKeepsALanAddressWholeBesideEachReason) {
    // The unavailable-port box has 36 columns for "DEVICE: reason".
    struct Case {
        SerialFaultKind kind;
        int err;
        const char* line;
    } cases[] = {
        {SERIAL_FAULT_NET_ADDRESS, 0, "tcp:192.168.1.20:7048: bad address"},
        {SERIAL_FAULT_NET_UNKNOWN_HOST, 0, "tcp:192.168.1.20:7048: unknown host"},
        {SERIAL_FAULT_NET_LOOKUP, EAI_AGAIN, "tcp:192.168.1.20:7048: lookup failed"},
        {SERIAL_FAULT_NET_REFUSED, ECONNREFUSED, "tcp:192.168.1.20:7048: refused"},
        {SERIAL_FAULT_NET_NO_ROUTE, EHOSTUNREACH, "tcp:192.168.1.20:7048: no route"},
        {SERIAL_FAULT_NET_TIMEOUT, ETIMEDOUT, "tcp:192.168.1.20:7048: timed out"},
        {SERIAL_FAULT_NET_NO_COM_PORT, 0, "tcp:192.168.1.20:7048: no RFC 2217"},
        {SERIAL_FAULT_NET_IN_USE, 0, "tcp:192.168.1.20:7048: in use"},
        {SERIAL_FAULT_NET_UNSUPPORTED, 0, "tcp:192.168.1.20:7048: not built in"},
        {SERIAL_FAULT_NET_STOPPED, 0, "tcp:192.168.1.20:7048: stopped"},
    };
    for (const Case& c : cases) {
        SerialFault f{};
        serial_fault_set(&f, c.kind, c.err);
        char line[80];
        EXPECT_STREQ(serial_fault_line("tcp:192.168.1.20:7048", &f, 36, line, sizeof line), c.line);
    }
    SerialFault f{};
    serial_fault_set(&f, SERIAL_FAULT_NET_NO_ROUTE, EHOSTUNREACH);
    char full[200];
    EXPECT_STREQ(serial_fault_text(&f, false, full, sizeof full), "no route to the host (no route to host)");
}

TEST_F(NetPort, AConnectionNobodyAnswersTimesOutInAFewSeconds) {
    // A full backlog: the system takes one connection and lets the next wait.
    Server server(nullptr, 0);
    int filler = tcp_connect_local(server.port);
    ASSERT_GE(filler, 0);
    SerialFault f{};
    EXPECT_EQ(serial_port_open(server.device("tcp:").c_str(), &f), nullptr);
    EXPECT_EQ(f.kind, SERIAL_FAULT_NET_TIMEOUT);
    close(filler);
}

TEST_F(NetPort, EscapeEndsAConnectionThatWaitsForAnAnswer) {
    // Whether or not the owner had armed the abort, the opening's wait ends
    // on it, and the arming is left as the owner had it.
    for (bool owner_armed : {false, true}) {
        SCOPED_TRACE(owner_armed ? "armed by the owner" : "armed by the opening");
        Server server(nullptr, 0);
        int filler = tcp_connect_local(server.port);
        ASSERT_GE(filler, 0);
        if (owner_armed) kbd_abort_arm();
        kbd_script_push(KEY_ESC);
        SerialFault f{};
        EXPECT_EQ(serial_port_open(server.device("tcp:").c_str(), &f), nullptr);
        EXPECT_EQ(f.kind, SERIAL_FAULT_NET_STOPPED);
        EXPECT_EQ(g_abort_armed != 0, owner_armed);
        kbd_abort_disarm();
        kbd_script_reset();
        close(filler);
    }
}

TEST_F(NetPort, AConnectionThatDropsIsAHangUpWithItsReasonAndThePortIsClosed) {
    for (const char* scheme : {"tcp:", "rfc2217://"}) {
        SCOPED_TRACE(scheme);
        bool telnet = scheme[0] == 'r';
        Server server([&](Peer& p) {
            if (telnet) agree(p);
            p.send({0x42});
            p.until({0x43});   // then the server goes away
        });
        ASSERT_TRUE(open(server.device(scheme)));
        uint8_t byte = 0;
        ASSERT_EQ(serial_get_byte(*link, &byte), RES_OK);
        EXPECT_EQ(byte, 0x42);
        ASSERT_EQ(serial_put_byte(*link, 0x43), RES_OK);
        EXPECT_EQ(serial_get_byte(*link, &byte), RES_RECEIVE_FAIL);
        EXPECT_TRUE(serial_hung_up(*link));
        EXPECT_FALSE(serial_is_open(*link));
        EXPECT_EQ(serial_gone(*link).kind, SERIAL_FAULT_NET_DROPPED);
        char why[200];
        EXPECT_STREQ(serial_fault_text(&serial_gone(*link), false, why, sizeof why), "the server closed the connection");
        end();
    }
}

}  // namespace
