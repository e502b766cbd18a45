// lcd_image.h: the calculator's display as a bitmap, and the framed picture
// made from it for the printer and the TIFF file.
//
// An LcdImage is 128 x 64 pixels in 1024 bytes: 64 rows from the top, 16
// bytes a row, the leftmost pixel of each byte in its highest bit, 1 = dark.
// It is not a type of its own: it lies in the data buffer (at its start
// after a display copy, or as the data of a received print-screen variable),
// so the functions take a pointer to its 1024 bytes.
//
// The framed picture is 144 x 72 pixels, 18 bytes a row, highest bit
// leftmost, with the opposite sense: 0 = black. Two blank rows, a line from
// pixel 6 to 136, a row with only the two side pixels, the 64 screen rows
// (side pixel, blank pixel, 128 screen pixels inverted, side pixel), a line
// and three blank rows. The calculator pixels land at columns 8 to 135,
// rows 4 to 67.
#pragma once
#include <cstdint>

constexpr int LCD_COLS = 128;
constexpr int LCD_ROWS = 64;
constexpr int LCD_ROW_BYTES = 16;
constexpr int LCD_BYTES = LCD_ROWS * LCD_ROW_BYTES;   // 1024

constexpr int FRAME_COLS = 144;
constexpr int FRAME_ROWS = 72;
constexpr int FRAME_ROW_BYTES = 18;
constexpr int FRAME_BYTES = FRAME_ROWS * FRAME_ROW_BYTES;   // 1296
constexpr int FRAME_LCD_LEFT = 8;   // column of the first calculator pixel
constexpr int FRAME_LCD_TOP = 4;    // row of the first calculator row

// True when pixel (x, y) of the calculator image is dark.
bool lcd_pixel(const uint8_t* lcd, int x, int y);

// Builds the framed picture of a calculator image into out (FRAME_BYTES).
void lcd_frame_picture(const uint8_t* lcd, uint8_t* out);

// True when pixel (x, y) of a framed picture is black (its bit is 0).
bool lcd_frame_black(const uint8_t* frame, int x, int y);
