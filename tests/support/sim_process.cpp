// sim_process.cpp: starting, reading and ending the simulator process.
//
// The pipes to the child are made close-on-exec, so the simulator inherits
// only its standard input and output, not the test's other descriptors. Its
// log has one line per packet: time, "PC" or "CALC", "#n", id, command,
// name, "len=N", then for a payload "data=" with the bytes in hex and
// "sum=XXXX"; other lines are notes.
#include "support/sim_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/wait_for.h"

namespace {

constexpr int SIM_READY_LIMIT_MS = 10000;

// Reads the child's first line of output within the time limit.
std::string sim_first_line(int fd) {
    std::string said;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(SIM_READY_LIMIT_MS);
    while (said.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char c;
        if (read(fd, &c, 1) != 1) break;
        said += c;
    }
    return said;
}

}  // namespace

bool SimProcess::start(const char* tag, unsigned features, const std::vector<std::string>& extra) {
    stop();
    std::string name = std::string("/tmp/zevo47-") + tag + "-XXXXXX";
    if (!mkdtemp(name.data())) return false;
    dir = name;
    link = dir + "/ttyCALC";
    log = dir + "/link.log";
    std::vector<std::string> args = {SIM_PROGRAM, "--link", link, "--log", log, "--watch-stdin"};
    if (features & SIM_STORE) {
        store = dir + "/in";
        if (mkdir(store.c_str(), 0700) != 0) return false;
        args.insert(args.end(), {"--store", store});
    }
    if (features & SIM_CONTROL) {
        control = dir + "/control";
        args.insert(args.end(), {"--control", control});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_sim = in[1];
    std::string said = pid > 0 ? sim_first_line(out[0]) : "";
    close(out[0]);
    return said.rfind("READY", 0) == 0;
}

void SimProcess::stop() {
    if (to_sim >= 0) close(to_sim);
    to_sim = -1;
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
    if (!dir.empty()) {
        std::error_code error;
        std::filesystem::remove_all(dir, error);
        if (error) ADD_FAILURE() << "cannot remove " << dir << ": " << error.message();
    }
    dir.clear();
    link.clear();
    log.clear();
    store.clear();
    control.clear();
}

std::string SimProcess::log_text() const {
    std::ifstream f(log);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<SimLoggedPacket> SimProcess::packets() const {
    std::vector<SimLoggedPacket> out;
    std::istringstream lines(log_text());
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream w(line);
        std::string t, who, number, id, cmd, name, len;
        w >> t >> who;
        if (who != "PC" && who != "CALC") continue;
        w >> number >> id >> cmd >> name >> len;
        SimLoggedPacket p{who == "PC", {}};
        unsigned length = static_cast<unsigned>(std::stoul(len.substr(4)));
        p.bytes = {static_cast<uint8_t>(std::stoul(id, nullptr, 16)), static_cast<uint8_t>(std::stoul(cmd, nullptr, 16)),
                   static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
        std::string field;
        bool in_data = false;
        while (w >> field) {
            if (field.rfind("data=", 0) == 0) {
                in_data = true;
                field = field.substr(5);
            }
            if (field.rfind("sum=", 0) == 0) {
                unsigned sum = static_cast<unsigned>(std::stoul(field.substr(4), nullptr, 16));
                p.bytes.push_back(static_cast<uint8_t>(sum & 0xFF));
                p.bytes.push_back(static_cast<uint8_t>(sum >> 8));
                break;
            }
            if (in_data) p.bytes.push_back(static_cast<uint8_t>(std::stoul(field, nullptr, 16)));
        }
        out.push_back(p);
    }
    return out;
}

Bytes SimProcess::from_pc(size_t expected) const {
    Bytes all;
    wait_for(2000, [&] {
        all.clear();
        for (const SimLoggedPacket& p : packets())
            if (p.from_pc) all.insert(all.end(), p.bytes.begin(), p.bytes.end());
        return all.size() >= expected;
    }, 10);
    return all;
}

// Writes one line to a control pipe.
static void sim_tell(const std::string& path, const std::string& line) {
    int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0) return;
    std::string text = line + "\n";
    if (write(fd, text.data(), text.size()) < 0) {
        // the simulator has gone: the test sees the line's effect missing
    }
    close(fd);
}

void SimProcess::tell(const std::string& line) const { sim_tell(control, line); }

void SimProcess::later(const std::string& line, int after_ms) const {
    std::thread([path = control, line, after_ms] {
        // The person at the calculator acts at a moment of their own, which the PC's side cannot show.
        std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
        sim_tell(path, line);
    }).detach();
}
