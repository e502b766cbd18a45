// video.h: the 80 x 25 page of 16-bit cells that the program draws into.
//
// Principles of operation: this is the PC's text video buffer. Cell (c, r)
// is g_video_page[r * VIDEO_COLS + c]: character code in the low byte (the
// calculator character set), attribute in the high byte (bits 0-3 the
// foreground, 4-7 the background colour). Drawing code writes cells here and
// nothing else; a presenter copies the changed cells to the terminal. The
// terminal module installs the presenter; headless (tests) there is none and
// the page itself is what a test reads.
//
// The focus is the part of the page the user must see whatever the
// terminal's size: the front-most window (a dialog, a pull-down), or the
// whole page when none is shown. The window layer keeps it up to date; a
// presenter on a terminal smaller than the page shows at least that part.
#pragma once
#include <cstdint>

constexpr int VIDEO_COLS = 80;
constexpr int VIDEO_ROWS = 25;

extern uint16_t g_video_page[VIDEO_ROWS * VIDEO_COLS];

// The hardware cursor.
struct VideoCursor {
    int col, row;
    bool visible;
    uint8_t start_line, end_line;   // cursor shape in scan lines
};
extern VideoCursor g_video_cursor;
// The cursor as the machine starts: at (0, 0), hidden, scan lines 6 to 7.
void video_cursor_reset();

inline uint16_t video_cell(int col, int row) { return g_video_page[row * VIDEO_COLS + col]; }
inline void video_set_cell(int col, int row, uint16_t cell) { g_video_page[row * VIDEO_COLS + col] = cell; }

// Copies the page to the terminal when a presenter is installed.
using VideoPresenter = void (*)();
void video_set_presenter(VideoPresenter presenter);
VideoPresenter video_presenter();   // the one installed, or nullptr
void video_present();

// The focus rectangle, page cells, corners included.
struct VideoFocus {
    int left, top, right, bottom;
};
extern VideoFocus g_video_focus;
void video_set_focus(int left, int top, int right, int bottom);
