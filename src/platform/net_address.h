// net_address.h: the device strings that name a serial port on another
// machine.
//
// Principles of operation: wherever a serial device is named (the device
// argument, --comN=, --port, the settings file, System Setup), a string of
// one of these forms names a port shared over the network instead of a
// device of this machine:
//
//   tcp:HOST:PORT  or  tcp://HOST:PORT          a raw TCP byte stream
//   rfc2217:HOST:PORT  or  rfc2217://HOST:PORT  Telnet with the COM-PORT-OPTION
//
// HOST is a name or an address; an IPv6 address goes in brackets
// (tcp:[::1]:7000). PORT is a decimal number from 1 to 65535. The scheme's
// case is ignored. Such a string is never a file name relative to the
// start directory: "./tcp:x" names the file.
#pragma once
#include <cstddef>

enum NetKind {
    NET_NONE,      // not a network device string
    NET_RAW,       // tcp:
    NET_RFC2217,   // rfc2217:
};

constexpr size_t NET_HOST_MAX = 256;

struct NetAddress {
    NetKind kind;
    char host[NET_HOST_MAX];   // without the brackets of an IPv6 address
    unsigned port;             // 1..65535
};

// The kind of device string device is (NET_NONE for a path), by its scheme
// alone, whether or not the rest is well formed.
NetKind net_address_kind(const char* device);

// Reads a network device string into out: 0, or -1 when it is not one or
// is malformed, with *why (when given) saying what is wrong.
int net_address_parse(const char* device, NetAddress* out, const char** why = nullptr);

// "HOST:PORT" (an IPv6 address in brackets) into out; gives out.
const char* net_address_text(const NetAddress* a, char* out, size_t size);
