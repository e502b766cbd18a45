// net_address.cpp: reading network device strings (see net_address.h).
#include "platform/net_address.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

// Splits a device string into scheme, host and port by its text alone: no name is looked up and no
// connection is made. The scheme table serves both the quick kind test and the full parse, which
// skips the matched prefix, cuts the rest at the port's colon and checks host and port before
// storing the host. The kind is stored last, so a refused string leaves NET_NONE in the result.
// The text function goes the other way and puts the brackets back.
struct NetScheme {
    const char* prefix;
    NetKind kind;
};

static const NetScheme g_schemes[] = {{"tcp:", NET_RAW}, {"rfc2217:", NET_RFC2217}};

// Gives the length of the scheme device starts with (0 for none) and its kind.
static size_t net_address_scheme(const char* device, NetKind* kind) {
    if (!device) return 0;
    for (const NetScheme& s : g_schemes) {
        size_t n = std::strlen(s.prefix);
        if (strncasecmp(device, s.prefix, n) == 0) {
            *kind = s.kind;
            return n;
        }
    }
    return 0;
}

NetKind net_address_kind(const char* device) {
    NetKind kind = NET_NONE;
    return net_address_scheme(device, &kind) ? kind : NET_NONE;
}

// A host name's characters (letters, digits, '.', '-', '_'), or in brackets
// an IPv6 address's (hex digits, ':', '.', and a zone after '%').
static bool net_address_host_ok(const char* host, size_t n, bool bracketed) {
    if (n == 0) return false;
    bool zone = false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(host[i]);
        // The first '%' in brackets switches to the zone's looser rules: in fe80::1%eth0 the
        // letters t and h pass only because they come after it. A second '%' is refused.
        if (bracketed && !zone && c == '%') {
            zone = true;
            continue;
        }
        bool ok = bracketed && !zone ? (std::isxdigit(c) || c == ':' || c == '.')
                                     : (std::isalnum(c) || c == '.' || c == '-' || c == '_');
        if (!ok) return false;
    }
    return true;
}

// Reads the decimal port number 1..65535 that fills text: 0, or -1.
static int net_address_port(const char* text, unsigned* port) {
    if (!*text) return -1;
    unsigned long value = 0;
    for (const char* p = text; *p; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) return -1;
        value = value * 10 + static_cast<unsigned>(*p - '0');
        // Tested after each digit, so value never exceeds 655359 and a long run of digits cannot
        // overflow it. Leading zeros pass: 0080 gives 80.
        if (value > 65535) return -1;
    }
    if (value == 0) return -1;
    *port = static_cast<unsigned>(value);
    return 0;
}

static int net_address_refuse(const char** why, const char* text) {
    if (why) *why = text;
    return -1;
}

int net_address_parse(const char* device, NetAddress* out, const char** why) {
    *out = NetAddress{};
    NetKind kind = NET_NONE;
    size_t skip = net_address_scheme(device, &kind);
    if (!skip) return net_address_refuse(why, "not a network address");
    const char* rest = device + skip;
    if (rest[0] == '/' && rest[1] == '/') rest += 2;
    const char* host = rest;
    size_t host_len;
    const char* colon;
    bool bracketed = rest[0] == '[';
    if (bracketed) {
        const char* close = std::strchr(rest, ']');
        if (!close) return net_address_refuse(why, "no ']' after the IPv6 address");
        host = rest + 1;
        host_len = static_cast<size_t>(close - host);
        colon = close + 1;
        if (*colon != ':') return net_address_refuse(why, "no port number (HOST:PORT)");
    } else {
        // Splitting at the last colon turns ::1:7000 into host ::1 and port 7000; the colon left
        // in the host then brings the advice about brackets.
        colon = std::strrchr(rest, ':');
        if (!colon) return net_address_refuse(why, "no port number (HOST:PORT)");
        host_len = static_cast<size_t>(colon - rest);
        if (std::memchr(rest, ':', host_len)) return net_address_refuse(why, "an IPv6 address goes in brackets ([::1]:PORT)");
    }
    if (host_len == 0) return net_address_refuse(why, "no host name");
    // At most 255 characters, which leaves room for the NUL stored below.
    if (host_len >= NET_HOST_MAX || !net_address_host_ok(host, host_len, bracketed))
        return net_address_refuse(why, "not a host name");
    if (net_address_port(colon + 1, &out->port) < 0) return net_address_refuse(why, "the port is not a number from 1 to 65535");
    std::memcpy(out->host, host, host_len);
    out->host[host_len] = '\0';
    out->kind = kind;
    return 0;
}

const char* net_address_text(const NetAddress* a, char* out, size_t size) {
    // The parser lets a colon into the host only from brackets, so a colon is enough to tell that
    // they must be restored.
    bool v6 = std::strchr(a->host, ':') != nullptr;
    std::snprintf(out, size, v6 ? "[%s]:%u" : "%s:%u", a->host, a->port);
    return out;
}
