// window.cpp: windows with their own cells, the level stack and the
// ownership map.
//
// Model: a window keeps width x height cells of its own (frame and shadow
// included) and is drawn from them. The handle table gives each window a
// number 1..254; the stack holds the shown windows by level, 1 being the
// front, with a count of the highest level in use (levels inside it may be
// empty after hides). The ownership map has one byte per screen cell (50 x
// 132, as the largest text mode had) naming the window that owns the cell:
// it is marked from the back-most level forwards, so the front-most window
// owns each cell, and a window only ever writes the cells it owns. Hiding a
// window recomputes the map and repaints its rectangle from the new owners,
// so a dialog shown and hidden over a list leaves the list as it was.
//
// Coordinates of win_print, win_put_cell and the refresh operations count
// from the window's outer corner; cursor and teletype operations count
// inside the client area. Screen writes are cut at the page edges and
// buffer writes at the buffer end, so no caller can write outside either.
#include "ui/window.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "ui/screen.h"

constexpr int WIN_HANDLES = 254;
constexpr int MAP_ROWS = 50, MAP_COLS = 132;

static Window* g_handles[WIN_HANDLES + 1];   // index 1..254
static Window* g_stack[WIN_HANDLES + 1];     // index = level 1..254
static int g_stack_count = 0;
static uint8_t g_map[MAP_ROWS * MAP_COLS];
static Window* g_background = nullptr;

Window* g_win_list = nullptr;
Window* g_win_status = nullptr;
Window* g_win_prompt70 = nullptr;
Window* g_win_error = nullptr;
Window* g_win_info = nullptr;
Window* g_win_prompt = nullptr;
Window* g_win_choice = nullptr;
Window* g_win_warning = nullptr;

static uint16_t win_cell(int fg, int bg, int ch) {
    return static_cast<uint16_t>(screen_attr(fg, bg) << 8 | (ch & 0xFF));
}

// Column and row of the client area's first cell inside the window.
static int win_client_x(const Window* w) { return static_cast<int>((w->client - w->buffer) % w->width); }
static int win_client_y(const Window* w) { return static_cast<int>((w->client - w->buffer) / w->width); }

// Creates a window of width x height blank cells with the lowest free
// handle. Gives the handle, -1 (no record), -2 (no buffer) or -3 (no handle).
int win_create(Window** out, int width, int height) {
    *out = nullptr;
    int handle = 0;
    for (int h = 1; h <= WIN_HANDLES && handle == 0; ++h)
        if (!g_handles[h]) handle = h;
    if (handle == 0) return -3;
    if (width <= 0 || height <= 0) return -2;
    Window* w = new (std::nothrow) Window();
    if (!w) return -1;
    w->buffer = new (std::nothrow) uint16_t[static_cast<size_t>(width) * static_cast<size_t>(height)]();
    if (!w->buffer) {
        delete w;
        return -2;
    }
    w->width = static_cast<int16_t>(width);
    w->height = static_cast<int16_t>(height);
    w->handle = static_cast<int16_t>(handle);
    w->client = w->buffer;
    w->client_width = w->width;
    w->client_height = w->height;
    w->own_colours = {LIGHTGRAY, BLACK};
    w->colours = &w->own_colours;
    g_handles[handle] = w;
    *out = w;
    return handle;
}

// Hides the window if shown, frees its handle and its memory.
void win_destroy(Window* w) {
    if (!w) return;
    if (w->level) win_hide(w);
    g_handles[w->handle] = nullptr;
    if (g_background == w) g_background = nullptr;
    delete[] w->buffer;
    delete w;
}

// Marks the window's rectangle (cut at the map's edges) with its handle.
static void win_mark(const Window* w) {
    for (int r = w->top; r <= w->bottom; ++r) {
        if (r < 0 || r >= MAP_ROWS) continue;
        for (int c = w->left; c <= w->right; ++c)
            if (c >= 0 && c < MAP_COLS) g_map[r * MAP_COLS + c] = static_cast<uint8_t>(w->handle);
    }
}

// Marks the windows from level `from` down to level 1.
static void win_mark_levels(int from) {
    for (int level = from; level >= 1; --level)
        if (level <= WIN_HANDLES && g_stack[level]) win_mark(g_stack[level]);
}

// Copies the window's cell (col, row) to the screen when the window owns it.
static void win_copy_cell(const Window* w, int col, int row) {
    int sc = w->left + col, sr = w->top + row;
    if (sc < 0 || sr < 0 || sc >= VIDEO_COLS || sr >= VIDEO_ROWS) return;
    if (g_map[sr * MAP_COLS + sc] != w->handle) return;
    video_set_cell(sc, sr, w->buffer[row * w->width + col]);
}

// Tells the presenter which part of the page must stay in sight: the
// front-most shown window other than the background, else the whole page.
static void win_tell_focus() {
    for (int level = 1; level <= g_stack_count && level <= WIN_HANDLES; ++level) {
        const Window* w = g_stack[level];
        if (!w || w == g_background) continue;
        video_set_focus(w->left, w->top, w->right, w->bottom);
        return;
    }
    video_set_focus(0, 0, VIDEO_COLS - 1, VIDEO_ROWS - 1);
}

// Places the window at (col, row) (-1 centres it) at the given level (255:
// behind every shown window), pushing occupied levels back, and draws it.
// Gives 0, or -1 when it is shown already.
int win_show(Window* w, int col, int row, int level) {
    if (w->level) return -1;
    if (col == -1) col = (g_screen.columns - w->width) / 2;
    if (row == -1) row = (g_screen.rows - w->height) / 2;
    w->left = static_cast<int16_t>(col);
    w->top = static_cast<int16_t>(row);
    w->right = static_cast<int16_t>(col + w->width - 1);
    w->bottom = static_cast<int16_t>(row + w->height - 1);
    w->screen_offset = static_cast<int16_t>((row * g_screen.columns + col) * 2);

    int mark_from;
    if (level < 1) level = 1;
    if (level > WIN_HANDLES) {
        level = g_stack_count + 1;
        if (level > WIN_HANDLES) return -1;   // cannot happen: one level per handle
        g_stack_count = level;
        mark_from = level;
    } else if (level <= g_stack_count && g_stack[level]) {
        int empty = level;
        while (empty <= g_stack_count && empty < WIN_HANDLES && g_stack[empty]) ++empty;
        // empty is the first free level at or after `level` (at most count + 1, at most 254).
        for (int l = empty; l > level; --l) {
            g_stack[l] = g_stack[l - 1];
            if (g_stack[l]) g_stack[l]->level = static_cast<int16_t>(l);
        }
        if (empty > g_stack_count) g_stack_count = empty;
        mark_from = level + 1;
    } else {
        if (level > g_stack_count) g_stack_count = level;
        mark_from = level + 1;
    }
    g_stack[level] = w;
    w->level = static_cast<int16_t>(level);
    w->shown_on_page[g_screen.active_page] = static_cast<uint8_t>(level);

    win_mark_levels(mark_from);
    win_refresh(w);
    win_tell_focus();
    return 0;
}

// Takes the window off the screen and repaints its rectangle from the
// windows that now own the cells. Gives 0, or -1 when it is not shown.
int win_hide(Window* w) {
    if (!w->level) return -1;
    w->shown_on_page[g_screen.active_page] = 0;
    g_stack[w->level] = nullptr;
    w->level = 0;
    // A cell that no shown window covers keeps what the screen shows.
    for (int r = w->top; r <= w->bottom; ++r) {
        if (r < 0 || r >= MAP_ROWS) continue;
        for (int c = w->left; c <= w->right; ++c)
            if (c >= 0 && c < MAP_COLS) g_map[r * MAP_COLS + c] = 0;
    }
    win_mark_levels(g_stack_count + 1);
    for (int r = w->top; r <= w->bottom; ++r) {
        for (int c = w->left; c <= w->right; ++c) {
            if (r < 0 || c < 0 || r >= VIDEO_ROWS || c >= VIDEO_COLS) continue;
            Window* owner = g_handles[g_map[r * MAP_COLS + c]];
            if (!owner || !owner->level) continue;
            win_copy_cell(owner, c - owner->left, r - owner->top);
        }
    }
    win_tell_focus();
    return 0;
}

// Copies every cell the window owns to the screen (when shown).
void win_refresh(Window* w) {
    if (!w->level) return;
    for (int r = 0; r < w->height; ++r) win_refresh_row(w, r);
}

// Copies one row of the window (outer coordinates) to the screen where it owns it.
void win_refresh_row(Window* w, int row) {
    if (!w->level || row < 0 || row >= w->height) return;
    for (int c = 0; c < w->width; ++c) win_copy_cell(w, c, row);
}

// Copies one cell of the window (outer coordinates) to the screen where it owns it.
void win_refresh_cell(Window* w, int col, int row) {
    if (!w->level || col < 0 || row < 0 || col >= w->width || row >= w->height) return;
    win_copy_cell(w, col, row);
}

// Refreshes the rows from..to of the client area (inclusive).
static void win_refresh_client_rows(Window* w, int from, int to) {
    for (int r = from; r <= to; ++r) win_refresh_row(w, win_client_y(w) + r);
}

// Fills the client area with ch (blank for -1) in the given colours (-1
// keeps the pair's), which become the window's pair; refreshes when shown.
void win_clear(Window* w, ColourPair* pair, int fg, int bg, int ch) {
    if (pair) w->colours = pair;
    if (fg != -1) w->colours->fg = static_cast<int16_t>(fg);
    if (bg != -1) w->colours->bg = static_cast<int16_t>(bg);
    if (ch == -1) ch = ' ';
    uint16_t cell = win_cell(w->colours->fg, w->colours->bg, ch);
    for (int r = 0; r < w->client_height; ++r)
        for (int c = 0; c < w->client_width; ++c) w->client[r * w->width + c] = cell;
    win_refresh_client_rows(w, 0, w->client_height - 1);
}

// Gives every client cell the attribute bg * 16 + fg, keeping the characters.
void win_set_colours(Window* w, int fg, int bg) {
    if (fg != -1) w->colours->fg = static_cast<int16_t>(fg);
    if (bg != -1) w->colours->bg = static_cast<int16_t>(bg);
    uint16_t attr = static_cast<uint16_t>(screen_attr(w->colours->fg, w->colours->bg) << 8);
    for (int r = 0; r < w->client_height; ++r)
        for (int c = 0; c < w->client_width; ++c) {
            uint16_t* cell = &w->client[r * w->width + c];
            *cell = static_cast<uint16_t>(attr | (*cell & 0xFF));
        }
    win_refresh_client_rows(w, 0, w->client_height - 1);
}

static bool win_style_double(char s) { return s == 'd' || s == 'D' || s == 's' || s == 'S'; }

// The six frame pieces for the style letters: top-left, top-right,
// horizontal, vertical, bottom-left, bottom-right.
static void win_frame_pieces(char hstyle, char vstyle, uint8_t pieces[6]) {
    if (win_style_double(hstyle)) {
        // Also when only the horizontal letter names a line style: the
        // double frame is the one set of line pieces there is.
        const uint8_t dbl[6] = {0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD};
        std::memcpy(pieces, dbl, 6);
        return;
    }
    uint8_t h = static_cast<uint8_t>(hstyle), v = static_cast<uint8_t>(vstyle);
    const uint8_t own[6] = {h, h, h, v, h, h};
    std::memcpy(pieces, own, 6);
}

// Draws a frame with the pieces into the rectangle of cells (l, t)-(r, b)
// through put(col, row, cell).
template <typename Put>
static void win_draw_frame(int l, int t, int r, int b, const uint8_t p[6], int fg, int bg, Put put) {
    for (int c = l + 1; c < r; ++c) {
        put(c, t, win_cell(fg, bg, p[2]));
        put(c, b, win_cell(fg, bg, p[2]));
    }
    for (int row = t + 1; row < b; ++row) {
        put(l, row, win_cell(fg, bg, p[3]));
        put(r, row, win_cell(fg, bg, p[3]));
    }
    put(l, t, win_cell(fg, bg, p[0]));
    put(r, t, win_cell(fg, bg, p[1]));
    put(l, b, win_cell(fg, bg, p[4]));
    put(r, b, win_cell(fg, bg, p[5]));
}

// Draws the frame into the outer ring of the client area (inside a shadow
// band) and moves the client area one cell in; redraws when shown.
void win_frame(Window* w, FrameRec* frame, char hstyle, char vstyle, int fg, int bg) {
    if (!frame) frame = &w->own_frame;
    frame->fg = static_cast<int16_t>(fg);
    frame->bg = static_cast<int16_t>(bg);
    frame->hstyle = hstyle;
    frame->vstyle = vstyle;
    w->frame = frame;
    if (w->client_width < 2 || w->client_height < 2) return;
    uint8_t pieces[6];
    win_frame_pieces(hstyle, vstyle, pieces);
    int x0 = win_client_x(w), y0 = win_client_y(w);
    win_draw_frame(x0, y0, x0 + w->client_width - 1, y0 + w->client_height - 1, pieces, fg, bg,
                   [w](int c, int r, uint16_t cell) { w->buffer[r * w->width + c] = cell; });
    w->client += w->width + 1;
    w->client_width = static_cast<int16_t>(w->client_width - 2);
    w->client_height = static_cast<int16_t>(w->client_height - 2);
    w->decoration = static_cast<int16_t>(w->decoration + 2);
    win_refresh(w);
}

// Draws the one-cell shadow band along two sides (corner 1 top and left, 2
// top and right, 3 bottom and left, 4 bottom and right) and moves the client
// area away from it.
void win_shadow(Window* w, ShadowRec* shadow, int corner, int attribute, int ch) {
    if (!shadow) shadow = &w->own_shadow;
    if (ch == -1) ch = ' ';
    shadow->corner = static_cast<int16_t>(corner);
    shadow->attribute = static_cast<int16_t>(attribute);
    shadow->ch = static_cast<int16_t>(ch);
    w->shadow = shadow;
    if (corner < 1 || corner > 4 || w->client_width < 1 || w->client_height < 1) return;
    bool top = corner <= 2, left = corner == 1 || corner == 3;
    int x0 = win_client_x(w), y0 = win_client_y(w);
    int band_row = top ? y0 : y0 + w->client_height - 1;
    int band_col = left ? x0 : x0 + w->client_width - 1;
    uint16_t cell = static_cast<uint16_t>((attribute & 0xFF) << 8 | (ch & 0xFF));
    for (int c = 0; c < w->client_width; ++c) w->buffer[band_row * w->width + x0 + c] = cell;
    for (int r = 0; r < w->client_height; ++r) w->buffer[(y0 + r) * w->width + band_col] = cell;
    if (top) w->client += w->width;
    if (left) w->client += 1;
    w->client_width = static_cast<int16_t>(w->client_width - 1);
    w->client_height = static_cast<int16_t>(w->client_height - 1);
    w->decoration = static_cast<int16_t>(w->decoration + 1);
    win_refresh(w);
}

// Writes text into the buffer from (col, row) (outer coordinates; col -1
// centres on the full width, row -1 takes the middle row); text past the row
// end continues into the next row, and stops at the buffer's end.
void win_print(Window* w, int col, int row, int fg, int bg, const char* text) {
    int len = static_cast<int>(std::strlen(text));
    if (col == -1) col = (w->width - len) / 2;
    if (row == -1) row = (w->height - 1) / 2;
    if (col < 0 || row < 0 || row >= w->height) return;
    int at = row * w->width + col, end = w->width * w->height;
    if (fg == -1) fg = w->colours->fg;
    if (bg == -1) bg = w->colours->bg;
    for (int i = 0; i < len && at < end; ++i, ++at) w->buffer[at] = win_cell(fg, bg, static_cast<uint8_t>(text[i]));
    int last_row = (at - 1) / w->width;
    for (int r = row; r <= last_row && r < w->height; ++r) win_refresh_row(w, r);
}

// Writes one cell (outer coordinates; col -1 is the middle column); a
// colour or character of -1 keeps the stored one.
void win_put_cell(Window* w, int col, int row, int fg, int bg, int ch) {
    if (col == -1) col = (w->width - 1) / 2;
    if (row == -1) row = (w->height - 1) / 2;
    if (col < 0 || row < 0 || col >= w->width || row >= w->height) return;
    uint16_t* cell = &w->buffer[row * w->width + col];
    uint8_t attr = static_cast<uint8_t>(*cell >> 8);
    int f = fg == -1 ? (attr & 15) : fg, b = bg == -1 ? (attr >> 4) : bg;
    int c = ch == -1 ? (*cell & 0xFF) : ch;
    *cell = win_cell(f, b, c);
    win_refresh_cell(w, col, row);
}

// Sets the client cursor; when shown, the hardware cursor follows.
void win_goto(Window* w, int col, int row) {
    w->cursor_col = static_cast<int16_t>(col);
    w->cursor_row = static_cast<int16_t>(row);
    if (w->level) screen_cursor_pos(w->left + win_client_x(w) + col, w->top + win_client_y(w) + row);
}

// Stores ch (control codes too, as glyphs) at the client cursor and advances
// it, wrapping at the last column and scrolling up on the last line.
void win_putc(Window* w, int fg, int bg, uint8_t ch) {
    if (w->client_width <= 0 || w->client_height <= 0) return;
    if (fg == -1) fg = w->colours->fg;
    if (bg == -1) bg = w->colours->bg;
    int col = w->cursor_col, row = w->cursor_row;
    if (col < 0 || col >= w->client_width) col = 0;
    if (row < 0 || row >= w->client_height) row = w->client_height - 1;
    w->client[row * w->width + col] = win_cell(fg, bg, ch);
    win_refresh_cell(w, win_client_x(w) + col, win_client_y(w) + row);
    if (++col >= w->client_width) {
        col = 0;
        if (++row >= w->client_height) {
            win_scroll(w, 1, fg, bg);
            row = w->client_height - 1;
        }
    }
    win_goto(w, col, row);
}

// Teletype output of each character of text.
void win_puts(Window* w, int fg, int bg, const char* text) {
    for (; *text; ++text) win_putc(w, fg, bg, static_cast<uint8_t>(*text));
}

// Formats into one shared buffer (cut at its size) and writes it as win_puts.
void win_printf(Window* w, int fg, int bg, const char* format, ...) {
    static char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    win_puts(w, fg, bg, buffer);
}

// Scrolls the client area up (lines > 0) or down (lines < 0), filling the
// freed lines with blanks in bg * 16 + fg; refreshes when shown. No window
// here carries a scrolling-list record (the file lists keep their own view
// and redraw their rows), so the cells always move.
void win_scroll(Window* w, int lines, int fg, int bg) {
    int h = w->client_height, cw = w->client_width;
    if (lines == 0 || h <= 0 || cw <= 0) return;
    if (fg == -1) fg = w->colours->fg;
    if (bg == -1) bg = w->colours->bg;
    bool was_visible = g_video_cursor.visible;
    g_video_cursor.visible = false;
    int n = lines > 0 ? lines : -lines;
    if (n > h) n = h;
    uint16_t blank = win_cell(fg, bg, ' ');
    auto row_at = [w](int r) { return &w->client[r * w->width]; };
    if (lines > 0) {
        for (int r = 0; r + n < h; ++r) std::memcpy(row_at(r), row_at(r + n), sizeof(uint16_t) * cw);
        for (int r = h - n; r < h; ++r)
            for (int c = 0; c < cw; ++c) row_at(r)[c] = blank;
    } else {
        for (int r = h - 1; r - n >= 0; --r) std::memcpy(row_at(r), row_at(r - n), sizeof(uint16_t) * cw);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < cw; ++c) row_at(r)[c] = blank;
    }
    win_refresh_client_rows(w, 0, h - 1);
    g_video_cursor.visible = was_visible;
}

// Replaces the background window by a copy of the top-left width x height
// cells of the page, shown behind all others. Gives its handle or the
// win_create error.
int win_save_screen(int width, int height) {
    if (g_background) win_destroy(g_background);
    g_background = nullptr;
    Window* w;
    int handle = win_create(&w, width, height);
    if (handle < 0) return handle;
    for (int r = 0; r < height && r < VIDEO_ROWS; ++r)
        for (int c = 0; c < width && c < VIDEO_COLS; ++c) w->buffer[r * width + c] = video_cell(c, r);
    g_background = w;
    win_show(w, 0, 0, 255);
    return handle;
}

// Draws a frame straight into the page (no window).
void win_draw_screen_frame(int left, int top, int right, int bottom, char hstyle, char vstyle, int fg, int bg) {
    uint8_t pieces[6];
    win_frame_pieces(hstyle, vstyle, pieces);
    win_draw_frame(left, top, right, bottom, pieces, fg, bg, [](int c, int r, uint16_t cell) {
        if (c >= 0 && r >= 0 && c < VIDEO_COLS && r < VIDEO_ROWS) video_set_cell(c, r, cell);
    });
}

int win_stack_count() { return g_stack_count; }

Window* win_at_level(int level) { return level >= 1 && level <= WIN_HANDLES ? g_stack[level] : nullptr; }

uint8_t win_owner(int col, int row) {
    if (col < 0 || row < 0 || col >= MAP_COLS || row >= MAP_ROWS) return 0;
    return g_map[row * MAP_COLS + col];
}

bool win_is_shown(const Window* w) { return w && w->level != 0; }

Window* win_background() { return g_background; }

// Destroys every window and empties the stack and the map.
void win_reset_all() {
    for (int h = 1; h <= WIN_HANDLES; ++h) {
        Window* w = g_handles[h];
        if (!w) continue;
        delete[] w->buffer;
        delete w;
        g_handles[h] = nullptr;
    }
    std::memset(g_stack, 0, sizeof g_stack);
    std::memset(g_map, 0, sizeof g_map);
    g_stack_count = 0;
    g_background = nullptr;
    video_set_focus(0, 0, VIDEO_COLS - 1, VIDEO_ROWS - 1);
    g_win_list = g_win_status = g_win_prompt70 = g_win_error = nullptr;
    g_win_info = g_win_prompt = g_win_choice = g_win_warning = nullptr;
}

// Creates the program's fixed windows, each with its double frame. Gives 0
// or the first failing win_create result.
int win_create_fixed() {
    struct Fixed {
        Window** w;
        int width, height;
        int16_t* fg;
        int16_t* bg;
    };
    const Fixed fixed[] = {
        {&g_win_list, 80, 19, &YELLOW, &BLACK},   {&g_win_status, 40, 19, &YELLOW, &BLACK},
        {&g_win_prompt70, 70, 7, &WHITE, &BLACK}, {&g_win_error, 40, 7, &WHITE, &RED},
        {&g_win_info, 40, 7, &WHITE, &BLUE},      {&g_win_prompt, 40, 7, &WHITE, &BLACK},
        {&g_win_choice, 40, 8, &WHITE, &BLACK},   {&g_win_warning, 40, 11, &WHITE, &BLACK},
    };
    for (const Fixed& f : fixed) {
        int result = win_create(f.w, f.width, f.height);
        if (result < 0) return result;
        win_frame(*f.w, nullptr, 'd', 'd', *f.fg, *f.bg);
        win_clear(*f.w, nullptr, *f.fg, *f.bg, ' ');
    }
    return 0;
}

int win_status_line(int row, int16_t* top) {
    int below = row - *top - (g_win_status->client_height - 1);
    if (below > 0) {
        win_scroll(g_win_status, below, LIGHTGRAY, BLACK);
        *top = static_cast<int16_t>(*top + below);
    }
    return row - *top;
}
