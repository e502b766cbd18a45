// pagepng: writes PNG pictures of the program's main screens.
//
//   pagepng DIR    writes DIR/main.png, DIR/send.png, DIR/utilities.png,
//                  DIR/setup.png and DIR/about.png
//
// Each picture runs the program's own main screen and main loop headless,
// on the virtual clock, with a few keys: it is the screen as a user sees it
// when the keys have been typed and the program waits for the next one.
// The page is drawn with the calculator's 16-line glyphs (ui/page_png.h).
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "app/app.h"
#include "screens/menus.h"
#include "screens/state.h"
#include "ui/page_png.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace {
struct Picture {
    const char* name;
    std::vector<uint16_t> keys;
};

// The keys still to type, and the page once they are all taken.
struct Feed {
    const std::vector<uint16_t>* keys;
    size_t next;
    bool captured;
    uint16_t page[VIDEO_ROWS * VIDEO_COLS];
    VideoCursor cursor;
};
Feed g_feed;
}  // namespace

// At every wait: hand over the next key a second later, or, when all are
// taken, keep the page the program shows now.
static void pagepng_present() {
    if (kbd_script_left() > 0 || g_feed.captured) return;
    if (g_feed.next < g_feed.keys->size()) {
        kbd_script_push((*g_feed.keys)[g_feed.next++], clock_now_ms() + 1000);
        return;
    }
    std::memcpy(g_feed.page, g_video_page, sizeof g_feed.page);
    g_feed.cursor = g_video_cursor;
    g_feed.captured = true;
}

// Runs the main screen with the picture's keys; gives 0 or -1.
static int pagepng_take(const Picture& p, const std::string& dir) {
    clock_set_virtual(true);
    kbd_set_source(nullptr);
    kbd_script_reset();
    win_reset_all();
    video_cursor_reset();
    screen_init(false);
    screen_show_cursor(false);
    if (menus_create() < 0 || win_create_fixed() < 0 || app_draw_main_screen() < 0) return -1;
    g_feed = Feed{&p.keys, 0, false, {}, {}};
    video_set_presenter(pagepng_present);
    app_main_loop();
    video_set_presenter(nullptr);
    if (!g_feed.captured) return -1;
    std::string path = dir + "/" + p.name + ".png";
    if (page_png_write(path.c_str(), g_feed.page, VIDEO_COLS, VIDEO_ROWS, &g_feed.cursor) != 0) return -1;
    std::printf("%s\n", path.c_str());
    return 0;
}

int main(int argc, char** argv) {
    // An option is not a directory to write into ("pagepng --help").
    bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs("usage: pagepng DIR\nWrites DIR/main.png, DIR/send.png, DIR/utilities.png, DIR/setup.png and\n"
                   "DIR/about.png: the pictures of the README.\n",
                   help ? stdout : stderr);
        return help ? 0 : 2;
    }
    std::string dir = argv[1];
    mkdir(dir.c_str(), 0777);
    // The settings the pictures show: COM1, an Epson, a data directory of a user's.
    static RunSettings run;
    std::snprintf(run.data_dir, sizeof run.data_dir, "/home/user/calculator");
    state_use(&run);
    const Picture pictures[] = {
        {"main", {}},
        {"send", {KEY_F1, KEY_DOWN, KEY_DOWN, KEY_DOWN}},
        {"utilities", {KEY_F5}},
        {"setup", {KEY_F5, kbd_code_for_char('s')}},
        {"about", {KEY_F5, kbd_code_for_char('a')}},
    };
    int failed = 0;
    for (const Picture& p : pictures) {
        if (pagepng_take(p, dir) == 0) continue;
        std::fprintf(stderr, "pagepng: %s could not be drawn\n", p.name);
        failed = 1;
    }
    return failed;
}
