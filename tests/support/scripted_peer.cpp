// scripted_peer.cpp: the scripted calculator.
//
// Steps are turned lazily into timed events on the line towards the PC
// (bytes, faulty characters, a hang-up) and timed modem changes, whenever
// the driver looks at the peer; an expect step holds the rest of the
// script until the PC has sent enough.
#include "support/scripted_peer.h"

#include <algorithm>
#include <deque>

#include "core/link_line.h"
#include "core/serial.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/serial_port.h"

namespace {

enum StepKind { STEP_EXPECT, STEP_SEND, STEP_ERROR, STEP_MODEM, STEP_HANG_UP };

// One flat record serves all kinds: count belongs to an expect, bytes to a send, bits to an error,
// cts and dsr to a modem change. The steps are built by position, so the order of the fields
// matters to the peer_ functions below.
struct Step {
    StepKind kind;
    Bytes bytes;
    size_t count;
    uint8_t bits;
    bool cts, dsr;
    uint64_t delay_ms;
};

enum EventKind { EV_BYTE, EV_ERROR, EV_HANG_UP };

// value is the data byte of an EV_BYTE and the error bits of an EV_ERROR; a hang-up leaves it 0.
struct Event {
    uint64_t at_ms;
    EventKind kind;
    uint8_t value;
};

struct ModemChange {
    uint64_t at_ms;
    bool cts, dsr;
};

struct Peer {
    std::vector<Step> steps;
    size_t next_step = 0;
    uint64_t cursor_ms = 0;     // when the last finished step was done
    // A running total over the finished expect steps, so it also marks where in received_at the
    // next expect begins.
    size_t expected = 0;        // PC bytes awaited so far
    uint64_t pace_ms = 1;
    std::deque<Event> line;     // towards the PC
    std::vector<ModemChange> modem;
    Bytes received;
    std::vector<uint64_t> received_at;   // arrival at the calculator
    std::vector<uint64_t> handed_at;     // when the PC wrote it
    uint64_t line_ms = 0;
    std::vector<PeerBreak> breaks;
    SerialPort port{};
};

Peer g_peer;
Link* g_peer_link = nullptr;   // the Link the peer is under

// Resumes at next_step and turns steps into events until an expect lacks its bytes or the script
// ends. Event times come from cursor_ms and may lie in the future; the readers compare them with
// the clock. The cursor never moves back, which keeps line and modem in time order.
void peer_run() {
    Peer& p = g_peer;
    while (p.next_step < p.steps.size()) {
        const Step& s = p.steps[p.next_step];
        switch (s.kind) {
        case STEP_EXPECT:
            if (p.received.size() < p.expected + s.count) return;
            p.expected += s.count;
            // The script goes on from the arrival of the last awaited byte, but not earlier than
            // the step before: with the cursor at 40 and an arrival at 35 it stays at 40. The test
            // for count keeps an expect of 0 bytes from indexing before the first arrival.
            if (s.count > 0 && p.received_at[p.expected - 1] > p.cursor_ms) p.cursor_ms = p.received_at[p.expected - 1];
            break;
        case STEP_SEND: {
            uint64_t t = p.cursor_ms + s.delay_ms;
            for (size_t i = 0; i < s.bytes.size(); ++i) {
                p.line.push_back({t, EV_BYTE, s.bytes[i]});
                // The cursor stops at the last byte, not one pace after it. From cursor 100, four
                // bytes with delay 300 and pace 1 are due at 400 to 403, and a following step
                // without delay is due at 403.
                p.cursor_ms = t;
                t += p.pace_ms;
            }
            break;
        }
        case STEP_ERROR:
            p.cursor_ms += s.delay_ms;
            p.line.push_back({p.cursor_ms, EV_ERROR, s.bits});
            break;
        case STEP_MODEM:
            p.cursor_ms += s.delay_ms;
            p.modem.push_back({p.cursor_ms, s.cts, s.dsr});
            break;
        case STEP_HANG_UP:
            p.cursor_ms += s.delay_ms;
            p.line.push_back({p.cursor_ms, EV_HANG_UP, 0});
            break;
        }
        ++p.next_step;
    }
}

// Hands over what is due by now, up to max bytes. A faulty character adds its bits to errors and
// is not counted, so a result of 0 can still carry an error.
int peer_read(SerialPort*, uint8_t* buf, int max, uint8_t* errors) {
    peer_run();
    uint64_t now = clock_now_ms();
    int n = 0;
    while (n < max && !g_peer.line.empty() && g_peer.line.front().at_ms <= now) {
        Event e = g_peer.line.front();
        // The hang-up is left at the front of the queue. Bytes already gathered are returned
        // first, and each later read then gives -1.
        if (e.kind == EV_HANG_UP) return n > 0 ? n : -1;
        g_peer.line.pop_front();
        if (e.kind == EV_ERROR) *errors |= e.value;
        else buf[n++] = e.value;
    }
    return n;
}

int peer_write(SerialPort*, uint8_t byte) {
    uint64_t now = clock_now_ms();
    // A byte starts on the line when it is written or when the one before it has arrived,
    // whichever is later. With line_ms 10, three bytes written at 0 arrive at 10, 20 and 30. The
    // byte joins received at once, so an expect can finish before the arrival, but the answer is
    // still timed from the arrival.
    uint64_t start = g_peer.received_at.empty() ? now : std::max(now, g_peer.received_at.back());
    g_peer.received.push_back(byte);
    g_peer.received_at.push_back(start + g_peer.line_ms);
    g_peer.handed_at.push_back(now);
    return 1;
}

int peer_pending_out(SerialPort*) {
    uint64_t now = clock_now_ms();
    int queued = 0;
    // Arrival times never decrease, so counting from the back can stop at the first byte that has
    // arrived. With arrivals at 10, 20 and 30 and the clock at 15, two are pending.
    for (size_t i = g_peer.received_at.size(); i > 0 && g_peer.received_at[i - 1] > now; --i) ++queued;
    return queued;
}

uint8_t peer_modem_bits(SerialPort*) {
    peer_run();
    // Until the first scripted change CTS is off and DSR is on. After that the latest change
    // already due decides both lines.
    bool cts = false, dsr = true;
    for (const ModemChange& m : g_peer.modem) {
        if (m.at_ms > clock_now_ms()) break;
        cts = m.cts;
        dsr = m.dsr;
    }
    return static_cast<uint8_t>((cts ? MODEM_CTS : 0) | (dsr ? MODEM_DSR : 0));
}

void peer_set_break(SerialPort*, bool on) {
    if (on) {
        g_peer.breaks.push_back({clock_now_ms(), UINT64_MAX});
        return;
    }
    // UINT64_MAX marks a break still open, so switching off without an open break changes nothing
    // and a second switch-off keeps the first end time.
    if (!g_peer.breaks.empty() && g_peer.breaks.back().off_ms == UINT64_MAX) g_peer.breaks.back().off_ms = clock_now_ms();
}

bool peer_rx_ready(void*) {
    peer_run();
    return !g_peer.line.empty() && g_peer.line.front().at_ms <= clock_now_ms();
}

// The moment the driver's wait should jump to: the front event of the line, even if already due,
// or an earlier modem change still to come. Past modem changes are skipped, since they would hold
// the wait at a moment already gone. UINT64_MAX means nothing is scheduled.
uint64_t peer_rx_next(void*) {
    peer_run();
    uint64_t now = clock_now_ms();
    uint64_t next = UINT64_MAX;
    if (!g_peer.line.empty()) next = g_peer.line.front().at_ms;
    for (const ModemChange& m : g_peer.modem)
        if (m.at_ms > now && m.at_ms < next) next = m.at_ms;
    return next;
}

// peer_write takes a byte at any time, so a wait to transmit never has to move the clock.
bool peer_tx_ready(void*) { return true; }
uint64_t peer_tx_next(void*) { return 0; }

void peer_add(Step s) { g_peer.steps.push_back(std::move(s)); }

}  // namespace

void peer_start() {
    clock_set_virtual(true);
    kbd_set_source(nullptr);
    kbd_script_reset();
    kbd_abort_disarm();
    peer_attach();
}

void peer_attach() {
    // The old Link is closed while its port still has its functions; resetting g_peer first would
    // empty the port under it.
    link_close(g_peer_link);
    g_peer_link = nullptr;
    // This drops the script and the record and restores the default pace and line time, so steps
    // and settings must be given after attaching.
    g_peer = Peer{};
    SerialPort& port = g_peer.port;
    port.read = peer_read;
    port.write = peer_write;
    port.pending_out = peer_pending_out;
    port.modem = peer_modem_bits;
    port.set_break = peer_set_break;
    port.close = nullptr;
    port.rx = WaitSource{-1, 0, peer_rx_ready, peer_rx_next, nullptr};
    port.tx = WaitSource{-1, 0, peer_tx_ready, peer_tx_next, nullptr};
    g_peer_link = link_attach(&port);
}

SerialPort* peer_port() { return &g_peer.port; }

Link& peer_link() {
    // Attaching here starts with an empty script, so steps queued before the first attach would be
    // lost.
    if (!g_peer_link) peer_attach();
    return *g_peer_link;
}

void peer_expect(size_t pc_bytes) { peer_add({STEP_EXPECT, {}, pc_bytes, 0, false, false, 0}); }
void peer_send(const Bytes& bytes, uint64_t delay_ms) { peer_add({STEP_SEND, bytes, 0, 0, false, false, delay_ms}); }
void peer_line_error(uint8_t line_bits, uint64_t delay_ms) {
    peer_add({STEP_ERROR, {}, 0, line_bits, false, false, delay_ms});
}
void peer_modem(bool cts, bool dsr, uint64_t delay_ms) { peer_add({STEP_MODEM, {}, 0, 0, cts, dsr, delay_ms}); }
void peer_hang_up(uint64_t delay_ms) { peer_add({STEP_HANG_UP, {}, 0, 0, false, false, delay_ms}); }
void peer_set_pace(uint64_t ms_per_byte) { g_peer.pace_ms = ms_per_byte; }
void peer_set_line_time(uint64_t ms_per_byte) { g_peer.line_ms = ms_per_byte; }

const Bytes& peer_received() { return g_peer.received; }
uint64_t peer_received_at(size_t index) { return g_peer.received_at.at(index); }
uint64_t peer_handed_at(size_t index) { return g_peer.handed_at.at(index); }
const std::vector<PeerBreak>& peer_breaks() { return g_peer.breaks; }
// Runs the script first, so steps that can finish by now are not counted. 0 means that all steps
// have become events, not that the PC has read them.
size_t peer_steps_left() {
    peer_run();
    return g_peer.steps.size() - g_peer.next_step;
}

// The length goes low byte first: 300 (0x012C) travels as 2C 01.
Bytes wire_head(uint8_t id, uint8_t command, uint16_t length) {
    return {id, command, static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
}

// The sum covers the payload alone, modulo 65536, low byte first. An empty payload gets no sum,
// just the head. PEER_SKIP, with payload 2, becomes 85 36 01 00 02 02 00.
Bytes wire_packet(uint8_t id, uint8_t command, const Bytes& payload) {
    Bytes out = wire_head(id, command, static_cast<uint16_t>(payload.size()));
    if (payload.empty()) return out;
    unsigned sum = 0;
    for (uint8_t b : payload) sum += b;
    out.insert(out.end(), payload.begin(), payload.end());
    out.push_back(static_cast<uint8_t>(sum & 0xFF));
    out.push_back(static_cast<uint8_t>((sum >> 8) & 0xFF));
    return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// These are filled at start-up by calls, so a global object in another source file must not rely
// on them in its own initialiser; it may run first.
const Bytes PEER_ACK = wire_head(0x85, 0x56, 0);
const Bytes PEER_CTS = wire_head(0x85, 0x09, 0);
const Bytes PEER_ERR = wire_head(0x85, 0x5A, 0);
const Bytes PC_ACK = wire_head(0x05, 0x56, 0);

// H is two bytes, low first. With H = 11 the header is at 2 to 12, D at 13 and 14, and the data
// run from 15 to the end; D itself is not read.
Bytes wire_of_entry(const Bytes& entry, bool accepted) {
    size_t h = static_cast<size_t>(entry[0] | entry[1] << 8);
    Bytes offer = wire_packet(0x05, 0x06, Bytes(entry.begin() + 2, entry.begin() + 2 + static_cast<long>(h)));
    if (!accepted) return offer + PC_ACK;
    return offer + PC_ACK + wire_packet(0x05, 0x15, Bytes(entry.begin() + 4 + static_cast<long>(h), entry.end()));
}
const Bytes PEER_SKIP = wire_packet(0x85, 0x36, {2});
const Bytes PEER_REFUSE = wire_packet(0x85, 0x36, {1});

Bytes peer_play_variable(const Bytes& entry, const Bytes& answer, uint64_t answer_delay_ms) {
    size_t h = static_cast<size_t>(entry.at(0) | entry.at(1) << 8);
    Bytes header(entry.begin() + 2, entry.begin() + 2 + static_cast<long>(h));
    Bytes data(entry.begin() + 4 + static_cast<long>(h), entry.end());
    Bytes offer = wire_packet(0x05, 0x06, header);
    peer_expect(offer.size());
    peer_send(PEER_ACK);
    // The delay counts from the last byte of the acknowledge. If the offer ends at 100 and the
    // pace is 1, the acknowledge takes 100 to 103 and the answer begins at 403 with the default
    // delay.
    peer_send(answer, answer_delay_ms);
    if (answer != PEER_CTS) return offer + PC_ACK;
    Bytes data_packet = wire_packet(0x05, 0x15, data);
    peer_expect(PC_ACK.size() + data_packet.size());
    peer_send(PEER_ACK);
    return offer + PC_ACK + data_packet;
}

Bytes peer_play_backup(const Bytes& section, uint64_t answer_delay_ms) {
    size_t h = static_cast<size_t>(section.at(0) | section.at(1) << 8);
    Bytes offer = wire_packet(0x05, 0x06, Bytes(section.begin() + 2, section.begin() + 2 + static_cast<long>(h)));
    peer_expect(offer.size());
    peer_send(PEER_ACK);
    peer_send(PEER_CTS, answer_delay_ms);
    Bytes wire = offer + PC_ACK;
    size_t pending_ack = PC_ACK.size();   // the PC acknowledges CTS before the first block
    // Each block has its own two-byte length in front and travels as a packet of its own. With H =
    // 9 the first length is at 11; a block of 5 fills 13 to 17 and the next length is at 18. The
    // lengths must add up to the section's end, since a block is copied without a check against
    // it.
    for (size_t pos = 2 + h; pos + 2 <= section.size();) {
        size_t n = static_cast<size_t>(section[pos] | section[pos + 1] << 8);
        Bytes block(section.begin() + static_cast<long>(pos + 2), section.begin() + static_cast<long>(pos + 2 + n));
        Bytes packet = wire_packet(0x05, 0x15, block);
        peer_expect(pending_ack + packet.size());
        // The acknowledge of the clear to send comes once, so the later blocks wait for their
        // packet alone.
        pending_ack = 0;
        peer_send(PEER_ACK);
        wire = wire + packet;
        pos += 2 + n;
    }
    return wire;
}

Bytes peer_play_end() {
    Bytes eot = wire_head(0x05, 0x92, 0);
    peer_expect(eot.size());
    peer_send(PEER_ACK);
    return eot;
}
