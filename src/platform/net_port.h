// net_port.h: a serial port on another machine, reached over TCP, as the
// link driver's serial line.
//
// Principles of operation: a serial port server (ser2net, or socat for a
// quick share) makes a calculator's line on its machine a TCP port; the
// far line runs at 9600 baud. net_port_open puts that connection behind the
// SerialPort interface, so the link driver above keeps its ring, its tick
// limits, its pauses and its pacing by line time as on a local line and
// does not know which one it has:
//
// - tcp:HOST:PORT is a raw byte stream. It has no modem lines and no break:
//   the cable check passes (DSR on, CTS off, as a pseudo-terminal has them)
//   and a BREAK is not sent.
// - rfc2217:HOST:PORT is Telnet with the COM-PORT-OPTION
//   (platform/net_telnet.h): the line is set to 9600 8N1 without flow
//   control at open, a BREAK goes through the server, 0xFF is escaped both
//   ways, and the server's notifications give CTS, DSR and line errors.
//   DSR is trusted only once the server has reported it high: a server
//   whose line has no modem lines (a pseudo-terminal, a three-wire cable)
//   reports 0 from the start, and that must not read as a missing cable;
//   once DSR has been high, its fall reads as the cable pulled out. CTS
//   holds sending as on a local line, and so does the server's
//   FLOWCONTROL-SUSPEND until its RESUME.
//
// Opening resolves the host, connects within NET_CONNECT_MS (each address
// of the name in turn), turns Nagle's delay off (every byte leaves at once:
// the packets' acknowledgements must not wait on the network) and keeps
// the connection alive with probes, so a server gone silent is noticed
// during an endless wait. A Telnet port then negotiates within
// NET_NEGOTIATE_MS; a raw port is open at once.
//
// A server that serves another client already closes a new connection at
// once (ser2net writes "Port already in use" first). Opening does not wait
// for that: a connection that ends within NET_SETTLE_MS of its making,
// before the link put a byte on it, ends as turned away
// (SERIAL_FAULT_NET_IN_USE) at whichever operation sees it first; any
// other end is a connection dropped. During a Telnet negotiation a close
// is always that. The port's settle operation waits out those first
// NET_SETTLE_MS (ending at once when the server closes) for an owner that
// must know before it goes on, such as a dialog's port check. Every wait
// blocks in poll() through platform/wait.h and ends on the user abort
// (Escape; Ctrl-C on the command line) as the link's waits do: the opening
// and the settling arm it for themselves when the owner has not
// (SERIAL_FAULT_NET_STOPPED).
//
// Once open, the socket is non-blocking. A connection closed or lost under
// the link reads as a hang-up (read or write gives -1) with its reason for
// why_gone; the driver then closes the port and the next open connects again.
//
// Network ports take no lock: the server refuses a second client itself.
#pragma once
#include "platform/serial_port.h"

constexpr int NET_CONNECT_MS = 5000;
constexpr int NET_SETTLE_MS = 200;
constexpr int NET_NEGOTIATE_MS = 5000;

// Opens the network port that device names (see platform/net_address.h):
// the port, or nullptr with *fault saying why.
SerialPort* net_port_open(const char* device, SerialFault* fault);

// True when port is a network port opened on the address that device names.
bool net_port_is_device(const SerialPort* port, const char* device);
