// screen.h: the lowest layer of the user interface: the screen, colours,
// cursor and keys, over the platform's video page and key buffer.
//
// Drawing writes cells straight into the 80 x 25 page (platform/video.h).
// The colour constants are variables filled by screen_init from the colour
// or monochrome table.
#pragma once
#include <cstdint>

#include "platform/keyboard.h"
#include "platform/video.h"

struct ScreenInfo {
    int16_t columns, rows;
    int16_t page_length;
    int16_t active_page;
    int16_t char_height;
    int16_t mono;
    uint16_t saved_cursor_shape;   // start line high byte, end line low byte; 0 = hidden
};
extern ScreenInfo g_screen;

struct VideoState {
    int16_t mode, page_length, active_page, columns, rows;
    int16_t cursor_col, cursor_row;
    int16_t cursor_start, cursor_end;
};
extern VideoState g_video_state;

// Adapter flags: on this platform the terminal takes the adapter's place;
// ega_mcga_vga is true when the terminal is usable (see term.h).
struct AdapterInfo {
    int16_t vga_bios, vga_mcga_active, ega_present, ega_active;
    int16_t color_display, enhanced_display, mono, ega_mcga_vga;
};
extern AdapterInfo g_adapter;

// Colour constants (filled by screen_init from the colour or monochrome table).
extern int16_t BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY, DARKGRAY, LIGHTBLUE,
    LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE;

void screen_init(bool mono);   // mono: the terminal shows no colours
void screen_restore();

// The attribute byte of a colour pair: bg * 16 + fg.
inline uint8_t screen_attr(int fg, int bg) { return static_cast<uint8_t>((bg & 15) << 4 | (fg & 15)); }

void screen_fill_rect(int left, int top, int right, int bottom, int fg, int bg, uint8_t ch);
void screen_put_text(int col, int row, int fg, int bg, const char* text);   // col -1 centres
void screen_cursor_shape(int start, int end);   // (0, 0) hides
int screen_show_cursor(bool on);                    // hiding a hidden cursor gives -1
void screen_cursor_pos(int col, int row);
