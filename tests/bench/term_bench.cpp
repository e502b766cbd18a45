// term_bench: the bytes the terminal presenter sends.
//
// The program's own main screen and main loop run on the virtual clock
// with scripted keys, as pagepng runs them, with the real presenter
// (platform/term.cpp) on a pseudo-terminal of type xterm-256color in a
// UTF-8 locale; every byte it writes is counted against the step (the key
// and what the program draws for it) that made it. Two figures:
//
// - pulldown_ratio: the bytes of opening the Send pull-down on an 80 x 24
//   terminal over those on 80 x 25 (the page is the same; on 24 rows one
//   row is left out). Target: at most 1.1.
// - repaint_ratio: the bytes of a full repaint over the least that such a
//   repaint needs, for the main screen, the open Send pull-down and a file
//   list (the largest of the three). The least: the screen cleared in the
//   page's background colour, then for each run of cells that differ from
//   that blank one cursor address, a colour change only where the colour
//   changes (a blank's foreground never counts), and the characters in
//   UTF-8. Target: at most 1.3.
//
// Run: zevo47_term_bench (Google Benchmark; the figures are its counters).
// TERM_BENCH_STEPS=1 also prints each step's bytes on 80 x 25 and 80 x 24
// and the least repaint of its page; TERM_BENCH_DUMP=PREFIX writes the
// bytes of each full repaint to PREFIX.<step>.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench_files.h"
#include "term_bench_caps.h"
#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/term.h"
#include "platform/video.h"
#include "screens/menus.h"
#include "screens/state.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace {

// One step: its keys, and then (repaint) a full repaint of what is shown.
struct Step {
    const char* what;
    std::vector<uint16_t> keys;
    bool repaint;
};

struct Run {
    const std::vector<Step>* steps;
    size_t step, key;
    int master;
    VideoPresenter real;
    std::vector<long> bytes;                         // per step
    std::vector<std::vector<uint16_t>> pages;        // the page at the end of each step
};
Run g_run;

std::string g_sent;   // the bytes of the last drain

long drain(int fd) {
    long n = 0;
    char buf[65536];
    g_sent.clear();
    for (;;) {
        ssize_t got = read(fd, buf, sizeof buf);
        if (got <= 0) return n;
        n += got;
        g_sent.append(buf, static_cast<size_t>(got));
    }
}

// At every wait: present, count, and hand over the next key a second later.
void bench_present() {
    Run& r = g_run;
    r.real();
    if (r.step < r.bytes.size()) r.bytes[r.step] += drain(r.master);
    if (kbd_script_left() > 0) return;
    for (;;) {
        if (r.step >= r.steps->size()) return;
        const Step& s = (*r.steps)[r.step];
        if (r.key < s.keys.size()) {
            kbd_script_push(s.keys[r.key++], clock_now_ms() + 1000);
            return;
        }
        if (s.repaint && r.key == s.keys.size()) {
            term_repaint_all();
            r.real();
            r.bytes[r.step] += drain(r.master);
            if (const char* dump = std::getenv("TERM_BENCH_DUMP")) {
                FILE* f = std::fopen((std::string(dump) + "." + std::to_string(r.step)).c_str(), "wb");
                if (f) {
                    std::fwrite(g_sent.data(), 1, g_sent.size(), f);
                    std::fclose(f);
                }
            }
        }
        // The step is done: its page is what the terminal shows now.
        r.pages[r.step].assign(g_video_page, g_video_page + VIDEO_ROWS * VIDEO_COLS);
        ++r.step;
        r.key = 0;
    }
}

// The run's settings the screens use while the steps run.
RunSettings g_settings;

// Runs the steps on a terminal of 80 x rows; gives the bytes of each.
std::vector<long> run_steps(const std::vector<Step>& steps, const char* type, int rows,
                            std::vector<std::vector<uint16_t>>* pages, TermCaps* caps) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = static_cast<unsigned short>(rows);
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) std::abort();
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    setenv("LC_ALL", "C.UTF-8", 1);
    for (int row = 0; row < VIDEO_ROWS; ++row)
        for (int col = 0; col < VIDEO_COLS; ++col) video_set_cell(col, row, 0x0720);
    bool mono = false;
    char msg[256];
    if (term_start_fds(slave, slave, type, &mono, msg, sizeof msg) != 0) {
        std::fprintf(stderr, "term_bench: %s\n", msg);
        std::abort();
    }
    drain(master);
    kbd_set_source(nullptr);
    g_run = Run{&steps, 0, 0, master, video_presenter(), std::vector<long>(steps.size()),
                std::vector<std::vector<uint16_t>>(steps.size())};
    clock_set_virtual(true);
    g_settings.exit_requested = 0;
    state_use(&g_settings);
    kbd_script_reset();
    win_reset_all();
    screen_init(mono);
    screen_show_cursor(false);
    if (menus_create() < 0 || win_create_fixed() < 0 || app_draw_main_screen() < 0) std::abort();
    video_set_presenter(bench_present);
    app_main_loop();
    video_set_presenter(g_run.real);
    term_stop();
    if (!term_caps_load(caps, type, slave)) std::abort();
    close(master);
    close(slave);
    clock_set_virtual(false);
    *pages = g_run.pages;
    return g_run.bytes;
}

// The least bytes of a full repaint of page on a terminal with caps (see the top).
long least_repaint(const std::vector<uint16_t>& page, const TermCaps& caps) {
    static const int curses_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    auto colour = [&](int pc) { return curses_of_pc[pc & 7] + ((pc & 8) && caps.colours16 ? 8 : 0); };
    const int background = 0;   // the page's blank: light grey on black
    long cost = caps.clear + (caps.bce ? caps.setab[background] : 0);
    int fg = -1, bg = caps.bce ? background : -1;
    for (int row = 0; row < VIDEO_ROWS; ++row) {
        int next_col = -1;   // where the cursor is after the last cell sent on this row
        for (int col = 0; col < VIDEO_COLS; ++col) {
            uint16_t cell = page[row * VIDEO_COLS + col];
            uint8_t code = static_cast<uint8_t>(cell & 0xFF);
            int cell_fg = colour((cell >> 8) & 15), cell_bg = colour((cell >> 12) & 15);
            bool blank = charset_unicode(code) == 0x20;
            // A terminal that clears in the background colour has painted these already.
            if (caps.bce && blank && cell_bg == background) continue;
            if (col != next_col) cost += caps.cup[row][col];
            if (!blank && cell_fg != fg) {
                cost += caps.setaf[cell_fg];
                fg = cell_fg;
            }
            if (cell_bg != bg) {
                cost += caps.setab[cell_bg];
                bg = cell_bg;
            }
            cost += static_cast<long>(std::strlen(charset_utf8(code)));
            next_col = col + 1;
        }
    }
    return cost;
}

// A terminal that clears in the background colour, and one that does not.
const char* const TERM_TYPES[] = {"xterm-256color", "tmux-256color"};

void BM_TerminalBytes(benchmark::State& state) {
    std::string dir = bench_make_dir("term-bench");
    // A full file list: 40 lists with comments.
    for (int i = 0; i < 40; ++i) {
        std::string name = "DATA" + std::to_string(i);
        bench_write(dir + "/" + name + ".47L",
                    bench_list_file(name, "Measurements of run " + std::to_string(i) + ", second series", 12));
    }
    std::snprintf(g_settings.data_dir, sizeof g_settings.data_dir, "%s", dir.c_str());
    if (chdir(dir.c_str()) != 0) std::abort();
    const std::vector<Step> steps = {
        {"start", {}, false},                       // 0: the first paint of the main screen
        {"repaint main", {}, true},                 // 1
        {"open Send", {KEY_F1}, false},             // 2
        {"repaint Send", {}, true},                 // 3
        {"close", {KEY_ESC}, false},
        {"open Recv", {KEY_F2}, false},
        {"next pull-down", {KEY_RIGHT}, false},
        {"close", {KEY_ESC}, false},
        {"file list", {KEY_F4, KEY_ENTER}, false},  // 8
        {"repaint list", {}, true},                 // 9
        {"printer box", {KEY_F1}, false},
        {"repaint box", {}, true},                  // 11
        {"close box", {KEY_ESC}, false},
        {"System Setup", {KEY_ESC, KEY_F5, static_cast<uint16_t>(kbd_code_for_char('s'))}, false},
        {"repaint Setup", {}, true},                // 14
        {"leave", {KEY_ESC, KEY_F10, KEY_ENTER}, false},
    };
    const char* type = TERM_TYPES[state.range(0)];
    state.SetLabel(type);
    TermCaps caps{};
    std::vector<long> b25, b24;
    std::vector<std::vector<uint16_t>> p25, p24;
    for (auto _ : state) {
        b25 = run_steps(steps, type, 25, &p25, &caps);
        b24 = run_steps(steps, type, 24, &p24, &caps);
    }
    if (std::getenv("TERM_BENCH_STEPS"))
        for (size_t i = 0; i < steps.size(); ++i) std::fprintf(stderr, "%-14s %6ld %6ld %6ld\n", steps[i].what, b25[i], b24[i],
                         p25[i].empty() ? 0L : least_repaint(p25[i], caps));
    state.counters["pulldown_25"] = static_cast<double>(b25[2]);
    state.counters["pulldown_24"] = static_cast<double>(b24[2]);
    state.counters["pulldown_ratio"] = static_cast<double>(b24[2]) / static_cast<double>(b25[2]);
    double worst = 0;
    const std::pair<size_t, const char*> repaints[] = {{1, "main"}, {3, "send"}, {9, "list"}, {11, "box"}, {14, "setup"}};
    for (const auto& [i, name_text] : repaints) {
        long least = least_repaint(p25[i], caps);
        double ratio = static_cast<double>(b25[i]) / static_cast<double>(least);
        std::string name = name_text;
        state.counters["repaint_" + name] = static_cast<double>(b25[i]);
        state.counters["least_" + name] = static_cast<double>(least);
        if (ratio > worst) worst = ratio;
    }
    state.counters["repaint_ratio"] = worst;
    if (chdir("/") != 0) std::abort();
    bench_remove_dir(dir);
}
BENCHMARK(BM_TerminalBytes)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
