// link_line_time: how busy a send keeps a 9600-baud line.
//
// The driver's port is a model of a UART on a cable: bytes handed to it
// wait in a transmit queue (its length is what the driver sees, as it sees
// the kernel's queue of a real port) and leave one every 1.0417 ms (10
// bits at 9600 baud) towards the calculator simulator's pseudo-terminal;
// the simulator's bytes come back at the same pace. A group file of about
// 30000 bytes is sent with send_file. The program prints the bytes each
// way, their own line time, the elapsed time and their ratio: what is left
// beyond 1.0 is the protocol's turnarounds (each side reads a packet before
// it answers). Run by hand:
//   zevo47_bench_link_line_time [path of vx47sim]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/result.h"
#include "core/send.h"
#include "core/link_line.h"
#include "core/serial.h"
#include "platform/serial_port.h"
#include "support/wait_for.h"

using Clock = std::chrono::steady_clock;
static const auto BYTE_TIME = std::chrono::nanoseconds(1000000000LL * 10 / 9600);

// One direction of the cable: bytes queue up and leave one byte time apart.
struct Lane {
    int to = -1;
    std::deque<uint8_t> queue;
    Clock::time_point next_out = Clock::now();
    long bytes = 0;
};

static std::mutex g_lock;
static Lane g_to_calc, g_to_pc;
static int g_calc_fd = -1;     // the simulator's end
static int g_pc_pipe[2];       // paced bytes for the PC's port
static std::atomic<bool> g_stop{false};

// Moves the due bytes of a lane to its descriptor.
static void lane_output(Lane* l, Clock::time_point now) {
    while (!l->queue.empty() && l->next_out <= now) {
        uint8_t c = l->queue.front();
        if (write(l->to, &c, 1) != 1) return;
        l->queue.pop_front();
        ++l->bytes;
        l->next_out = std::max(l->next_out, now - BYTE_TIME) + BYTE_TIME;
    }
}

static void cable() {
    while (!g_stop) {
        int timeout = 20;
        {
            std::lock_guard<std::mutex> hold(g_lock);
            auto now = Clock::now();
            for (Lane* l : {&g_to_calc, &g_to_pc})
                if (!l->queue.empty()) {
                    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(l->next_out - now).count();
                    timeout = std::min<int>(timeout, wait < 0 ? 0 : static_cast<int>(wait));
                }
        }
        pollfd p{g_calc_fd, POLLIN, 0};
        poll(&p, 1, timeout);
        std::lock_guard<std::mutex> hold(g_lock);
        if (p.revents & POLLIN) {
            uint8_t buf[4096];
            ssize_t n = read(g_calc_fd, buf, sizeof buf);
            for (ssize_t k = 0; k < n; ++k) g_to_pc.queue.push_back(buf[k]);
        }
        auto now = Clock::now();
        lane_output(&g_to_calc, now);
        lane_output(&g_to_pc, now);
    }
}

// The PC's port on the cable.
static int port_read(SerialPort*, uint8_t* buf, int max, uint8_t*) {
    ssize_t n = read(g_pc_pipe[0], buf, static_cast<size_t>(max));
    return n > 0 ? static_cast<int>(n) : 0;
}
static int port_write(SerialPort*, uint8_t byte) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_to_calc.queue.push_back(byte);
    return 1;
}
static int port_pending_out(SerialPort*) {
    std::lock_guard<std::mutex> hold(g_lock);
    return static_cast<int>(g_to_calc.queue.size());
}
static uint8_t port_modem(SerialPort*) { return MODEM_DSR; }
static void port_set_break(SerialPort*, bool) {}
static bool port_always(void*) { return true; }
static uint64_t port_now(void*) { return 0; }

static void put_word(std::vector<uint8_t>* v, size_t at, uint16_t w) {
    (*v)[at] = static_cast<uint8_t>(w & 0xFF);
    (*v)[at + 1] = static_cast<uint8_t>(w >> 8);
}

// A group file of `lists` real lists of `data` bytes each (their count
// word, then 10 bytes an element: data - 2 must be a multiple of 10).
static std::vector<uint8_t> group_file(int lists, uint16_t data) {
    std::vector<uint8_t> section;
    for (int i = 0; i < lists; ++i) {
        std::vector<uint8_t> e(4 + 2 + 2 + 2 + data);
        put_word(&e, 0, 6);
        put_word(&e, 2, data);
        e[4] = 4;   // a real list
        e[5] = 2;
        e[6] = 'L';
        e[7] = static_cast<uint8_t>('1' + i);
        put_word(&e, 8, data);
        for (uint16_t k = 0; k < data; ++k) e[10 + k] = static_cast<uint8_t>(k * 31 + i);
        put_word(&e, 10, static_cast<uint16_t>((data - 2) / 10));
        section.insert(section.end(), e.begin(), e.end());
    }
    std::vector<uint8_t> file(55, 0);
    std::memcpy(file.data(), "**VX47**\x1A\x0C", 11);
    std::memcpy(file.data() + 11, "Line time group", 15);
    put_word(&file, 53, static_cast<uint16_t>(section.size()));
    file.insert(file.end(), section.begin(), section.end());
    unsigned sum = 0;
    for (uint8_t c : section) sum += c;
    file.push_back(static_cast<uint8_t>(sum & 0xFF));
    file.push_back(static_cast<uint8_t>((sum >> 8) & 0xFF));
    return file;
}

int main(int argc, char** argv) {
    std::string sim = argc > 1 ? argv[1] : ZEVO_BINARY_DIR "/tools/vx47sim/vx47sim";
    char dir[] = "/tmp/zevo47-line-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    std::string link = std::string(dir) + "/ttyCALC", store = std::string(dir) + "/in";
    mkdir(store.c_str(), 0700);

    int out[2];
    if (pipe(out) != 0) return 1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        execl(sim.c_str(), sim.c_str(), "--link", link.c_str(), "--store", store.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string said;
    char c;
    while (said.find("READY") == std::string::npos && read(out[0], &c, 1) == 1) said += c;
    if (said.find("READY") == std::string::npos) {
        std::fprintf(stderr, "%s did not start\n", sim.c_str());
        return 1;
    }

    // The calculator's end of the cable, and the PC's port.
    g_calc_fd = open(link.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    if (g_calc_fd < 0 || tcgetattr(g_calc_fd, &t) != 0) return 1;
    cfmakeraw(&t);
    tcsetattr(g_calc_fd, TCSANOW, &t);
    if (pipe2(g_pc_pipe, O_NONBLOCK) != 0) return 1;
    g_to_calc.to = g_calc_fd;
    g_to_pc.to = g_pc_pipe[1];
    SerialPort port{};
    port.read = port_read;
    port.write = port_write;
    port.pending_out = port_pending_out;
    port.modem = port_modem;
    port.set_break = port_set_break;
    port.rx = WaitSource{g_pc_pipe[0], POLLIN, nullptr, nullptr, nullptr};
    port.tx = WaitSource{-1, 0, port_always, port_now, nullptr};
    Link* pc = link_attach(&port);
    std::thread wire(cable);

    std::vector<uint8_t> file = group_file(4, 7472);
    // File names are relative to the data directory, the current one.
    if (chdir(dir) != 0) return 1;
    std::string name = "LINE.47G";
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size()) return 1;
    std::fclose(f);

    auto t0 = Clock::now();
    int16_t r = send_file(CoreContext{}, *pc, name.c_str(), 17);
    auto elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    // The cable delivers what is still on its way (the last answers) before it stops.
    wait_for(2000, [] {
        std::lock_guard<std::mutex> hold(g_lock);
        return g_to_calc.queue.empty() && g_to_pc.queue.empty();
    });
    g_stop = true;
    wire.join();
    link_close(pc);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);

    long bytes = g_to_calc.bytes + g_to_pc.bytes;
    double line = static_cast<double>(bytes) * 10.0 / 9600.0;
    std::printf("result %d (%s)\n", r, result_word(r));
    std::printf("file %zu bytes; on the line: PC to calculator %ld, calculator to PC %ld\n", file.size(),
                g_to_calc.bytes, g_to_pc.bytes);
    std::printf("line time of those bytes at 9600 baud %.3f s, elapsed %.3f s, ratio %.4f\n", line, elapsed,
                elapsed / line);
    if (chdir("/") != 0) return 1;
    std::string cmd = std::string("rm -rf '") + dir + "'";
    return std::system(cmd.c_str()) == 0 && r == RES_OK ? 0 : 1;
}
