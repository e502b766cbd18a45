// cli_bench: the command line run as a user runs it, against the calculator
// simulator on a pseudo-terminal that keeps the pace of a 9600-baud line
// (vx47sim --pace 9600), and against ls -l.
//
// - send_one_ratio: `zevo47 send` of one small variable, from the start of
//   the program to its end, over the ideal: the line time of the bytes both
//   ways (10 bits each at 9600 baud, counted from the simulator's log) and
//   one flush's quiet line (2 ticks of 18.2 Hz) before the first packet.
//   Median of five runs (a little below 1 is possible: the program may end
//   while its last bytes, up to a UART's 16, are still on their way).
//   Target: at most 1.1 (the Send screen's).
// - progress_per_second: redraws of the progress line on standard error (a
//   pseudo-terminal) per second of a 16 KB send, and progress_bytes the
//   bytes written there. Target: at most about ten redraws a second.
// - list_memory_ratio, list_time_ratio: `zevo47 list` of a folder of
//   100,000 variable files against `ls -l` of it: the largest resident set
//   and the elapsed time (medians of five runs of each, in turns). Target:
//   at most 1 each.
// - text_import_ratio, text_export_ratio: `zevo47 import` and `zevo47
//   export` of the largest variables (a tokenized program of 42,700 token
//   bytes from its 55 KB text, a list of 2800 numbers and a 56 x 50 matrix
//   as CSV and as JSON) against `cat` of the same text into /dev/null:
//   the elapsed times, medians of eleven runs of each, the largest ratio
//   of the kinds (both start a process: the figure is what a user waits,
//   the program's start included). Target: a small factor (at most 5).
//
// Run: zevo47_cli_bench (Google Benchmark; the figures are its counters).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_files.h"
#include "support/sim_process.h"

namespace {

const std::string ZEVO47 = ZEVO_BINARY_DIR "/zevo47";

struct Ran {
    int status;
    double seconds;
    long max_rss_kb;
    std::string err;   // what went to standard error (a pseudo-terminal when err_tty)
};

// Runs argv in dir with stdin and stdout from and to /dev/null, standard
// error into a pipe or a pseudo-terminal, a settings place of its own.
Ran run(const std::vector<std::string>& argv, const std::string& dir, bool err_tty = false) {
    int master = -1, slave = -1, err[2] = {-1, -1};
    if (err_tty) {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::abort();
    } else if (pipe(err) != 0) {
        std::abort();
    }
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(err_tty ? slave : err[1], 2);
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int from = err_tty ? master : err[0];
    if (err_tty) close(slave);
    else close(err[1]);
    Ran r{};
    char buf[4096];
    for (;;) {
        pollfd p{from, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            ssize_t n = read(from, buf, sizeof buf);
            if (n > 0) {
                r.err.append(buf, static_cast<size_t>(n));
                continue;
            }
        }
        int status;
        rusage use{};
        if (wait4(pid, &status, WNOHANG, &use) == pid) {
            r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            r.max_rss_kb = use.ru_maxrss;
            while (poll(&p, 1, 0) > 0) {   // what is still on its way
                ssize_t n = read(from, buf, sizeof buf);
                if (n <= 0) break;
                r.err.append(buf, static_cast<size_t>(n));
            }
            break;
        }
    }
    close(from);
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The bytes on the line both ways from packet `from` of the simulator's log on.
long line_bytes(const SimProcess& sim, size_t from) {
    std::vector<SimLoggedPacket> packets = sim.packets();
    long n = 0;
    for (size_t i = from; i < packets.size(); ++i) n += static_cast<long>(packets[i].bytes.size());
    return n;
}

constexpr double BYTE_SECONDS = 10.0 / 9600.0;
constexpr double FLUSH_SECONDS = 2 * 10000.0 / 182 / 1000;   // a 2-tick quiet line

void BM_SendOneSmallVariable(benchmark::State& state) {
    SimProcess sim;
    if (!sim.start("bench-send", 0, {"--pace", "9600"})) std::abort();
    std::string dir = bench_make_dir("send-bench");
    bench_write(dir + "/L1.47L", bench_list_file("L1", "", 2));
    std::vector<double> ratios, walls, ideals;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            size_t before = sim.packets().size();
            Ran r = run({ZEVO47, "send", "--port", sim.link, "L1.47L"}, dir);
            if (r.status != 0) {
                std::fprintf(stderr, "cli_bench: send failed (%d): %s\n", r.status, r.err.c_str());
                std::abort();
            }
            // The last answer may still be on its way into the log.
            long bytes = 0;
            for (int wait = 0; wait < 20 && (bytes = line_bytes(sim, before)) == 0; ++wait) usleep(50000);
            double ideal = static_cast<double>(bytes) * BYTE_SECONDS + FLUSH_SECONDS;
            walls.push_back(r.seconds);
            ideals.push_back(ideal);
            ratios.push_back(r.seconds / ideal);
        }
    }
    state.counters["send_one_s"] = median(walls);
    state.counters["ideal_s"] = median(ideals);
    state.counters["send_one_ratio"] = median(ratios);
    bench_remove_dir(dir);
}
BENCHMARK(BM_SendOneSmallVariable)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ProgressLineOf16KSend(benchmark::State& state) {
    SimProcess sim;
    if (!sim.start("bench-progress", 0, {"--pace", "9600"})) std::abort();
    std::string dir = bench_make_dir("progress-bench");
    bench_write(dir + "/BIG.47L", bench_list_file("BIG", "", 1638));
    Ran r{};
    for (auto _ : state) r = run({ZEVO47, "send", "--port", sim.link, "BIG.47L"}, dir, true);
    if (r.status != 0) {
        std::fprintf(stderr, "cli_bench: send failed (%d): %s\n", r.status, r.err.c_str());
        std::abort();
    }
    long redraws = 0;
    const std::string erase = "\r\033[K";
    for (size_t at = r.err.find(erase); at != std::string::npos; at = r.err.find(erase, at + 1))
        if (at + erase.size() < r.err.size() && r.err[at + erase.size()] != '\r') ++redraws;
    state.counters["send_s"] = r.seconds;
    state.counters["progress_redraws"] = static_cast<double>(redraws);
    state.counters["progress_bytes"] = static_cast<double>(r.err.size());
    state.counters["progress_per_second"] = static_cast<double>(redraws) / r.seconds;
    bench_remove_dir(dir);
}
BENCHMARK(BM_ProgressLineOf16KSend)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ListOf100000Files(benchmark::State& state) {
    std::string dir = bench_make_dir("list-bench");
    for (int i = 0; i < 100000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "V%06d", i);
        bench_write(dir + "/" + name + ".47L", bench_list_file(name, std::string("Measurements of ") + name, 4));
    }
    std::vector<double> list_s, ls_s, list_kb, ls_kb;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            Ran a = run({ZEVO47, "list", dir}, "/");
            Ran b = run({"ls", "-l", dir}, "/");
            if (a.status != 0 || b.status != 0) std::abort();
            list_s.push_back(a.seconds);
            ls_s.push_back(b.seconds);
            list_kb.push_back(static_cast<double>(a.max_rss_kb));
            ls_kb.push_back(static_cast<double>(b.max_rss_kb));
        }
    }
    state.counters["list_MB"] = median(list_kb) / 1024;
    state.counters["ls_MB"] = median(ls_kb) / 1024;
    state.counters["list_memory_ratio"] = median(list_kb) / median(ls_kb);
    state.counters["list_s"] = median(list_s);
    state.counters["ls_s"] = median(ls_s);
    state.counters["list_time_ratio"] = median(list_s) / median(ls_s);
    bench_remove_dir(dir);
}
BENCHMARK(BM_ListOf100000Files)->Iterations(1)->Unit(benchmark::kMillisecond);

// Writes text into path.
void write_text(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) std::abort();
}

// A number of 14 digits and an exponent, different for each i.
std::string bench_number(int i) {
    char b[32];
    std::snprintf(b, sizeof b, "%s%d.%013dE%d", i % 3 ? "" : "-", 1 + i % 9, (i * 7919) % 1000000, i % 199 - 99);
    return b;
}

void BM_TextOfTheLargestVariables(benchmark::State& state) {
    std::string dir = bench_make_dir("text-bench");
    std::string program, list, matrix;
    for (int i = 0; i < 6100; ++i) program += "Disp A+B\n";   // 7 token bytes a line
    for (int i = 0; i < 2800; ++i) list += bench_number(i) + "\n";
    for (int r = 0; r < 56; ++r)
        for (int c = 0; c < 50; ++c) matrix += bench_number(r * 50 + c) + (c == 49 ? "\n" : ",");
    write_text(dir + "/prog.txt", program);
    write_text(dir + "/big.csv", list);
    write_text(dir + "/m.csv", matrix);
    struct Kind {
        const char* text;
        std::vector<std::string> import, exp;
    };
    const Kind kinds[] = {
        {"prog.txt", {"prog.txt", "--as", "program", "--tokens", "--name", "P"}, {"P.47P", "-o", "-"}},
        {"big.csv", {"big.csv", "--as", "list", "--name", "L"}, {"L.47L", "--format", "csv", "-o", "-"}},
        {"m.csv", {"m.csv", "--as", "matrix", "--name", "M"}, {"M.47M", "--format", "csv", "-o", "-"}},
        {"l.json", {"l.json"}, {"L.47L", "--format", "json", "-o", "-"}},
    };
    double import_ratio = 0, export_ratio = 0;
    for (auto _ : state) {
        for (const Kind& k : kinds) {
            if (std::string(k.text) == "l.json") {   // the list's JSON, as export writes it
                std::vector<std::string> a{"sh", "-c", ZEVO47 + " export L.47L --format json -o l.json --on-exists overwrite"};
                if (run(a, dir).status != 0) std::abort();
            }
            std::vector<double> imports, exports, cats;
            for (int i = 0; i < 11; ++i) {
                std::vector<std::string> im{ZEVO47, "import"};
                im.insert(im.end(), k.import.begin(), k.import.end());
                im.insert(im.end(), {"-o", ".", "--on-exists", "overwrite"});
                std::vector<std::string> ex{ZEVO47, "export"};
                ex.insert(ex.end(), k.exp.begin(), k.exp.end());
                Ran a = run(im, dir), b = run(ex, dir), c = run({"cat", k.text}, dir);
                if (a.status != 0 || b.status != 0 || c.status != 0) {
                    std::fprintf(stderr, "cli_bench: %s: %s%s\n", k.text, a.err.c_str(), b.err.c_str());
                    std::abort();
                }
                imports.push_back(a.seconds);
                exports.push_back(b.seconds);
                cats.push_back(c.seconds);
            }
            std::string name = k.text;
            state.counters["import_s " + name] = median(imports);
            state.counters["export_s " + name] = median(exports);
            state.counters["cat_s " + name] = median(cats);
            import_ratio = std::max(import_ratio, median(imports) / median(cats));
            export_ratio = std::max(export_ratio, median(exports) / median(cats));
        }
    }
    state.counters["text_import_ratio"] = import_ratio;
    state.counters["text_export_ratio"] = export_ratio;
    bench_remove_dir(dir);
}
BENCHMARK(BM_TextOfTheLargestVariables)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
