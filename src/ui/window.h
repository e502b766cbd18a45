// window.h: framed windows with their own cell buffers, a level stack and an
// ownership map, the teletype output and the fixed windows of the program.
//
// Coordinates of win_print, win_put_cell and the refresh operations count
// from the window's outer top-left corner (frame included); the cursor
// operations and teletype output count inside the client area. A colour or
// character of -1 means: keep the stored one.
#pragma once
#include <cstdint>

struct MenuDesc;
struct ScrollList;

struct ColourPair {
    int16_t fg, bg;
};
struct FrameRec {
    int16_t fg, bg;
    char hstyle, vstyle;
};
struct ShadowRec {
    int16_t corner, attribute, ch;
};

struct Window {
    uint16_t* buffer;   // width x height cells
    int16_t width, height;
    int16_t left, top, right, bottom;
    int16_t screen_offset;
    int16_t level;      // 1 = front-most; 0 while hidden
    int16_t handle;     // 1..254
    uint16_t* client;
    int16_t client_width, client_height;
    int16_t decoration;
    int16_t cursor_col, cursor_row;
    ColourPair* colours;
    FrameRec* frame;
    ShadowRec* shadow;
    void* options;
    ScrollList* list;
    const MenuDesc* menu;
    uint8_t shown_on_page[8];
    ColourPair own_colours;   // storage behind colours when the caller gives none
    FrameRec own_frame;
    ShadowRec own_shadow;
};

int win_create(Window** out, int width, int height);   // handle, or -1 / -2 / -3
void win_destroy(Window* w);
int win_show(Window* w, int col, int row, int level);   // -1 centres; level 255 = behind all
int win_hide(Window* w);
void win_refresh(Window* w);
void win_refresh_row(Window* w, int row);
void win_refresh_cell(Window* w, int col, int row);
void win_clear(Window* w, ColourPair* pair, int fg, int bg, int ch);
void win_set_colours(Window* w, int fg, int bg);
void win_frame(Window* w, FrameRec* frame, char hstyle, char vstyle, int fg, int bg);
void win_shadow(Window* w, ShadowRec* shadow, int corner, int attribute, int ch);
void win_print(Window* w, int col, int row, int fg, int bg, const char* text);   // col -1 centres, row -1 middle
void win_put_cell(Window* w, int col, int row, int fg, int bg, int ch);
void win_goto(Window* w, int col, int row);
void win_putc(Window* w, int fg, int bg, uint8_t ch);
void win_puts(Window* w, int fg, int bg, const char* text);
void win_printf(Window* w, int fg, int bg, const char* format, ...) __attribute__((format(printf, 4, 5)));
void win_scroll(Window* w, int lines, int fg, int bg);
int win_save_screen(int width, int height);
void win_draw_screen_frame(int left, int top, int right, int bottom, char hstyle, char vstyle, int fg, int bg);

// The level stack and the ownership map, for tests.
int win_stack_count();
Window* win_at_level(int level);
uint8_t win_owner(int col, int row);
bool win_is_shown(const Window* w);
Window* win_background();   // the window win_save_screen made, or nullptr
// Destroys every window and empties the stack and the map (tests, shutdown).
void win_reset_all();

// The fixed windows, created once at start-up in this order (win_create_fixed).
extern Window* g_win_list;       // 80 x 19, YELLOW on BLACK frame: file lists, System Setup
extern Window* g_win_status;     // 40 x 19, YELLOW on BLACK: "Name     Type    Status"
extern Window* g_win_prompt70;   // 70 x 7, WHITE on BLACK: path name and comment prompts
extern Window* g_win_error;      // 40 x 7, WHITE on RED: error and notice boxes
extern Window* g_win_info;       // 40 x 7, WHITE on BLUE: information boxes
extern Window* g_win_prompt;     // 40 x 7, WHITE on BLACK: file-name and number prompts, About
extern Window* g_win_choice;     // 40 x 8, WHITE on BLACK: the four-choice dialogs
extern Window* g_win_warning;    // 40 x 11, WHITE on BLACK: "Warning: Maximum number of files "
int win_create_fixed();          // 0, or the failing win_create result

// The status window shows one status row per client line, from row *top
// on. Before row `row` is written: when it would fall below the last line,
// the window scrolls up (the new line blank, LIGHTGRAY on BLACK) and *top
// moves down with it, so that every later redraw of a row by its index
// (row - *top) and the results view find the rows where they are. Gives
// the row's client line.
int win_status_line(int row, int16_t* top);
