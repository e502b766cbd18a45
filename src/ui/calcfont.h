// calcfont.h: the calculator's character set as screen glyphs.
//
// Three tables of 256 glyphs, 8, 14 and 16 scan lines each, one byte per
// scan line from the top, bit 7 the leftmost of 8 pixels (2048, 3584 and
// 4096 bytes). The 16-line table is drawn as glyph art in calcfont_art.cpp;
// the 14- and 8-line tables are made from it once by a fixed choice of rows
// (calcfont.cpp). The terminal shows the same shapes through the character
// map (platform/charset.h); the PNG renderer draws with these tables.
#pragma once
#include <cstdint>

constexpr int CALCFONT_GLYPHS = 256;

// The table for a character height of 8, 14 or 16 lines; nullptr for others.
const uint8_t* calcfont_table(int height);

// The glyph art of the 16-line table (calcfont_art.cpp): 32 bands of eight
// glyphs in code order; each string is one scan line of the band's glyphs,
// 8 characters per glyph ('#' lit, '.' dark) and a blank between glyphs.
constexpr int CALCFONT_BANDS = CALCFONT_GLYPHS / 8;
extern const char* const g_calcfont_art[CALCFONT_BANDS][16];
