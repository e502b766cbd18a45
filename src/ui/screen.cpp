// screen.cpp: the screen, the colour constants and the cursor.
//
// The PC program found its display adapter through the BIOS and wrote the
// text buffer directly. Here the terminal takes the adapter's place: the
// page of platform/video.h is the text buffer (80 x 25, one page), the
// terminal module presents it, and the "adapter" is acceptable whenever the
// terminal check passed. The records below keep the fields that still mean
// something: the size, the monochrome flag, the cursor shape found at start
// and the one last set. All operations work on absolute screen coordinates
// and draw by plain stores into the page; nothing is clipped but the page's
// own edges.
#include "ui/screen.h"

#include <cstring>



ScreenInfo g_screen = {VIDEO_COLS, VIDEO_ROWS, VIDEO_COLS * VIDEO_ROWS * 2, 0, 16, 0, 0x0607};
VideoState g_video_state = {3, VIDEO_COLS * VIDEO_ROWS * 2, 0, VIDEO_COLS, VIDEO_ROWS, 0, 0, 6, 7};
AdapterInfo g_adapter = {};

int16_t BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY, DARKGRAY, LIGHTBLUE, LIGHTGREEN,
    LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE;

// The cursor shape screen_show_cursor(true) brings back; 0 = none remembered.
static uint16_t g_hidden_shape = 0;

// Fills the records for a terminal of 80 x 25 cells and the colour constants
// from the colour or the monochrome table.
void screen_init(bool mono) {
    static const int16_t colour[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    static const int16_t mono_table[16] = {0, 0, 0, 0, 0, 0, 0, 7, 7, 7, 7, 7, 7, 7, 7, 15};
    const int16_t* t = mono ? mono_table : colour;
    int16_t* names[16] = {&BLACK, &BLUE, &GREEN, &CYAN, &RED, &MAGENTA, &BROWN, &LIGHTGRAY,
                          &DARKGRAY, &LIGHTBLUE, &LIGHTGREEN, &LIGHTCYAN, &LIGHTRED,
                          &LIGHTMAGENTA, &YELLOW, &WHITE};
    for (int i = 0; i < 16; ++i) *names[i] = t[i];

    g_video_state = {mono ? int16_t(7) : int16_t(3), VIDEO_COLS * VIDEO_ROWS * 2, 0, VIDEO_COLS, VIDEO_ROWS,
                     static_cast<int16_t>(g_video_cursor.col), static_cast<int16_t>(g_video_cursor.row),
                     6, 7};
    g_adapter = {};
    g_adapter.vga_bios = 1;
    g_adapter.vga_mcga_active = 1;
    g_adapter.color_display = mono ? 0 : 1;
    g_adapter.mono = mono ? 1 : 0;
    g_adapter.ega_mcga_vga = 1;

    g_screen.columns = VIDEO_COLS;
    g_screen.rows = VIDEO_ROWS;
    g_screen.page_length = VIDEO_COLS * VIDEO_ROWS * 2;
    g_screen.active_page = 0;
    g_screen.char_height = 16;
    g_screen.mono = mono ? 1 : 0;
    g_screen.saved_cursor_shape = g_video_cursor.visible
        ? static_cast<uint16_t>(g_video_cursor.start_line << 8 | g_video_cursor.end_line) : 0;
    g_hidden_shape = 0;
}

// Brings the cursor back with the shape found at start-up.
void screen_restore() {
    g_video_cursor.start_line = static_cast<uint8_t>(g_video_state.cursor_start);
    g_video_cursor.end_line = static_cast<uint8_t>(g_video_state.cursor_end);
    g_video_cursor.visible = true;
    g_video_cursor.col = g_video_state.cursor_col;
    g_video_cursor.row = g_video_state.cursor_row;
}

// Fills the inclusive rectangle with ch in bg * 16 + fg (cut at the page edges).
void screen_fill_rect(int left, int top, int right, int bottom, int fg, int bg, uint8_t ch) {
    uint16_t cell = static_cast<uint16_t>(screen_attr(fg, bg) << 8 | ch);
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right >= VIDEO_COLS) right = VIDEO_COLS - 1;
    if (bottom >= VIDEO_ROWS) bottom = VIDEO_ROWS - 1;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) video_set_cell(c, r, cell);
}

// Writes text from (col, row) to the right in one attribute; col -1 centres
// it. Text running past the end of a row continues on the next one, as in
// the text buffer; it stops at the end of the page.
void screen_put_text(int col, int row, int fg, int bg, const char* text) {
    int len = static_cast<int>(std::strlen(text));
    if (col == -1) col = (g_screen.columns - len) / 2;
    if (col < 0 || row < 0) return;
    int at = row * VIDEO_COLS + col;
    uint16_t attr = static_cast<uint16_t>(screen_attr(fg, bg) << 8);
    for (int i = 0; i < len && at < VIDEO_COLS * VIDEO_ROWS; ++i, ++at)
        g_video_page[at] = static_cast<uint16_t>(attr | static_cast<uint8_t>(text[i]));
}

// Sets the cursor's scan lines; (0, 0) hides it. The shape is remembered in
// every case (0 after hiding).
void screen_cursor_shape(int start, int end) {
    if (start == 0 && end == 0) {
        g_video_cursor.visible = false;
        g_screen.saved_cursor_shape = 0;
        return;
    }
    g_video_cursor.start_line = static_cast<uint8_t>(start);
    g_video_cursor.end_line = static_cast<uint8_t>(end);
    g_video_cursor.visible = true;
    g_screen.saved_cursor_shape = static_cast<uint16_t>((start & 0xFF) << 8 | (end & 0xFF));
}

// Hides the cursor remembering its shape (-1 when it was hidden already),
// or shows it again with the remembered shape or the one found at start-up.
int screen_show_cursor(bool on) {
    if (!on) {
        if (!g_video_cursor.visible) return -1;
        g_hidden_shape = g_screen.saved_cursor_shape;
        screen_cursor_shape(0, 0);
        return 0;
    }
    uint16_t shape = g_hidden_shape;
    if (shape == 0) shape = static_cast<uint16_t>(g_video_state.cursor_start << 8 | g_video_state.cursor_end);
    g_hidden_shape = 0;
    screen_cursor_shape(shape >> 8, shape & 0xFF);
    return 0;
}

// Moves the hardware cursor.
void screen_cursor_pos(int col, int row) {
    g_video_cursor.col = col;
    g_video_cursor.row = row;
}
