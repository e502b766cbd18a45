// hostile_calc.h: a hostile calculator on the master side of a
// pseudo-terminal, for the tests that run the real program against it.
//
// The calculator plays a right exchange (a list of steps: a packet to say,
// then the number of bytes to hear from the PC) with one packet spoilt: a
// byte changed, the packet cut short (then silence), a length far beyond any
// buffer (and that many bytes sent), the bytes paced slowly but within the
// time limit, a stall past it, junk behind the packet, another machine id,
// or silence from there on. Every wait blocks in poll() with its limit.
#pragma once
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/scripted_peer.h"
#include "support/varfile_fixture.h"

namespace hostile {

using Clock = std::chrono::steady_clock;

inline int ms_since(Clock::time_point t) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// The ways one packet of the exchange is spoilt.
enum Spoil { FLIP, CUT, HUGE, SLOW, STALL, JUNK, MACHINE_ID, SILENCE, SPOIL_KINDS };
inline const char* const kSpoilNames[] = {"flip", "cut", "huge", "slow", "stall", "junk", "machine id", "silence"};

// One step of the calculator: a packet to say, then the PC bytes to hear.
struct Step {
    Bytes say;
    size_t hear;
};

// The calculator on the master side of the pseudo-terminal.
struct Calculator {
    int fd = -1;
    Bytes heard;
    size_t said = 0;   // bytes put on the line

    // Reads what the PC sends until n more bytes came; false after ms.
    bool hear(size_t n, int ms) {
        size_t want = heard.size() + n;
        Clock::time_point start = Clock::now();
        while (heard.size() < want) {
            int left = ms - ms_since(start);
            if (left <= 0) return false;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, left) <= 0) continue;
            uint8_t buf[4096];
            ssize_t got = read(fd, buf, sizeof buf);
            if (got <= 0) return false;
            heard.insert(heard.end(), buf, buf + got);
        }
        return true;
    }
    // Writes bytes, pace_ms apart (0: at once), giving up after 5 s of a full line.
    void say(const Bytes& bytes, int pace_ms = 0) {
        size_t done = 0;
        Clock::time_point progress = Clock::now();
        while (done < bytes.size() && ms_since(progress) < 5000) {
            size_t n = pace_ms ? 1 : bytes.size() - done;
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            ssize_t put = write(fd, bytes.data() + done, n);
            if (put <= 0) continue;
            done += static_cast<size_t>(put);
            said += static_cast<size_t>(put);
            progress = Clock::now();
            if (pace_ms) std::this_thread::sleep_for(std::chrono::milliseconds(pace_ms));   // the peer's own pace
        }
    }
    // Forgets whatever the PC sent.
    void drain() {
        uint8_t buf[4096];
        while (read(fd, buf, sizeof buf) > 0) {
        }
        heard.clear();
    }
    // Plays the steps, spoiling step `at`; stops when the PC falls silent.
    void play(const std::vector<Step>& steps, size_t at, Spoil spoil, std::mt19937& random) {
        for (size_t i = 0; i < steps.size(); ++i) {
            Bytes p = steps[i].say;
            if (i == at && !spoil_and_say(p, spoil, random)) return;
            if (i != at) say(p);
            if (steps[i].hear && !hear(steps[i].hear, 3000)) return;
        }
    }
    // Says the spoilt packet; false when the calculator says nothing more.
    bool spoil_and_say(Bytes p, Spoil spoil, std::mt19937& random) {
        auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
        switch (spoil) {
        case FLIP:
            p[pick(p.size())] ^= static_cast<uint8_t>(1 + pick(255));
            say(p);
            return true;
        case CUT:
            say(Bytes(p.begin(), p.begin() + static_cast<long>(1 + pick(p.size() - 1))));
            return false;
        case HUGE: {
            Bytes payload(43100);
            for (uint8_t& b : payload) b = static_cast<uint8_t>(pick(256));
            say(wire_packet(p[0], p[1], payload));
            return false;
        }
        case SLOW:   // each byte well within the time limit, the packet within 2 s
            say(p, std::clamp(2000 / static_cast<int>(p.size()), 1, 60));
            return true;
        case STALL:
            say(Bytes(p.begin(), p.begin() + static_cast<long>(p.size() / 2)));
            std::this_thread::sleep_for(std::chrono::milliseconds(2600));   // the stall itself: past the 2-s byte limit
            say(Bytes(p.begin() + static_cast<long>(p.size() / 2), p.end()));
            return true;
        case JUNK: {
            Bytes junk(1 + pick(8));
            for (uint8_t& b : junk) b = static_cast<uint8_t>(pick(256));
            say(p + junk);
            return true;
        }
        case MACHINE_ID: {
            const uint8_t ids[] = {0x05, 0x00, 0x86, 0xFF};
            p[0] = ids[pick(4)];
            say(p);
            return true;
        }
        default:
            return false;   // silence
        }
    }
};

// A variable the calculator offers.
struct Offer {
    uint8_t type;
    std::string name;
    Bytes data;
    Bytes header() const {
        Bytes h = {static_cast<uint8_t>(data.size() & 0xFF), static_cast<uint8_t>(data.size() >> 8), type,
                   static_cast<uint8_t>(name.size())};
        h.insert(h.end(), name.begin(), name.end());
        return h;
    }
    Bytes entry() const { return fx_entry(type, name, data); }
};

// The calculator's side of sending the offers, then the end of transmission.
inline std::vector<Step> offer_steps(const std::vector<Offer>& offers) {
    std::vector<Step> steps;
    for (const Offer& o : offers) {
        steps.push_back({wire_packet(0x85, 0x06, o.header()), 8});   // acknowledge, clear to send
        steps.push_back({PEER_ACK, 0});
        steps.push_back({wire_packet(0x85, 0x15, o.data), 4});
    }
    steps.push_back({wire_head(0x85, 0x92, 0), 4});
    return steps;
}

}   // namespace hostile
