// link_net_line_time: how busy a send keeps the far line when the port is
// shared over the network, beside a local line.
//
// The same group file of about 30000 bytes is sent with send_file to the
// calculator simulator three ways: on its pseudo-terminal directly (the
// local line, paced by the driver's own count of line time, since a
// pseudo-terminal reports an empty transmit queue), and through a real
// ser2net on 127.0.0.1 in front of that pseudo-terminal, as a raw TCP port
// and as RFC 2217. For each the program prints the bytes each way (from the
// simulator's log), their line time at 9600 baud, the elapsed time and
// their ratio: 1.0 would be a line never idle; what is beyond it is the
// protocol's turnarounds and, over the network, the server's own delays.
// Run by hand (needs ser2net):
//   zevo47_bench_link_net_line_time
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/link_line.h"
#include "core/result.h"
#include "core/send.h"
#include "support/ser2net_process.h"
#include "support/sim_process.h"
#include "support/varfile_fixture.h"

using Clock = std::chrono::steady_clock;

struct Measure {
    const char* name;
    long to_calc, to_pc;
    double elapsed;
    int16_t result;
};

// Sends name over device with the simulator sim listening at the far end.
static Measure measure(const char* label, const std::string& device, const SimProcess& sim, const char* name) {
    Measure m{label, 0, 0, 0, RES_SEND_FAIL};
    SerialFault fault{};
    Link* link = link_open(device.c_str(), &fault);
    if (!link) {
        char why[300];
        std::fprintf(stderr, "%s: %s\n", device.c_str(), serial_fault_text(&fault, false, why, sizeof why));
        return m;
    }
    serial_flush(*link);
    auto t0 = Clock::now();
    m.result = send_file(CoreContext{}, *link, name, 17);
    m.elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    link_close(link);
    for (const SimLoggedPacket& p : sim.packets()) (p.from_pc ? m.to_calc : m.to_pc) += static_cast<long>(p.bytes.size());
    return m;
}

int main() {
    if (ser2net_program().empty()) {
        std::fprintf(stderr, "ser2net is not installed\n");
        return 1;
    }
    FxDir dir;   // the current directory while it lives: file names are relative to it
    std::vector<Bytes> lists;
    for (int i = 0; i < 4; ++i) lists.push_back(fx_entry(4, "L" + std::to_string(i + 1), fx_data(4, 7480, static_cast<uint8_t>(i))));
    dir.write("LINE.47G", fx_group(lists, "Line time group"));

    std::vector<Measure> results;
    struct Way {
        const char* label;
        const char* stack;    // nullptr: the local line
        const char* scheme;
    } ways[] = {{"local line", nullptr, ""}, {"raw TCP", "tcp", "tcp:"}, {"RFC 2217", "telnet(rfc2217)", "rfc2217://"}};
    for (const Way& w : ways) {
        SimProcess sim;
        if (!sim.start("bench-net", 0)) return 1;
        Ser2netProcess server;
        std::string device = sim.link;
        if (w.stack) {
            if (!server.start(w.stack, sim.link)) return 1;
            device = std::string(w.scheme) + "127.0.0.1:" + std::to_string(server.port);
        }
        results.push_back(measure(w.label, device, sim, "LINE.47G"));
    }
    bool ok = true;
    std::printf("file %zu bytes\n", dir.read("LINE.47G").size());
    for (const Measure& m : results) {
        double line = static_cast<double>(m.to_calc + m.to_pc) * 10.0 / 9600.0;
        std::printf("%-10s result %d (%s); PC to calculator %ld, calculator to PC %ld bytes; line time %.3f s, "
                    "elapsed %.3f s, ratio %.4f\n",
                    m.name, m.result, result_word(m.result), m.to_calc, m.to_pc, line, m.elapsed,
                    line > 0 ? m.elapsed / line : 0.0);
        ok = ok && m.result == RES_OK;
    }
    return ok ? 0 : 1;
}
