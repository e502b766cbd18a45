// link_wait_cpu: how much processor time the link's waits use.
//
// Opens a pseudo-terminal as COM1 and lets the driver wait on it with the
// real clock: serial_wait_data for 10 s (a byte arrives at the end), then
// five receive time-outs of 36 ticks each. Prints the CPU time used over
// the wall time of each, as a share of one core. Run by hand:
//   zevo47_bench_link_wait_cpu
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/link_line.h"
#include "core/serial.h"
#include "platform/clock.h"

static double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

static void report(const char* what, double cpu, double wall) {
    std::printf("%-44s wall %6.2f s  cpu %7.4f s  %6.3f%% of one core\n", what, wall, cpu, 100.0 * cpu / wall);
}

int main() {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 1;
    Link* link = link_open(ptsname(master));
    if (!link) return 1;

    std::thread calculator([master] {
        std::this_thread::sleep_for(std::chrono::seconds(10));   // the silence whose waiting costs are measured
        uint8_t b = 0x85;
        if (write(master, &b, 1) != 1) std::abort();
    });
    uint64_t t0 = clock_now_ms();
    double c0 = cpu_seconds();
    int16_t r = serial_wait_data(*link);
    report("serial_wait_data until the byte at 10 s", cpu_seconds() - c0, (clock_now_ms() - t0) / 1000.0);
    calculator.join();
    if (r != 0) return 1;
    serial_flush(*link);

    t0 = clock_now_ms();
    c0 = cpu_seconds();
    uint8_t b;
    for (int i = 0; i < 5; ++i)
        if (serial_get_byte(*link, &b) != 14) return 1;
    report("5 receive time-outs (36 ticks and BREAK)", cpu_seconds() - c0, (clock_now_ms() - t0) / 1000.0);
    link_close(link);
    close(master);
    return 0;
}
