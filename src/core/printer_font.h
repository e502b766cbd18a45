// printer_font.h: PrinterFont, the 5 x 7 dot font that every printed
// character is drawn with.
//
// 255 glyphs for the calculator codes 01h to FFh (code 00h ends a string
// and is never printed); the glyph of code c is glyphs[c - 1]. A glyph is 5
// bytes, one per dot column from left to right; bit 7 of a byte is the top
// dot, and rows 7 to 1 carry the character while bit 0 is the blank row
// between lines, except in the frame pieces D8h, D9h and DBh, which reach
// into it so that they join vertically. The shapes are those of the screen
// font for the same codes.
#pragma once
#include <cstdint>

constexpr int PRINTER_GLYPH_COLS = 5;
constexpr int PRINTER_GLYPHS = 255;

struct PrinterFont {
    uint8_t glyphs[PRINTER_GLYPHS][PRINTER_GLYPH_COLS];
};

extern const PrinterFont g_printer_font;

// The 5 column bytes of a code's glyph (code 00h: the blank glyph).
const uint8_t* printer_glyph(uint8_t code);
