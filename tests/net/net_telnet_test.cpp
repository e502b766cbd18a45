// The Telnet client's codec, byte by byte: what the server's stream gives
// as data and what it makes this side answer, how the COM-PORT-OPTION is
// agreed or refused, how the line's settings go out and are checked, and
// what the server's notifications leave in the state. The bytes are
// written out by hand from the two RFCs (854/1143 and 2217).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net_telnet.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Command bytes as Telnet puts them on the wire. The compact case tables below spell sequences
// with them, so IAC, DO, COM is FF FD 2C.
constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr uint8_t BINARY = 0, ECHO_ = 1, SGA = 3, COM = 44;

// Byte strings are compared as text so that a failed expectation prints readable bytes, "FF FD 2C
// " for instance. The four chars of h hold two digits, the space and the terminator.
std::string hex(const Bytes& b) {
    std::string s;
    char h[4];
    for (uint8_t c : b) {
        std::snprintf(h, sizeof h, "%02X ", c);
        s += h;
    }
    return s;
}

// One client side of a connection with the buffer its answers go to. Both outlive a single feed,
// so a sequence cut between two calls is still understood, and answers from several calls collect
// in out until take() empties it.
struct Codec {
    NetTelnet t;
    NetTelnetOut out{};
    Bytes offers;
    Codec() {
        // t has no initialiser, so this must come before any other call on it. The offers are
        // taken out at once; otherwise every later take() would begin with those 12 bytes instead
        // of the answers under test.
        net_telnet_start(&t, &out);
        offers = take();
    }
    Bytes take() {
        Bytes b(out.bytes, out.bytes + out.len);
        out.len = 0;
        return b;
    }
    // Feeds the server's bytes in pieces of at most `piece` bytes; gives the data.
    Bytes feed(const Bytes& in, size_t piece = 1000) {
        Bytes data;
        for (size_t at = 0; at < in.size(); at += piece) {
            // The last piece may be shorter: 5 bytes with a piece of 2 go in as 2, 2 and 1.
            size_t n = std::min(piece, in.size() - at);
            // Room for n bytes is enough, since decoding only takes bytes out: a doubled IAC
            // shrinks to one and commands vanish. The returned count then cuts the buffer down to
            // the real data.
            Bytes got(n);
            got.resize(net_telnet_input(&t, in.data() + at, n, got.data(), &out));
            data.insert(data.end(), got.begin(), got.end());
        }
        return data;
    }
};

TEST(NetTelnet, TheOffersAskForBinaryAndTheComPortOption) {
    Codec c;
    EXPECT_EQ(hex(c.offers), hex({IAC, WILL, BINARY, IAC, DO, BINARY, IAC, DO, SGA, IAC, WILL, COM}));
    EXPECT_EQ(net_telnet_com_port(&c.t), TELNET_COM_PORT_PENDING);
}

// What needs an answer depends on the offers already sent. DO BINARY only confirms the offered
// WILL BINARY and gets none, but DO SGA asks for something not offered and gets WILL SGA. WILL
// ECHO is refused with DONT, and the DONT ECHO after it changes nothing, so it stays unanswered.
TEST(NetTelnet, NegotiationIsAnsweredOnceAndOnlyWhereNeeded) {
    struct Case {
        const char* what;
        Bytes from_server, answer;
        // The state after the whole sequence, not after the first reply: an agreed option falls
        // back to refused when the server withdraws it.
        NetTelnetComPort com;
    } cases[] = {
        // ser2net's opening: its DO and WILL answer the offers; ECHO is refused.
        {"ser2net's opening",
         {IAC, WILL, SGA, IAC, DO, SGA, IAC, WILL, ECHO_, IAC, DONT, ECHO_, IAC, DO, BINARY, IAC, WILL, BINARY, IAC, DO, COM},
         {IAC, WILL, SGA, IAC, DONT, ECHO_},
         TELNET_COM_PORT_AGREED},
        {"a repeated DO is no new request", {IAC, DO, COM, IAC, DO, COM, IAC, DO, BINARY}, {}, TELNET_COM_PORT_AGREED},
        {"the option refused", {IAC, DONT, COM}, {}, TELNET_COM_PORT_REFUSED},
        {"the option refused the wrong way round", {IAC, WONT, COM}, {}, TELNET_COM_PORT_REFUSED},
        {"unknown options are refused", {IAC, DO, 24, IAC, WILL, 31}, {IAC, WONT, 24, IAC, DONT, 31}, TELNET_COM_PORT_PENDING},
        {"a server turning BINARY off is told so once", {IAC, DO, BINARY, IAC, DONT, BINARY, IAC, DONT, BINARY},
         {IAC, WONT, BINARY}, TELNET_COM_PORT_PENDING},
        {"agreed, then withdrawn", {IAC, DO, COM, IAC, DONT, COM}, {IAC, WONT, COM}, TELNET_COM_PORT_REFUSED},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (size_t piece : {size_t{1000}, size_t{1}}) {   // whole, and split at every byte
            // A fresh codec for each split, because the negotiation state of the first pass would
            // change which requests still need an answer.
            Codec c;
            EXPECT_TRUE(c.feed(k.from_server, piece).empty());
            EXPECT_EQ(hex(c.take()), hex(k.answer));
            EXPECT_EQ(net_telnet_com_port(&c.t), k.com);
        }
    }
}

// Besides unescaping, these cases check that the decoder finds its way back to data after a
// subnegotiation that is cut off by another command or is too long. The byte behind it must come
// through, and nothing from inside it may.
TEST(NetTelnet, DataComesThroughWithItsEscapesAndCommandsTakenOut) {
    struct Case {
        const char* what;
        Bytes from_server, data;
    } cases[] = {
        {"plain bytes", {0x85, 0x56, 0x00, 0x00}, {0x85, 0x56, 0x00, 0x00}},
        {"a doubled IAC is one 0xFF", {0x01, IAC, IAC, 0x02, IAC, IAC, IAC, IAC}, {0x01, 0xFF, 0x02, 0xFF, 0xFF}},
        {"commands between data bytes", {0x41, IAC, 241 /* NOP */, 0x42, IAC, DO, SGA, 0x43}, {0x41, 0x42, 0x43}},
        {"a notification inside the data", {0x41, IAC, SB, COM, 107, 0x30, IAC, SE, 0x42}, {0x41, 0x42}},
        {"an unterminated subnegotiation is dropped", {0x41, IAC, SB, COM, 107, 0x30, IAC, 241, 0x42}, {0x41, 0x42}},
        {"an overlong subnegotiation is read past", {IAC, SB, COM, 100, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j',
                                                     'k', 'l', 'm', 'n', 'o', 'p', IAC, SE, 0x7E},
         {0x7E}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (size_t piece : {size_t{1000}, size_t{1}}) {
            Codec c;
            EXPECT_EQ(hex(c.feed(k.from_server, piece)), hex(k.data));
        }
    }
    // Two bytes are the most one data byte can become. 0xFE has the value of DONT but stays
    // single, as it is a command only behind an IAC.
    uint8_t wire[2];
    ASSERT_EQ(net_telnet_escape(0xFF, wire), 2u);
    EXPECT_EQ(hex({wire[0], wire[1]}), hex({IAC, IAC}));
    ASSERT_EQ(net_telnet_escape(0xFE, wire), 1u);
    EXPECT_EQ(wire[0], 0xFE);
}

TEST(NetTelnet, TheSettingsGoOutAndTheAnswersSayWhetherTheyHold) {
    NetTelnetOut out{};
    net_telnet_settings(&out);
    const Bytes expected = {
        IAC, SB, COM, 1, 0x00, 0x00, 0x25, 0x80, IAC, SE,   // 9600 baud
        IAC, SB, COM, 2, 8, IAC, SE,                        // 8 data bits
        IAC, SB, COM, 3, 1, IAC, SE,                        // no parity
        IAC, SB, COM, 4, 1, IAC, SE,                        // 1 stop bit
        IAC, SB, COM, 5, 1, IAC, SE,                        // no flow control
        IAC, SB, COM, 5, 8, IAC, SE,                        // DTR on
        IAC, SB, COM, 5, 11, IAC, SE,                       // RTS on
        IAC, SB, COM, 10, 0x1E, IAC, SE,                    // line errors
        IAC, SB, COM, 11, 0x33, IAC, SE,                    // CTS, DSR and their changes
    };
    // The whole buffer is compared, so the order counts too, and an extra command would fail the
    // test.
    EXPECT_EQ(hex(Bytes(out.bytes, out.bytes + out.len)), hex(expected));

    // The server answers a command under its code plus 100, so baud rate command 1 comes back as
    // 101. The value is not escaped here, so it must not contain 0xFF.
    auto answer = [](uint8_t code, Bytes value) {
        Bytes b = {IAC, SB, COM, static_cast<uint8_t>(code + 100)};
        b.insert(b.end(), value.begin(), value.end());
        b.insert(b.end(), {IAC, SE});
        return b;
    };
    // Flow control, DTR and RTS share command 5, and only the value tells their answers apart. An
    // 8 or 11 must therefore not pass for the flow control answer, which is why the case without a
    // 1 stays pending. The baud rate is big-endian: 0x2580 is 9600.
    const Bytes baud = answer(1, {0, 0, 0x25, 0x80}), size = answer(2, {8}), parity = answer(3, {1}),
                stop = answer(4, {1}), flow = answer(5, {1}), dtr = answer(5, {8}), rts = answer(5, {11});
    struct Case {
        const char* what;
        std::vector<Bytes> answers;
        // One differing value is enough for a refusal, while a missing answer only leaves the
        // settings pending.
        NetTelnetSettings state;
    } cases[] = {
        {"all answered as asked", {baud, size, parity, stop, dtr, rts, flow}, TELNET_SETTINGS_HOLD},
        {"DTR and RTS answered but not the flow control", {baud, size, parity, stop, dtr, rts}, TELNET_SETTINGS_PENDING},
        {"no baud rate yet", {size, parity, stop, flow}, TELNET_SETTINGS_PENDING},
        {"another baud rate", {answer(1, {0, 0, 0x12, 0xC0}), size, parity, stop, flow}, TELNET_SETTINGS_REFUSED},
        {"7 data bits", {baud, answer(2, {7}), parity, stop, flow}, TELNET_SETTINGS_REFUSED},
        {"even parity", {baud, size, answer(3, {3}), stop, flow}, TELNET_SETTINGS_REFUSED},
        {"2 stop bits", {baud, size, parity, answer(4, {2}), flow}, TELNET_SETTINGS_REFUSED},
        {"hardware flow control kept", {baud, size, parity, stop, answer(5, {3})}, TELNET_SETTINGS_REFUSED},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // This codec has neither sent the settings nor agreed the option: the state comes from the
        // answers alone, gathered over separate feeds.
        Codec c;
        for (const Bytes& a : k.answers) EXPECT_TRUE(c.feed(a).empty());
        EXPECT_EQ(net_telnet_settings_state(&c.t), k.state);
    }
}

// The fields keep their history differently. modem is the last state reported, dsr_seen stays set
// once bit 0x20 was high, line_errors gathers bits, and suspended follows the latest of 108 and
// 109.
TEST(NetTelnet, NotificationsKeepTheModemLinesLineErrorsAndFlowControl) {
    // No escaping is done here, so the case with the value 0xFF writes its doubled IAC by hand.
    auto notify = [](uint8_t code, uint8_t value) { return Bytes{IAC, SB, COM, code, value, IAC, SE}; };
    struct Case {
        const char* what;
        std::vector<Bytes> from_server;
        uint8_t modem;
        // dsr_seen tells a DSR that went low from one never reported high: 0x20 then 0x02 leaves
        // it true, while 0x00 alone leaves it false.
        bool dsr_seen, suspended;
        // Errors add up over notifications without the data ready bit 0x01: 0x08, then 0x03 of
        // which 0x02 counts, give 0x0A.
        uint8_t line_errors;
    } cases[] = {
        {"nothing reported", {}, 0x00, false, false, 0},
        {"modem state 0, as ser2net on a pseudo-terminal", {notify(107, 0x00)}, 0x00, false, false, 0},
        {"DSR high", {notify(107, 0x22)}, 0x22, true, false, 0},
        {"DSR high, then low", {notify(107, 0x20), notify(107, 0x02)}, 0x02, true, false, 0},
        {"CTS high", {notify(107, 0x11)}, 0x11, false, false, 0},
        {"framing and overrun errors, and data ready (not an error)", {notify(106, 0x08), notify(106, 0x03)}, 0, false,
         false, 0x0A},
        {"suspended", {notify(108, 0)}, 0, false, true, 0},
        {"suspended, then resumed", {notify(108, 0), notify(109, 0)}, 0, false, false, 0},
        {"a modem state of 0xFF, escaped", {{IAC, SB, COM, 107, IAC, IAC, IAC, SE}}, 0xFF, true, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Codec c;
        for (const Bytes& b : k.from_server) EXPECT_TRUE(c.feed(b, 1).empty());
        EXPECT_EQ(c.t.modem, k.modem);
        EXPECT_EQ(c.t.dsr_seen, k.dsr_seen);
        EXPECT_EQ(c.t.suspended, k.suspended);
        EXPECT_EQ(c.t.line_errors, k.line_errors);
        EXPECT_TRUE(c.take().empty()) << "notifications are not answered";
    }
}

// The length passed counts the bytes before escaping: four value bytes become six on the wire,
// while the IACs of the frame stay single. At the end IAC IAC IAC SE reads in pairs, first a value
// byte of 0xFF, then the end of the command.
TEST(NetTelnet, ACommandsValueIsEscaped) {
    NetTelnetOut out{};
    const uint8_t value[4] = {0x00, 0xFF, 0x01, 0xFF};
    net_telnet_com_port_command(&out, 1, value, 4);
    EXPECT_EQ(hex(Bytes(out.bytes, out.bytes + out.len)), hex({IAC, SB, COM, 1, 0x00, IAC, IAC, 0x01, IAC, IAC, IAC, SE}));
}

}  // namespace
