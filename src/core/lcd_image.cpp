// lcd_image.cpp: pixels of the calculator image.
#include "core/lcd_image.h"

#include <cstring>

bool lcd_image_pixel(const uint8_t* lcd, int x, int y) {
    // Pixel (10, 2) is bit 5 of byte 33. Nothing is checked here: x must be 0 to 127, y 0 to 63.
    return (lcd[y * LCD_ROW_BYTES + x / 8] >> (7 - x % 8)) & 1;
}

void lcd_image_take(const uint8_t* data, uint16_t length, uint8_t* out) {
    // Longer data is cut to fit out; 1000 bytes leave 24 to clear.
    size_t n = length < LCD_BYTES ? length : LCD_BYTES;
    std::memcpy(out, data, n);
    std::memset(out + n, 0, LCD_BYTES - n);
}
