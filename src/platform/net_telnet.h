// net_telnet.h: the client side of Telnet with the COM-PORT-OPTION, as a
// serial port server (ser2net and its kin) speaks it.
//
// Principles of operation: a NetTelnet is the state of one connection's
// Telnet stream, with no socket: bytes from the server go in through
// net_telnet_input, which gives back the data bytes among them and queues
// in a NetTelnetOut what must be answered; the caller sends that queue.
//
// Options are negotiated as RFC 1143 has it, so no request is answered
// twice and no loop can start: this side offers and accepts BINARY,
// SUPPRESS-GO-AHEAD and the COM-PORT-OPTION (44) for itself, accepts
// BINARY and SUPPRESS-GO-AHEAD of the server, and refuses everything else
// (ECHO too: the far end is a calculator, nothing should come back).
// net_telnet_start queues the offers; the server's DO COM-PORT-OPTION
// agrees, its DONT refuses (net_telnet_com_port).
//
// Once agreed, net_telnet_settings queues the line's settings: 9600 baud,
// 8 data bits, no parity, 1 stop bit, no flow control, DTR and RTS on,
// notifications of the line errors and of CTS and DSR. The server answers
// each with the value now in force; net_telnet_settings_state tells when
// all are in and whether they hold.
//
// In the data, 0xFF travels as IAC IAC both ways (net_telnet_escape). The
// server's notifications keep the modem lines (CTS and DSR, as the UART's
// modem status register gives them, and whether DSR has ever been
// reported high), its line errors since they were last taken, and
// whether it asked this side to stop sending (FLOWCONTROL-SUSPEND).
#pragma once
#include <cstddef>
#include <cstdint>

enum : uint8_t {
    TELNET_SE = 240,
    TELNET_SB = 250,
    TELNET_WILL = 251,
    TELNET_WONT = 252,
    TELNET_DO = 253,
    TELNET_DONT = 254,
    TELNET_IAC = 255,
};

enum : uint8_t {
    TELNET_OPT_BINARY = 0,
    TELNET_OPT_ECHO = 1,
    TELNET_OPT_SGA = 3,
    TELNET_OPT_COM_PORT = 44,
};

// COM-PORT-OPTION commands from the client; the server's answer to each
// carries the code plus COM_PORT_SERVER.
enum : uint8_t {
    COM_PORT_SET_BAUDRATE = 1,
    COM_PORT_SET_DATASIZE = 2,
    COM_PORT_SET_PARITY = 3,
    COM_PORT_SET_STOPSIZE = 4,
    COM_PORT_SET_CONTROL = 5,
    COM_PORT_NOTIFY_LINESTATE = 6,
    COM_PORT_NOTIFY_MODEMSTATE = 7,
    COM_PORT_FLOWCONTROL_SUSPEND = 8,
    COM_PORT_FLOWCONTROL_RESUME = 9,
    COM_PORT_SET_LINESTATE_MASK = 10,
    COM_PORT_SET_MODEMSTATE_MASK = 11,
    COM_PORT_SERVER = 100,
};

// SET-CONTROL values.
enum : uint8_t {
    COM_PORT_FLOW_NONE = 1,
    COM_PORT_BREAK_ON = 5,
    COM_PORT_BREAK_OFF = 6,
    COM_PORT_DTR_ON = 8,
    COM_PORT_RTS_ON = 11,
};

constexpr uint32_t COM_PORT_BAUD = 9600;
constexpr uint8_t COM_PORT_PARITY_NONE = 1;

// Bytes waiting to go to the server.
constexpr size_t NET_TELNET_OUT_MAX = 1024;
struct NetTelnetOut {
    uint8_t bytes[NET_TELNET_OUT_MAX];
    size_t len;
};

enum NetTelnetOption : uint8_t { TELNET_NO, TELNET_YES, TELNET_WANT_YES };

struct NetTelnet {
    uint8_t state;   // where the decoder is in the stream
    uint8_t verb;    // WILL, WONT, DO or DONT awaiting its option
    uint8_t sb[16];  // the subnegotiation being read (option first)
    size_t sb_len;
    bool sb_long;    // it did not fit: ignored
    uint8_t us[256], him[256];   // NetTelnetOption of each option, this side's and the server's
    bool com_port_refused;
    unsigned answered;   // bit (1 << code) of each SET-* the server answered
    uint32_t baud;
    uint8_t datasize, parity, stopsize, flow;
    uint8_t modem;       // the last NOTIFY-MODEMSTATE
    bool dsr_seen;       // DSR was reported high at least once
    bool suspended;      // FLOWCONTROL-SUSPEND without a RESUME since
    uint8_t line_errors; // error bits of NOTIFY-LINESTATE since last taken
};

// Starts a connection's state and queues the offers.
void net_telnet_start(NetTelnet* t, NetTelnetOut* out);

// Decodes n bytes from the server: the data among them goes to data (at
// most n bytes), answers are queued in out. Gives the number of data bytes.
size_t net_telnet_input(NetTelnet* t, const uint8_t* in, size_t n, uint8_t* data, NetTelnetOut* out);

enum NetTelnetComPort { TELNET_COM_PORT_PENDING, TELNET_COM_PORT_AGREED, TELNET_COM_PORT_REFUSED };
NetTelnetComPort net_telnet_com_port(const NetTelnet* t);

// Queues the line's settings (see above).
void net_telnet_settings(NetTelnetOut* out);
enum NetTelnetSettings { TELNET_SETTINGS_PENDING, TELNET_SETTINGS_HOLD, TELNET_SETTINGS_REFUSED };
NetTelnetSettings net_telnet_settings_state(const NetTelnet* t);

// Queues one COM-PORT-OPTION command with its value (escaped).
void net_telnet_com_port_command(NetTelnetOut* out, uint8_t code, const uint8_t* value, size_t n);

// A data byte as it goes on the wire (0xFF doubled): gives 1 or 2.
size_t net_telnet_escape(uint8_t byte, uint8_t out[2]);
