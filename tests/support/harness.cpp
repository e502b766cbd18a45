// harness.cpp: the headless screen harness (see harness.h).
//
// The harness is the page's presenter. Every wait of the program calls it
// before blocking; it records the page under the number of keys taken so
// far and, when the keyboard script is empty, puts the next queued key into
// the script a little later on the virtual clock: an ordinary key only at a
// wait for keys, a transfer's key at any wait while the abort is armed. A
// key that is not due yet and finds itself at the wrong kind of wait (an
// ordinary key at a timed wait, or under the other abort state) is taken
// back, so no pause of the screen can pump it into the keyboard buffer
// where a later flush would lose it.
#include "harness.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/crit_error.h"
#include "platform/keyboard.h"
#include "platform/wait.h"
#include "core/printer.h"
#include "screens/screen_frontend.h"
#include "screens/state.h"
#include "ui/calcfont.h"
#include "ui/menu.h"
#include "ui/page_png.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace {
struct HxKey {
    uint16_t code;
    bool armed;
    uint64_t after_ms;
};

struct HxState {
    HxOptions options;
    std::vector<HxKey> queue;
    size_t next = 0;           // the next queued key to hand over
    bool pending = false;      // a key sits in the script, not yet taken
    uint64_t pending_at = 0;
    bool dry = false;
    bool dry_seen = false;
    std::vector<HxScreen> snapshots;
    std::vector<bool> have_snapshot;
    HxScreen dry_screen;
    std::map<size_t, std::function<void(const HxScreen&)>> on_wait;
    RunSettings settings;      // the run's settings the screens use in this test
};
}  // namespace

static HxState g_hx;

static HxScreen hx_capture() {
    HxScreen s;
    std::memcpy(s.cells, g_video_page, sizeof s.cells);
    s.cursor = g_video_cursor;
    return s;
}

static size_t hx_taken() {
    // Keys handed to the script minus the one still waiting in it.
    return g_hx.next - (g_hx.pending && kbd_script_left() > 0 ? 1 : 0);
}

static void hx_present() {
    if (g_hx.pending && kbd_script_left() == 0) g_hx.pending = false;   // the program took it
    bool armed = g_abort_armed != 0;
    bool key_wait = (wait_current_flags() & WAIT_ON_KEYS) != 0;
    // Whether this wait may be handed the queued key k.
    auto fits = [&](const HxKey& k) { return k.armed == armed && (armed || key_wait); };
    uint64_t now = clock_now_ms();
    if (g_hx.pending && now < g_hx.pending_at && !fits(g_hx.queue[g_hx.next - 1])) {
        // Not due yet and meant for another kind of wait: take it back.
        kbd_script_reset();
        g_hx.pending = false;
        --g_hx.next;
    }
    if (!g_hx.pending && g_hx.next < g_hx.queue.size() && fits(g_hx.queue[g_hx.next])) {
        const HxKey& k = g_hx.queue[g_hx.next++];
        g_hx.pending_at = now + (k.armed ? k.after_ms : g_hx.options.think_ms);
        kbd_script_push(k.code, g_hx.pending_at);
        g_hx.pending = true;
    }
    size_t n = hx_taken();
    if (n >= g_hx.snapshots.size()) {
        g_hx.snapshots.resize(n + 1);
        g_hx.have_snapshot.resize(n + 1, false);
    }
    g_hx.snapshots[n] = hx_capture();
    g_hx.have_snapshot[n] = true;
    if (g_hx.pending && now >= g_hx.pending_at) {
        // This is the last look before the key is taken.
        auto it = g_hx.on_wait.find(n);
        if (it != g_hx.on_wait.end()) {
            auto fn = std::move(it->second);
            g_hx.on_wait.erase(it);
            fn(g_hx.snapshots[n]);
        }
    }
    if (!g_hx.pending && g_hx.next >= g_hx.queue.size()) {
        g_hx.dry_screen = g_hx.snapshots[n];
        g_hx.dry_seen = true;
    }
    if (kbd_starved()) g_hx.dry = true;
}

void hx_begin(const HxOptions& options) {
    g_hx = HxState();
    g_hx.options = options;
    clock_set_virtual(true);
    kbd_set_source(nullptr);
    kbd_script_reset();
    kbd_abort_disarm();
    crit_clear();
    // A screen may open its COM port again (after a failed start or a line
    // gone away): no test reaches the machine's own serial lines that way.
    for (int port = 1; port <= 4; ++port)
        std::snprintf(g_hx.settings.com_device[port], DEVICE_PATH_MAX, "/nonexistent/zevo47-test-com%d", port);
    state_use(&g_hx.settings);
    win_reset_all();
    screens_printer() = Printer{};   // the printer as the program starts
    video_cursor_reset();
    screen_init(options.mono);
    screen_show_cursor(false);
    screen_fill_rect(0, 0, VIDEO_COLS - 1, VIDEO_ROWS - 1, LIGHTGRAY, BLACK, ' ');
    if (options.fixed_windows) {
        EXPECT_EQ(win_create_fixed(), 0);
    }
    if (options.save_background) {
        EXPECT_GT(win_save_screen(VIDEO_COLS, VIDEO_ROWS), 0);
    }
    video_set_presenter(hx_present);
}

void hx_end() {
    video_set_presenter(nullptr);
    state_use(nullptr);
    win_reset_all();
    kbd_script_reset();
    kbd_abort_disarm();
    clock_set_virtual(false);
}

RunSettings& hx_settings() { return g_hx.settings; }

void hx_key(uint16_t code) { g_hx.queue.push_back({code, false, 0}); }

void hx_keys(std::initializer_list<uint16_t> codes) {
    for (uint16_t c : codes) hx_key(c);
}

void hx_text(const char* text) {
    for (; *text; ++text) hx_key(kbd_code_for_char(*text));
}

void hx_key_armed(uint16_t code, uint64_t after_ms) { g_hx.queue.push_back({code, true, after_ms}); }

size_t hx_keys_left() { return g_hx.queue.size() - hx_taken(); }

size_t hx_keys_taken() { return hx_taken(); }

bool hx_ran_dry() { return g_hx.dry || kbd_starved(); }

HxScreen hx_page() { return hx_capture(); }

const HxScreen& hx_at(size_t n) {
    static HxScreen blank{};
    if (n >= g_hx.snapshots.size() || !g_hx.have_snapshot[n]) {
        ADD_FAILURE() << "the program never waited for key " << n << " (it took " << hx_taken() << " keys)";
        return blank;
    }
    return g_hx.snapshots[n];
}

const HxScreen& hx_dry() {
    if (!g_hx.dry_seen) ADD_FAILURE() << "the program never waited with the key queue empty";
    return g_hx.dry_screen;
}

HxScreen hx_background() {
    HxScreen s{};
    Window* bg = win_background();
    if (!bg) {
        ADD_FAILURE() << "no background window";
        return s;
    }
    for (int r = 0; r < VIDEO_ROWS && r < bg->height; ++r)
        for (int c = 0; c < VIDEO_COLS && c < bg->width; ++c) s.cells[r * VIDEO_COLS + c] = bg->buffer[r * bg->width + c];
    return s;
}

void hx_on_wait(size_t n, std::function<void(const HxScreen&)> fn) { g_hx.on_wait[n] = std::move(fn); }

std::string HxScreen::codes(int col, int row, int len) const {
    if (len < 0) len = VIDEO_COLS - col;
    std::string out;
    for (int i = 0; i < len; ++i) {
        int at = row * VIDEO_COLS + col + i;
        if (at < 0 || at >= VIDEO_ROWS * VIDEO_COLS) break;
        out.push_back(static_cast<char>(cells[at] & 0xFF));
    }
    return out;
}

std::string HxScreen::text(int col, int row, int len) const {
    std::string raw = codes(col, row, len);
    std::vector<char> out(raw.size() * 4 + 1);
    charset_to_utf8(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(), out.data(), out.size(), true);
    return std::string(out.data());
}

int HxScreen::find(const char* needle, int* col, int from_row) const {
    for (int r = from_row < 0 ? 0 : from_row; r < VIDEO_ROWS; ++r) {
        size_t at = codes(0, r).find(needle);
        if (at == std::string::npos) continue;
        if (col) *col = static_cast<int>(at);
        return r;
    }
    return -1;
}

std::string HxScreen::dump() const {
    std::string out = "    0         1         2         3         4         5         6         7\n";
    out += "    01234567890123456789012345678901234567890123456789012345678901234567890123456789\n";
    char num[8];
    for (int r = 0; r < VIDEO_ROWS; ++r) {
        std::snprintf(num, sizeof num, "%2d |", r);
        out += num + text(r) + "|\n";
    }
    out += "attributes (row: from-to=attr):\n";
    for (int r = 0; r < VIDEO_ROWS; ++r) {
        std::snprintf(num, sizeof num, "%2d:", r);
        out += num;
        int start = 0;
        for (int c = 1; c <= VIDEO_COLS; ++c) {
            if (c < VIDEO_COLS && attr(c, r) == attr(start, r)) continue;
            char run[24];
            std::snprintf(run, sizeof run, " %d-%d=%02X", start, c - 1, attr(start, r));
            out += run;
            start = c;
        }
        out += "\n";
    }
    char cur[64];
    std::snprintf(cur, sizeof cur, "cursor (%d, %d) %s\n", cursor.col, cursor.row, cursor.visible ? "shown" : "hidden");
    return out + cur;
}

int HxScreen::write_png(const char* path) const { return page_png_write(path, cells, VIDEO_COLS, VIDEO_ROWS, &cursor); }

std::string hx_write_failure_output(const char* why) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string dir = std::string(ZEVO_BINARY_DIR) + "/test-output";
    mkdir(dir.c_str(), 0777);
    std::string base = dir + "/" + (info ? std::string(info->test_suite_name()) + "." + info->name() : "screen");
    for (char& c : base)
        if (c == '/' && &c > &base[dir.size()]) c = '_';
    HxScreen page = hx_capture();
    std::string png = base + ".png";
    page.write_png(png.c_str());
    if (g_hx.dry_seen) g_hx.dry_screen.write_png((base + ".dry.png").c_str());
    FILE* f = std::fopen((base + ".txt").c_str(), "w");
    if (f) {
        std::fprintf(f, "%s\n%s", why, page.dump().c_str());
        std::fclose(f);
    }
    return png;
}

void HxTest::SetUp() { hx_begin(options()); }

void HxTest::TearDown() {
    if (HasFailure()) {
        std::string png = hx_write_failure_output("screen at the end of the failed test");
        std::printf("screen at the end of the test (picture: %s):\n%s", png.c_str(), hx_page().dump().c_str());
    }
    hx_end();
}
