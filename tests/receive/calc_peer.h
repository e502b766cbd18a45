// calc_peer.h: a scripted calculator behind the serial driver, for the
// receiver and screen tests under the virtual clock.
//
// A conversation is a list of turns, each what the calculator says or what
// the PC must say. The calculator's turn k becomes readable once the PC has
// written every byte of the PC turns before it; the test then compares what
// the PC wrote with the PC turns (pc_expected). Nothing happens by time: a
// PC that waits for more than the script gives gets a time-out (or, waiting
// without a limit, a starved wait). Only start_ms is a moment: the user
// pressing the calculator's send key while the PC waits.
#pragma once
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/link_line.h"
#include "core/serial.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/wait.h"

namespace calc_peer {

using Bytes = std::vector<uint8_t>;

struct Turn {
    bool from_pc;
    Bytes bytes;
};

// A packet from the calculator: machine id 0x85, command, and for a payload
// its length, the bytes and the checksum (sum_delta is added to it).
inline Bytes packet(uint8_t cmd, const Bytes& payload = {}, int sum_delta = 0, uint8_t id = 0x85) {
    Bytes p = {id, cmd, static_cast<uint8_t>(payload.size() & 0xFF), static_cast<uint8_t>(payload.size() >> 8)};
    if (payload.empty()) return p;
    unsigned sum = 0;
    for (uint8_t b : payload) sum += b;
    sum = (sum + sum_delta) & 0xFFFF;
    p.insert(p.end(), payload.begin(), payload.end());
    p.push_back(static_cast<uint8_t>(sum & 0xFF));
    p.push_back(static_cast<uint8_t>(sum >> 8));
    return p;
}

// The PC's fixed packets.
inline Bytes pc_ack() { return {0x05, 0x56, 0, 0}; }
inline Bytes pc_cts() { return {0x05, 0x09, 0, 0}; }
inline Bytes pc_err() { return {0x05, 0x5A, 0, 0}; }
inline Bytes pc_refusal() { return {0x05, 0x36, 1, 0, 1, 1, 0}; }
inline Bytes pc_screen() { return {0x05, 0x6D, 0, 0}; }
inline Bytes calc_ack() { return packet(0x56); }

// An ordinary variable header: data length, type, name.
inline Bytes var_header(uint8_t type, const std::string& name, uint16_t data_length) {
    Bytes h = {static_cast<uint8_t>(data_length & 0xFF), static_cast<uint8_t>(data_length >> 8), type,
               static_cast<uint8_t>(name.size())};
    h.insert(h.end(), name.begin(), name.end());
    return h;
}

// The VarEntry a received variable becomes: H, header, D, data.
inline Bytes var_entry(const Bytes& header, const Bytes& data) {
    Bytes e = {static_cast<uint8_t>(header.size() & 0xFF), static_cast<uint8_t>(header.size() >> 8)};
    e.insert(e.end(), header.begin(), header.end());
    e.push_back(static_cast<uint8_t>(data.size() & 0xFF));
    e.push_back(static_cast<uint8_t>(data.size() >> 8));
    e.insert(e.end(), data.begin(), data.end());
    return e;
}

struct Peer {
    std::vector<Turn> turns;
    size_t next = 0;          // the next turn not yet released or matched
    size_t pc_due = 0;        // PC bytes that must be written before turn `next`
    std::deque<uint8_t> out;  // calculator bytes readable by the PC
    Bytes pc_log;             // everything the PC wrote
    int breaks = 0;           // BREAK signals the PC started
    uint64_t start_ms = 0;    // the calculator says nothing before the clock reaches this
    int read_max = 1 << 30;   // bytes one read hands over; 1 paces the line as a real one would
    bool hang_up_when_done = false;   // the line goes away once every turn is played
    SerialPort port{};

    void calc(const Bytes& b) { turns.push_back({false, b}); }
    void pc(const Bytes& b) { turns.push_back({true, b}); }

    // The bytes the PC should have written, in order.
    Bytes pc_expected() const {
        Bytes all;
        for (const Turn& t : turns)
            if (t.from_pc) all.insert(all.end(), t.bytes.begin(), t.bytes.end());
        return all;
    }

    // Releases every calculator turn whose PC turns before it are written.
    void release() {
        if (clock_now_ms() < start_ms) return;
        while (next < turns.size()) {
            const Turn& t = turns[next];
            if (t.from_pc) {
                if (pc_log.size() < pc_due + t.bytes.size()) return;
                pc_due += t.bytes.size();
            } else {
                out.insert(out.end(), t.bytes.begin(), t.bytes.end());
            }
            ++next;
        }
    }

    static Peer* of(void* ctx) { return static_cast<Peer*>(ctx); }
    static Peer* of(SerialPort* p) { return of(p->ctx); }

    struct LinkClose {
        void operator()(Link* l) const { link_close(l); }
    };
    std::unique_ptr<Link, LinkClose> link;   // the Link the peer is under (attach)

    // Puts this peer under a Link of its own (a screen test hands &port to the screens).
    void attach() {
        port.ctx = this;
        port.read = [](SerialPort* p, uint8_t* buf, int max, uint8_t*) {
            Peer* peer = of(p);
            peer->release();
            if (peer->hang_up_when_done && peer->next == peer->turns.size() && peer->out.empty()) return -1;
            int n = 0;
            while (n < max && n < peer->read_max && !peer->out.empty()) {
                buf[n++] = peer->out.front();
                peer->out.pop_front();
            }
            return n;
        };
        port.write = [](SerialPort* p, uint8_t byte) {
            of(p)->pc_log.push_back(byte);
            of(p)->release();
            return 1;
        };
        port.modem = [](SerialPort*) -> uint8_t { return MODEM_DSR; };
        port.set_break = [](SerialPort* p, bool on) {
            if (on) ++of(p)->breaks;
        };
        port.close = nullptr;
        port.rx = WaitSource{-1, 0, [](void* c) {
                                 of(c)->release();
                                 return !of(c)->out.empty();
                             },
                             [](void* c) -> uint64_t {
                                 Peer* peer = of(c);
                                 peer->release();
                                 if (!peer->out.empty()) return 0;
                                 bool calc_next = peer->next < peer->turns.size() && !peer->turns[peer->next].from_pc;
                                 return calc_next && clock_now_ms() < peer->start_ms ? peer->start_ms : UINT64_MAX;
                             },
                             this};
        port.tx = WaitSource{-1, 0, [](void*) { return true; }, [](void*) -> uint64_t { return 0; }, this};
        release();
        link.reset(link_attach(&port));
    }
};

}  // namespace calc_peer

namespace calc_peer {

// The whole exchange of one variable the calculator sends and the PC takes.
inline void sends_variable(Peer& p, const Bytes& header, const Bytes& data, int data_sum_delta = 0) {
    p.calc(packet(0x06, header));
    p.pc(pc_ack());
    p.pc(pc_cts());
    p.calc(calc_ack());
    p.calc(packet(0x15, data, data_sum_delta));
    p.pc(data_sum_delta == 0 ? pc_ack() : pc_err());
}

// The end of transmission and the PC's acknowledgement.
inline void sends_eot(Peer& p) {
    p.calc(packet(0x92));
    p.pc(pc_ack());
}

// One screen request answered with an image (or an empty packet).
inline void answers_screen(Peer& p, const Bytes& image, int sum_delta = 0) {
    p.pc(pc_screen());
    p.calc(calc_ack());
    p.calc(packet(0x15, image, sum_delta));
    if (!image.empty()) p.pc(sum_delta == 0 ? pc_ack() : pc_err());
    if (image.empty()) p.pc(pc_ack());
}

}  // namespace calc_peer
