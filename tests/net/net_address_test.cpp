// Network device strings: what each form names, and what is wrong with a
// malformed one; and where the program takes them for devices rather than
// for file names (the device argument, the stored path of an option).
#include <gtest/gtest.h>

#include <string>

#include "app/options.h"
#include "platform/net_address.h"

namespace {

// Tables of device strings go first through the address parser, then through the option code that
// has to tell an address from a path. Two questions are kept apart: the kind of a string is asked
// of the string alone and holds even when the rest is malformed, while the parse also checks host
// and port and gives a reason on failure. Each row gets a fresh result object, so nothing carries
// over from one row to the next.
TEST(NetAddress, EachFormNamesItsKindHostAndPort) {
    struct Case {
        const char* device;
        NetKind kind;
        const char* host;
        unsigned port;
        // The host is kept without its brackets, and the text form puts them back: [::1] gives
        // host ::1 but text [::1]:65535, so the last colon still marks the port.
        const char* text;
    } cases[] = {
        {"tcp:127.0.0.1:7048", NET_RAW, "127.0.0.1", 7048, "127.0.0.1:7048"},
        {"tcp://lab-pi.local:7000", NET_RAW, "lab-pi.local", 7000, "lab-pi.local:7000"},
        {"rfc2217://127.0.0.1:7047", NET_RFC2217, "127.0.0.1", 7047, "127.0.0.1:7047"},
        {"rfc2217:calc_host:1", NET_RFC2217, "calc_host", 1, "calc_host:1"},
        {"TCP:[::1]:65535", NET_RAW, "::1", 65535, "[::1]:65535"},
        {"rfc2217://[fe80::1%eth0]:2217", NET_RFC2217, "fe80::1%eth0", 2217, "[fe80::1%eth0]:2217"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        NetAddress a;
        ASSERT_EQ(net_address_parse(c.device, &a), 0);
        EXPECT_EQ(net_address_kind(c.device), c.kind);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_STREQ(a.host, c.host);
        EXPECT_EQ(a.port, c.port);
        char text[300];
        EXPECT_STREQ(net_address_text(&a, text, sizeof text), c.text);
    }
}

TEST(NetAddress, AMalformedOneSaysWhatIsWrong) {
    struct Case {
        const char* device;
        // The reason depends on how far the string gets: tcp:[::1]7000 has no colon after the
        // bracket, so the port is missing, while tcp:host: has the colon but no digits, so the
        // port is bad.
        const char* why;
    } cases[] = {
        {"tcp:127.0.0.1", "no port number (HOST:PORT)"},
        {"tcp:host:", "the port is not a number from 1 to 65535"},
        {"tcp:host:0", "the port is not a number from 1 to 65535"},
        {"tcp:host:65536", "the port is not a number from 1 to 65535"},
        {"tcp:host:70x", "the port is not a number from 1 to 65535"},
        {"tcp::7000", "no host name"},
        {"rfc2217://::1:7000", "an IPv6 address goes in brackets ([::1]:PORT)"},
        {"tcp:[::1:7000", "no ']' after the IPv6 address"},
        {"tcp:[::1]7000", "no port number (HOST:PORT)"},
        {"tcp:[]:7000", "no host name"},
        {"tcp:host name:7000", "not a host name"},
        {"tcp:host/x:7000", "not a host name"},
        {"tcp:[::g]:7000", "not a host name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        NetAddress a;
        // Starts as null so that a parse that fails without giving a reason fails the comparison
        // below.
        const char* why = nullptr;
        EXPECT_EQ(net_address_parse(c.device, &a, &why), -1);
        EXPECT_STREQ(why, c.why);
        EXPECT_NE(net_address_kind(c.device), NET_NONE) << "a malformed address is still no file name";
    }
    // Paths are no network addresses at all.
    for (const char* path : {"/dev/ttyUSB0", "./tcp:x:1", "ttyS0", "telnet://host:23", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(net_address_kind(path), NET_NONE);
    }
}

TEST(NetAddress, TheCommandLineTakesOneAsTheDeviceAndKeepsItAsWritten) {
    struct Case {
        std::vector<const char*> args;
        const char* device;   // nullptr: none
    } cases[] = {
        {{"zevo47", "tcp:127.0.0.1:7048"}, "tcp:127.0.0.1:7048"},
        {{"zevo47", "c2", "rfc2217://lab:7047"}, "rfc2217://lab:7047"},
        {{"zevo47", "lj", "TCP:[::1]:7000", "ep"}, "TCP:[::1]:7000"},
        {{"zevo47", "ttyS0"}, nullptr},   // neither a path nor an address
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        Options o;
        // The argument vector has no null at its end, so the count is the only bound. The strings
        // are literals behind a const_cast and must not be written to.
        ASSERT_EQ(options_parse(static_cast<int>(c.args.size()), const_cast<char* const*>(c.args.data()), &o), 0) << o.error;
        // A bare ttyS0 still parses with success; it just leaves the device empty, and there is no
        // path to store.
        if (!c.device) {
            EXPECT_EQ(o.device, "");
            continue;
        }
        EXPECT_EQ(o.device, c.device);
        char stored[300];
        ASSERT_EQ(options_store_path(stored, sizeof stored, o.device, "/home/me"), 0);
        EXPECT_STREQ(stored, c.device) << "an address is not joined to the start directory";
    }
    char stored[300];
    // The leading ./ makes it a path, so it is joined to the start directory, with the ./ left in
    // place.
    ASSERT_EQ(options_store_path(stored, sizeof stored, "./tcp:x:1", "/home/me"), 0);
    EXPECT_STREQ(stored, "/home/me/./tcp:x:1");
}

}  // namespace
