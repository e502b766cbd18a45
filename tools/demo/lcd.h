// lcd.h: drawing on 1-bit calculator images.
//
// An image is rows from the top, 16 bytes a row, the leftmost pixel in the
// highest bit of its byte, 1 = dark: the calculator's screen is 128 x 64
// (1024 bytes), a picture variable holds 63 such rows (1008 bytes).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int LCD_WIDTH = 128;
constexpr int LCD_HEIGHT = 64;
constexpr size_t LCD_BYTES = 1024;
constexpr int LCD_PICTURE_ROWS = 63;
constexpr size_t LCD_PICTURE_BYTES = 1008;

void lcd_set(uint8_t* image, int rows, int x, int y);   // darkens one pixel; outside is ignored
void lcd_line(uint8_t* image, int rows, int x0, int y0, int x1, int y1);

void lcd_sample_screen(uint8_t out[LCD_BYTES]);         // axes and two curves, framed
void lcd_sample_picture(uint8_t out[LCD_PICTURE_BYTES]); // a circle, a box and a diagonal

// Writes the image as a binary PBM (P4) file of 128 x rows; 0 or -1.
int lcd_write_pbm(const char* path, const uint8_t* image, int rows);
// Reads a screen image: a 1024-byte raw file or a 128 x 64 P4 PBM; 0 or -1.
int lcd_read_screen(const char* path, uint8_t out[LCD_BYTES]);
