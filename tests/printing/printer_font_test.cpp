// printer_font_test.cpp: the printer font agrees with the screen font on
// which codes draw something and with the character map on which codes look
// alike, and its frame pieces join.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/charset.h"
#include "core/printer_font.h"
#include "ui/calcfont.h"

static bool printer_blank(int code) {
    for (uint8_t column : g_printer_font.glyphs[code - 1]) {
        if (column) return false;
    }
    return true;
}

static bool screen_blank(int code) {
    const uint8_t* glyph = calcfont_table(16) + code * 16;
    for (int line = 0; line < 16; ++line) {
        if (glyph[line]) return false;
    }
    return true;
}

TEST(PrinterFontTest, DrawsExactlyTheCodesTheScreenShows) {
    for (int code = 1; code < 256; ++code) {
        EXPECT_EQ(printer_blank(code), screen_blank(code)) << "code " << std::hex << code;
    }
}

TEST(PrinterFontTest, FramePiecesJoinAcrossLines) {
    // Every dot a piece puts into the bottom row is met by a dot in the top
    // row of the vertical line and of the two bottom corners below it.
    for (int upper : {0xD8, 0xD9, 0xDB}) {
        for (int lower : {0xDB, 0xDC, 0xDD}) {
            for (int col = 0; col < PRINTER_GLYPH_COLS; ++col) {
                bool down = g_printer_font.glyphs[upper - 1][col] & 0x01;
                bool up = g_printer_font.glyphs[lower - 1][col] & 0x80;
                EXPECT_EQ(down, up) << std::hex << upper << " over " << lower << " column " << col;
            }
        }
    }
    // The horizontal line meets the corners' lines.
    for (int corner : {0xD8, 0xD9, 0xDC, 0xDD}) {
        uint8_t edge = corner == 0xD8 || corner == 0xDC ? g_printer_font.glyphs[corner - 1][4]
                                                        : g_printer_font.glyphs[corner - 1][0];
        EXPECT_EQ(edge, g_printer_font.glyphs[0xDA - 1][0]) << std::hex << corner;
    }
}

TEST(PrinterFontTest, CodesPrintAlikeExactlyWhereTheScreenShowsThemAlike) {
    // The same code shows the same symbol on screen and paper: two codes
    // that the character map gives one Unicode character print with one
    // glyph, and two codes with one glyph have one stand-in on the screen.
    auto same_glyph = [](int a, int b) {
        return std::equal(g_printer_font.glyphs[a - 1], g_printer_font.glyphs[a - 1] + PRINTER_GLYPH_COLS,
                          g_printer_font.glyphs[b - 1]);
    };
    for (int a = 1; a < 256; ++a) {
        for (int b = a + 1; b < 256; ++b) {
            auto ca = static_cast<uint8_t>(a), cb = static_cast<uint8_t>(b);
            if (charset_unicode(ca) == charset_unicode(cb)) {
                EXPECT_TRUE(same_glyph(a, b)) << std::hex << a << " and " << b << " are one character on screen";
            }
            if (same_glyph(a, b)) {
                EXPECT_EQ(charset_ascii(ca), charset_ascii(cb)) << std::hex << a << " and " << b << " print alike";
            }
        }
    }
}
