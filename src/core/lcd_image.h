// lcd_image.h: the calculator's display as a bitmap.
//
// An LcdImage is 128 x 64 pixels in 1024 bytes: 64 rows from the top, 16
// bytes a row, the leftmost pixel of each byte in its highest bit, 1 = dark.
// It is not a type of its own: it lies in the data buffer (at its start
// after a display copy, or as the data of a received print-screen variable),
// so the functions take a pointer to its 1024 bytes.
//
// The printer and the TIFF file both use the framed picture of the printer
// driver (core/printer_image.h): 144 x 72 pixels, 0 = black, the
// calculator pixels at columns 8 to 135, rows 4 to 67.
#pragma once
#include <cstdint>

constexpr int LCD_COLS = 128;
constexpr int LCD_ROWS = 64;
constexpr int LCD_ROW_BYTES = 16;
constexpr int LCD_BYTES = LCD_ROWS * LCD_ROW_BYTES;   // 1024

// True when pixel (x, y) of the calculator image is dark.
bool lcd_image_pixel(const uint8_t* lcd, int x, int y);

// Copies a calculator image of length bytes (the data of a received
// variable, which may be short) into out (LCD_BYTES), blank where it ends.
void lcd_image_take(const uint8_t* data, uint16_t length, uint8_t* out);
