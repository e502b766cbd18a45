// calcfont.cpp: the three glyph tables, made once from the glyph art.
//
// The 16-line table is the art itself. The shorter tables keep a fixed
// choice of its scan lines, the same for every glyph:
//   14 lines: lines 1 to 14 (the top and bottom lines are blank in letters);
//   8 lines:  lines 3, 4, 5, 7, 8, 9, 11 and 13, which keep the cap height
//             of the letters (3 to 11) in seven lines, a descender line,
//             the raised minus (5), both strokes of the double frame (7, 9)
//             and its vertical strokes from the first line to the last.
#include "ui/calcfont.h"

#include <cstring>

static uint8_t g_font16[CALCFONT_GLYPHS * 16];
static uint8_t g_font14[CALCFONT_GLYPHS * 14];
static uint8_t g_font8[CALCFONT_GLYPHS * 8];
static bool g_built = false;

static const int g_rows14[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
static const int g_rows8[8] = {3, 4, 5, 7, 8, 9, 11, 13};

// Turns the art into the 16-line table and picks the rows of the others.
// A short art row leaves the missing pixels dark.
static void calcfont_build() {
    for (int code = 0; code < CALCFONT_GLYPHS; ++code) {
        for (int line = 0; line < 16; ++line) {
            const char* band_row = g_calcfont_art[code / 8][line];
            size_t len = std::strlen(band_row), first = static_cast<size_t>((code % 8) * 9);
            uint8_t bits = 0;
            for (size_t x = 0; x < 8; ++x)
                if (first + x < len && band_row[first + x] == '#') bits = static_cast<uint8_t>(bits | (0x80 >> x));
            g_font16[code * 16 + line] = bits;
        }
        for (int i = 0; i < 14; ++i) g_font14[code * 14 + i] = g_font16[code * 16 + g_rows14[i]];
        for (int i = 0; i < 8; ++i) g_font8[code * 8 + i] = g_font16[code * 16 + g_rows8[i]];
    }
    g_built = true;
}

const uint8_t* calcfont_table(int height) {
    if (!g_built) calcfont_build();
    if (height == 16) return g_font16;
    if (height == 14) return g_font14;
    if (height == 8) return g_font8;
    return nullptr;
}
