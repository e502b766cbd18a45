// lcd_image.cpp: pixels of the calculator image and its framed picture.
//
// The picture is written row by row in the order the file and the printer
// read it, so no second image buffer is needed.
#include "link/lcd_image.h"

#include <cstring>

bool lcd_pixel(const uint8_t* lcd, int x, int y) {
    return (lcd[y * LCD_ROW_BYTES + x / 8] >> (7 - x % 8)) & 1;
}

// Writes one 18-byte row: first byte, sixteen middle bytes, last byte.
static uint8_t* lcd_frame_row(uint8_t* out, uint8_t first, uint8_t middle, uint8_t last) {
    out[0] = first;
    std::memset(out + 1, middle, FRAME_ROW_BYTES - 2);
    out[FRAME_ROW_BYTES - 1] = last;
    return out + FRAME_ROW_BYTES;
}

void lcd_frame_picture(const uint8_t* lcd, uint8_t* out) {
    out = lcd_frame_row(out, 0xFF, 0xFF, 0xFF);
    out = lcd_frame_row(out, 0xFF, 0xFF, 0xFF);
    out = lcd_frame_row(out, 0xFC, 0x00, 0x7F);   // top edge: pixels 6 to 136
    out = lcd_frame_row(out, 0xFD, 0xFF, 0x7F);   // the two side pixels
    for (int y = 0; y < LCD_ROWS; ++y) {
        out[0] = 0xFD;
        for (int i = 0; i < LCD_ROW_BYTES; ++i)
            out[1 + i] = static_cast<uint8_t>(~lcd[y * LCD_ROW_BYTES + i]);
        out[FRAME_ROW_BYTES - 1] = 0x7F;
        out += FRAME_ROW_BYTES;
    }
    out = lcd_frame_row(out, 0xFC, 0x00, 0x7F);   // bottom edge
    for (int i = 0; i < 3; ++i) out = lcd_frame_row(out, 0xFF, 0xFF, 0xFF);
}

bool lcd_frame_black(const uint8_t* frame, int x, int y) {
    return ((frame[y * FRAME_ROW_BYTES + x / 8] >> (7 - x % 8)) & 1) == 0;
}
