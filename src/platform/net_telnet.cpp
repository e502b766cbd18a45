// net_telnet.cpp: Telnet and the COM-PORT-OPTION, client side (see net_telnet.h).
#include "platform/net_telnet.h"

#include <cstring>

enum : uint8_t { TN_DATA, TN_IAC, TN_VERB, TN_SB, TN_SB_IAC };

// The answer bits that net_telnet_settings_state waits for.
static constexpr unsigned TN_SETTINGS_ANSWERS = (1u << COM_PORT_SET_BAUDRATE) | (1u << COM_PORT_SET_DATASIZE) |
                                                (1u << COM_PORT_SET_PARITY) | (1u << COM_PORT_SET_STOPSIZE) |
                                                (1u << COM_PORT_SET_CONTROL);

// Error bits of NOTIFY-LINESTATE: overrun, parity, framing, break (as the UART has them).
static constexpr uint8_t TN_LINE_ERRORS = 0x1E;
// NOTIFY-MODEMSTATE's DSR bit, and the mask asked for: CTS, DSR and their changes.
static constexpr uint8_t TN_MODEM_DSR = 0x20;
static constexpr uint8_t TN_MODEM_MASK = 0x33;

// Queues n bytes; a server that floods requests gets no answer once the queue is full.
static void net_telnet_queue(NetTelnetOut* out, const uint8_t* bytes, size_t n) {
    if (out->len + n > NET_TELNET_OUT_MAX) return;
    std::memcpy(out->bytes + out->len, bytes, n);
    out->len += n;
}

static void net_telnet_verb(NetTelnetOut* out, uint8_t verb, uint8_t option) {
    const uint8_t bytes[3] = {TELNET_IAC, verb, option};
    net_telnet_queue(out, bytes, 3);
}

size_t net_telnet_escape(uint8_t byte, uint8_t out[2]) {
    out[0] = byte;
    if (byte != TELNET_IAC) return 1;
    out[1] = TELNET_IAC;
    return 2;
}

void net_telnet_com_port_command(NetTelnetOut* out, uint8_t code, const uint8_t* value, size_t n) {
    uint8_t bytes[4 + 2 * 8 + 2];
    size_t len = 0;
    bytes[len++] = TELNET_IAC;
    bytes[len++] = TELNET_SB;
    bytes[len++] = TELNET_OPT_COM_PORT;
    bytes[len++] = code;
    for (size_t i = 0; i < n && i < 8; ++i) len += net_telnet_escape(value[i], bytes + len);
    bytes[len++] = TELNET_IAC;
    bytes[len++] = TELNET_SE;
    net_telnet_queue(out, bytes, len);
}

void net_telnet_start(NetTelnet* t, NetTelnetOut* out) {
    *t = NetTelnet{};
    t->us[TELNET_OPT_BINARY] = TELNET_WANT_YES;
    t->him[TELNET_OPT_BINARY] = TELNET_WANT_YES;
    t->him[TELNET_OPT_SGA] = TELNET_WANT_YES;
    t->us[TELNET_OPT_COM_PORT] = TELNET_WANT_YES;
    net_telnet_verb(out, TELNET_WILL, TELNET_OPT_BINARY);
    net_telnet_verb(out, TELNET_DO, TELNET_OPT_BINARY);
    net_telnet_verb(out, TELNET_DO, TELNET_OPT_SGA);
    net_telnet_verb(out, TELNET_WILL, TELNET_OPT_COM_PORT);
}

// The options this side takes on for itself, and those it lets the server take on.
static bool net_telnet_accept_us(uint8_t option) {
    return option == TELNET_OPT_BINARY || option == TELNET_OPT_SGA || option == TELNET_OPT_COM_PORT;
}
static bool net_telnet_accept_him(uint8_t option) { return option == TELNET_OPT_BINARY || option == TELNET_OPT_SGA; }

// One WILL, WONT, DO or DONT from the server, as RFC 1143 answers it.
static void net_telnet_negotiate(NetTelnet* t, uint8_t verb, uint8_t option, NetTelnetOut* out) {
    bool for_us = verb == TELNET_DO || verb == TELNET_DONT;
    bool enable = verb == TELNET_DO || verb == TELNET_WILL;
    uint8_t& state = for_us ? t->us[option] : t->him[option];
    uint8_t yes = for_us ? TELNET_WILL : TELNET_DO;
    uint8_t no = for_us ? TELNET_WONT : TELNET_DONT;
    // A server that will not have the COM-PORT-OPTION says DONT (or, wrongly, WONT) to the offer.
    if (option == TELNET_OPT_COM_PORT && !enable &&
        (for_us ? t->us[option] != TELNET_NO : t->us[option] == TELNET_WANT_YES))
        t->com_port_refused = true;
    if (enable) {
        if (state == TELNET_NO) {
            bool accept = for_us ? net_telnet_accept_us(option) : net_telnet_accept_him(option);
            state = accept ? TELNET_YES : TELNET_NO;
            net_telnet_verb(out, accept ? yes : no, option);
        } else {
            state = TELNET_YES;   // the answer to this side's request, or a repeat
        }
        return;
    }
    if (state == TELNET_YES) net_telnet_verb(out, no, option);
    state = TELNET_NO;
}

// A complete subnegotiation of the COM-PORT-OPTION from the server.
static void net_telnet_subnegotiation(NetTelnet* t) {
    if (t->sb_long || t->sb_len < 3 || t->sb[0] != TELNET_OPT_COM_PORT || t->sb[1] < COM_PORT_SERVER) return;
    uint8_t code = static_cast<uint8_t>(t->sb[1] - COM_PORT_SERVER);
    const uint8_t* v = t->sb + 2;
    size_t n = t->sb_len - 2;
    switch (code) {
    case COM_PORT_SET_BAUDRATE:
        if (n < 4) return;
        t->baud = (uint32_t{v[0]} << 24) | (uint32_t{v[1]} << 16) | (uint32_t{v[2]} << 8) | v[3];
        break;
    case COM_PORT_SET_DATASIZE: t->datasize = v[0]; break;
    case COM_PORT_SET_PARITY: t->parity = v[0]; break;
    case COM_PORT_SET_STOPSIZE: t->stopsize = v[0]; break;
    case COM_PORT_SET_CONTROL:
        if (v[0] < 1 || v[0] > 3) return;   // the answers about break, DTR and RTS
        t->flow = v[0];
        break;
    case COM_PORT_NOTIFY_LINESTATE: t->line_errors |= v[0] & TN_LINE_ERRORS; return;
    case COM_PORT_NOTIFY_MODEMSTATE:
        t->modem = v[0];
        if (v[0] & TN_MODEM_DSR) t->dsr_seen = true;
        return;
    case COM_PORT_FLOWCONTROL_SUSPEND: t->suspended = true; return;
    case COM_PORT_FLOWCONTROL_RESUME: t->suspended = false; return;
    default: return;
    }
    t->answered |= 1u << code;
}

// The byte after an IAC outside a subnegotiation.
static void net_telnet_command(NetTelnet* t, uint8_t c, uint8_t* data, size_t* count) {
    t->state = TN_DATA;
    if (c == TELNET_IAC) {
        data[(*count)++] = TELNET_IAC;
    } else if (c >= TELNET_WILL) {
        t->verb = c;
        t->state = TN_VERB;
    } else if (c == TELNET_SB) {
        t->sb_len = 0;
        t->sb_long = false;
        t->state = TN_SB;
    }
    // NOP, GA, DM, BRK and the other commands carry nothing for a serial line.
}

static void net_telnet_sb_byte(NetTelnet* t, uint8_t c) {
    if (t->sb_len < sizeof t->sb) {
        t->sb[t->sb_len++] = c;
    } else {
        t->sb_long = true;
    }
}

size_t net_telnet_input(NetTelnet* t, const uint8_t* in, size_t n, uint8_t* data, NetTelnetOut* out) {
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = in[i];
        switch (t->state) {
        case TN_DATA:
            if (c == TELNET_IAC) {
                t->state = TN_IAC;
            } else {
                data[count++] = c;
            }
            break;
        case TN_IAC: net_telnet_command(t, c, data, &count); break;
        case TN_VERB:
            net_telnet_negotiate(t, t->verb, c, out);
            t->state = TN_DATA;
            break;
        case TN_SB:
            if (c == TELNET_IAC) {
                t->state = TN_SB_IAC;
            } else {
                net_telnet_sb_byte(t, c);
            }
            break;
        case TN_SB_IAC:
            if (c == TELNET_SE) {
                net_telnet_subnegotiation(t);
                t->state = TN_DATA;
            } else if (c == TELNET_IAC) {
                net_telnet_sb_byte(t, c);
                t->state = TN_SB;
            } else {
                net_telnet_command(t, c, data, &count);   // an unterminated subnegotiation: dropped
            }
            break;
        }
    }
    return count;
}

NetTelnetComPort net_telnet_com_port(const NetTelnet* t) {
    if (t->com_port_refused) return TELNET_COM_PORT_REFUSED;
    return t->us[TELNET_OPT_COM_PORT] == TELNET_YES ? TELNET_COM_PORT_AGREED : TELNET_COM_PORT_PENDING;
}

void net_telnet_settings(NetTelnetOut* out) {
    const uint8_t baud[4] = {0, 0, (COM_PORT_BAUD >> 8) & 0xFF, COM_PORT_BAUD & 0xFF};
    const uint8_t datasize = 8, parity = COM_PORT_PARITY_NONE, stopsize = 1;
    const uint8_t controls[3] = {COM_PORT_FLOW_NONE, COM_PORT_DTR_ON, COM_PORT_RTS_ON};
    net_telnet_com_port_command(out, COM_PORT_SET_BAUDRATE, baud, 4);
    net_telnet_com_port_command(out, COM_PORT_SET_DATASIZE, &datasize, 1);
    net_telnet_com_port_command(out, COM_PORT_SET_PARITY, &parity, 1);
    net_telnet_com_port_command(out, COM_PORT_SET_STOPSIZE, &stopsize, 1);
    for (uint8_t c : controls) net_telnet_com_port_command(out, COM_PORT_SET_CONTROL, &c, 1);
    net_telnet_com_port_command(out, COM_PORT_SET_LINESTATE_MASK, &TN_LINE_ERRORS, 1);
    net_telnet_com_port_command(out, COM_PORT_SET_MODEMSTATE_MASK, &TN_MODEM_MASK, 1);
}

NetTelnetSettings net_telnet_settings_state(const NetTelnet* t) {
    if ((t->answered & TN_SETTINGS_ANSWERS) != TN_SETTINGS_ANSWERS) return TELNET_SETTINGS_PENDING;
    bool hold = t->baud == COM_PORT_BAUD && t->datasize == 8 && t->parity == COM_PORT_PARITY_NONE && t->stopsize == 1 &&
                t->flow == COM_PORT_FLOW_NONE;
    return hold ? TELNET_SETTINGS_HOLD : TELNET_SETTINGS_REFUSED;
}
