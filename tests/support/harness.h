// harness.h: running the program's real screen code headless and reading
// the screen back.
//
// Principles of operation: nothing is drawn to a terminal. The screen code
// writes the 80 x 25 page as usual; the harness installs itself as the
// page's presenter, which every wait calls before it blocks. That moment is
// the one a user sees: at each wait the harness records the page, and when
// the program waits for keys it hands over the next queued key (one key per
// wait, and only to a wait for keys, so a screen that empties the keyboard
// before reading or after a pause never loses a queued key). Time is the
// virtual clock: a queued key becomes available a few "thinking" seconds of
// virtual time after the wait began, which costs no real time. When the
// queue is empty the next blocking read finds nothing: the keyboard then
// gives Escape so that the screen unwinds, and hx_ran_dry() tells the test.
//
// Keys queued with hx_key/hx_text are handed over only while the user abort
// is not armed; while a transfer runs (armed) only keys queued with
// hx_key_armed are, as the watcher sees them (Escape raises the abort).
//
// Snapshots: hx_at(n) is the page as it was while the program waited for
// key n (0 = the first queued key); hx_dry() the page when the queue ran
// dry, that is what the screen shows at its last wait.
//
// Example: assert what a message box shows while it is open, and that
// closing it restores the list underneath.
//
//   TEST_F(HxTest, NoFilesBoxShowsAndCloses) {
//       hx_key(KEY_ENTER);                    // key 0 closes the box
//       show_no_files_box();                  // the screen function under test
//       EXPECT_EQ(hx_at(0).text(23, 16, 32), "No files of this type were found.");
//       EXPECT_EQ(hx_at(0).attr(21, 15), screen_attr(WHITE, RED));
//       EXPECT_EQ(hx_page().text(0), hx_background().text(0));
//   }
//
// HxTest (below) calls hx_begin in SetUp; on a failed test TearDown writes
// the page as text and as a PNG with the calculator's glyphs into
// <build>/test-output/<Suite>.<Test>.{txt,png} (and the dry snapshot as
// <Suite>.<Test>.dry.png when there is one) and prints the text dump.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/video.h"
#include "screens/state.h"

// A copy of the page and the cursor.
struct HxScreen {
    uint16_t cells[VIDEO_ROWS * VIDEO_COLS];
    VideoCursor cursor;

    uint8_t code(int col, int row) const { return static_cast<uint8_t>(cells[row * VIDEO_COLS + col] & 0xFF); }
    uint8_t attr(int col, int row) const { return static_cast<uint8_t>(cells[row * VIDEO_COLS + col] >> 8); }
    // len cells from (col, row) as UTF-8 with the calculator glyphs (len -1: to the row's end).
    std::string text(int col, int row, int len = -1) const;
    std::string text(int row) const { return text(0, row, VIDEO_COLS); }
    // len cells from (col, row) as calculator codes, one byte each.
    std::string codes(int col, int row, int len = -1) const;
    // The first row whose codes contain needle at or after from_row, or -1;
    // col (when given) receives the column.
    int find(const char* needle, int* col = nullptr, int from_row = 0) const;
    // The whole screen as text rows, with a ruler and an attribute map.
    std::string dump() const;
    // Writes the screen as a PNG (the calculator's 16-line glyphs); 0 or -1.
    int write_png(const char* path) const;
};

struct HxOptions {
    bool mono = false;              // the monochrome colour table
    bool fixed_windows = true;      // create the program's fixed windows (win_create_fixed)
    bool save_background = true;    // save the (blank LIGHTGRAY on BLACK) page as the background window
    uint64_t think_ms = 5000;       // virtual time between a wait and its queued key
};

// Fresh state: virtual clock at 0, empty key queue and keyboard, abort
// disarmed, no windows, a page of blanks in LIGHTGRAY on BLACK, the screen
// initialised, and as the options say the fixed windows and the background.
void hx_begin(const HxOptions& options = HxOptions());
// Removes the presenter and every window; the clock goes back to real time.
void hx_end();
// The run's settings that hx_begin hands the screens (screens/state.h),
// fresh for each test: COM1, an Epson, no data directory, no printer, and
// COM devices that name no device. A test sets what its case needs here.
RunSettings& hx_settings();

// Queue keys for the program (full BIOS codes, keyboard.h; letters via
// kbd_code_for_char as hx_text does).
void hx_key(uint16_t code);
void hx_keys(std::initializer_list<uint16_t> codes);
void hx_text(const char* text);
// A key for a running transfer: handed over only while the abort is armed,
// after_ms of virtual time after such a wait began (Escape = the user abort).
void hx_key_armed(uint16_t code, uint64_t after_ms = 0);
size_t hx_keys_left();      // queued keys not handed over yet
size_t hx_keys_taken();     // keys handed over so far
bool hx_ran_dry();          // a blocking read found the queue empty

// Screens.
HxScreen hx_page();                   // the page now
const HxScreen& hx_at(size_t n);      // the page while the program waited for key n (fails the test if it never did)
const HxScreen& hx_dry();             // the page at the wait that found the queue empty
HxScreen hx_background();             // the background window's cells (the saved main screen)
// Runs fn once, with the page, at the first wait for key n (before it is handed over).
void hx_on_wait(size_t n, std::function<void(const HxScreen&)> fn);

// The fixture: hx_begin in SetUp (with options()), the failure output and hx_end in TearDown.
class HxTest : public ::testing::Test {
protected:
    virtual HxOptions options() const { return HxOptions(); }
    void SetUp() override;
    void TearDown() override;
};

// Writes the page (and the dry snapshot) of the running test into the
// test-output directory; gives the PNG path (done by HxTest on failure).
std::string hx_write_failure_output(const char* why);
