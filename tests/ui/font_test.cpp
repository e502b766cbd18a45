// The screen glyphs and the character map: the fixed glyphs and codes, and
// that font, map and frame pieces agree with each other.
#include <wchar.h>

#include <clocale>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/charset.h"
#include "ui/calcfont.h"

namespace {

// Checks the glyph tables of 16, 14 and 8 lines, the art rows and the character map against fixed
// samples and against each other. blank_code states which codes should have no pixels, glyph_blank
// finds out from a table, and one test demands that the two agree for all 256 codes. The map tests
// then use glyph_blank on the 16-line table, so a code has to be blank on the terminal exactly
// when its glyph is. A table is flat, one byte per glyph line, with a glyph starting at code times
// height.
bool blank_code(int c) { return c == 0x00 || c == 0x20 || c == 0xD6 || c >= 0xE7; }

// height must be the one the table was fetched for, or the bytes of other glyphs are read. At
// height 14, code 0x41 covers bytes 910 to 923.
bool glyph_blank(const uint8_t* table, int height, int code) {
    for (int i = 0; i < height; ++i)
        if (table[code * height + i]) return false;
    return true;
}

TEST(CalcFontTest, TellingGlyphsOfTheSixteenLineTable) {
    struct Case {
        int code;
        // One byte per line from the top down, the high bit being the leftmost pixel.
        uint8_t bytes[16];
    };
    const Case cases[] = {
        {0x41, {0, 0, 0, 0x38, 0x6C, 0xC6, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0, 0, 0, 0}},
        {0x1A, {0, 0, 0, 0, 0, 0x1E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x1B, {0, 0, 0, 0, 0, 0, 0, 0x3E, 0x20, 0x3C, 0x20, 0x3E, 0, 0, 0, 0}},
        {0xC1, {0, 0, 0, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0x6C, 0x38, 0, 0, 0, 0}},
        {0xD8, {0, 0, 0, 0, 0, 0, 0, 0x1F, 0x10, 0x17, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14}},
        {0xDA, {0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0, 0}},
        {0xE1, {0, 0, 0, 0, 0, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0, 0, 0, 0, 0}},
    };
    const uint8_t* t = calcfont_table(16);
    for (const Case& c : cases)
        EXPECT_EQ(std::memcmp(t + c.code * 16, c.bytes, 16), 0) << "code 0x" << std::hex << c.code;
}

// A row holds eight glyphs of 8 pixels with a blank between neighbours: 64 + 7 = 71 characters.
// The blanks stand where i % 9 is 8, at columns 8, 17 and so on up to 62.
TEST(CalcFontTest, ArtRowsAreWellFormed) {
    // A short or stray row would shift or blank glyphs without a word.
    for (int band = 0; band < CALCFONT_BANDS; ++band)
        for (int line = 0; line < 16; ++line) {
            std::string row = g_calcfont_art[band][line];
            // Stops the test at a wrong length, since every later column would then be judged
            // against the wrong glyph position.
            ASSERT_EQ(row.size(), 71u) << "band " << band << " line " << line;
            for (size_t i = 0; i < row.size(); ++i) {
                // 0 stands for a pixel position, where either '#' or '.' will do.
                char want = (i % 9 == 8) ? ' ' : 0;
                if (want) {
                    EXPECT_EQ(row[i], ' ') << "band " << band << " line " << line << " column " << i;
                } else {
                    EXPECT_TRUE(row[i] == '#' || row[i] == '.') << "band " << band << " line " << line << " column " << i;
                }
            }
        }
}

// The comparison works both ways: a stray pixel in a blank code fails just as a missing glyph
// does.
TEST(CalcFontTest, BlankCodesAreBlankAndEveryOtherCodeHasAGlyphInAllTables) {
    for (int height : {16, 14, 8}) {
        const uint8_t* t = calcfont_table(height);
        // Has to stop the test here, because glyph_blank would read through the null pointer.
        ASSERT_NE(t, nullptr);
        for (int c = 0; c < 256; ++c)
            EXPECT_EQ(glyph_blank(t, height, c), blank_code(c)) << "height " << height << " code 0x" << std::hex << c;
    }
    // A height without a table gives null, not the nearest table.
    EXPECT_EQ(calcfont_table(10), nullptr);
}

TEST(CalcFontTest, FramePiecesJoinInEveryTable) {
    // Vertical strokes in pixel columns 3 and 5 (0x14) run through the first
    // and last line of the vertical piece and leave the corners on the side
    // they join; the horizontal piece has two strokes with a gap between.
    for (int height : {16, 14, 8}) {
        SCOPED_TRACE(height);
        const uint8_t* t = calcfont_table(height);
        auto g = [&](int code, int line) { return t[code * height + line]; };
        for (int line = 0; line < height; ++line) EXPECT_EQ(g(0xDB, line), 0x14);
        EXPECT_EQ(g(0xD8, height - 1), 0x14) << "top-left goes down";
        EXPECT_EQ(g(0xD9, height - 1), 0x14) << "top-right goes down";
        EXPECT_EQ(g(0xDC, 0), 0x14) << "bottom-left comes from above";
        EXPECT_EQ(g(0xDD, 0), 0x14) << "bottom-right comes from above";
        int strokes = 0;
        for (int line = 0; line < height; ++line) {
            if (g(0xDA, line) == 0xFF) ++strokes;
            EXPECT_TRUE(g(0xDA, line) == 0xFF || g(0xDA, line) == 0) << line;
            // The corners' horizontal strokes reach the cell edge on the line's side.
            if (g(0xDA, line) == 0xFF) {
                EXPECT_EQ(g(0xD8, line) & 0x01, 0x01);
                EXPECT_EQ(g(0xD9, line) & 0x80, 0x80);
                EXPECT_EQ(g(0xDC, line) & 0x01, 0x01);
                EXPECT_EQ(g(0xDD, line) & 0x80, 0x80);
            }
        }
        EXPECT_EQ(strokes, 2);
    }
}

// Samples with exact values; the next test covers all 256 codes, but only for general properties.
TEST(CharsetTest, CodesTheProgramFixes) {
    struct Case {
        int code;
        uint32_t unicode;
    };
    const Case cases[] = {
        {0x05, 0x25B6}, {0x10, 0x221A}, {0x12, 0x00B2}, {0x13, 0x2220}, {0x14, 0x00B0}, {0x15, 0x02B3},
        {0x16, 0x1D40}, {0x17, 0x2264}, {0x18, 0x2260}, {0x19, 0x2265}, {0x1A, 0x207B}, {0x1B, 0x1D07},
        {0x1C, 0x2192}, {0x1E, 0x2191}, {0x1F, 0x2193}, {0xBE, 0x0394}, {0xBF, 0x03B4}, {0xC0, 0x03B5},
        {0xC1, 0x03B8}, {0xC3, 0x03BC}, {0xC4, 0x03C0}, {0xCD, 0x02E3}, {0xD6, 0x0020}, {0xD8, 0x2554},
        {0xD9, 0x2557}, {0xDA, 0x2550}, {0xDB, 0x2551}, {0xDC, 0x255A}, {0xDD, 0x255D}, {0xE1, 0x25A0},
        {0x41, 'A'},    {0x7E, '~'},
    };
    for (const Case& c : cases) EXPECT_EQ(charset_unicode(static_cast<uint8_t>(c.code)), c.unicode) << std::hex << c.code;
}

TEST(CharsetTest, NoCodeReachesTheTerminalAsAControlCharacter) {
    const uint8_t* font = calcfont_table(16);
    // wcwidth follows LC_CTYPE, and in the plain C locale it would reject characters outside
    // ASCII.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int c = 0; c < 256; ++c) {
        uint8_t code = static_cast<uint8_t>(c);
        uint32_t u = charset_unicode(code);
        // Rules out 0x00 to 0x1F, and 0x7F to 0x9F, which takes in DEL and the second control
        // range.
        EXPECT_TRUE(u >= 0x20 && !(u >= 0x7F && u < 0xA0)) << std::hex << c;
        // One cell each: a wide or unknown character would shift the rest of the row.
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(u)), 1) << std::hex << c;
        char a = charset_ascii(code);
        EXPECT_TRUE(a >= 0x20 && a <= 0x7E) << std::hex << c;
        // The map shows a blank exactly where the font has no pixels.
        EXPECT_EQ(u == 0x20, glyph_blank(font, 16, c)) << std::hex << c;
        EXPECT_EQ(a == ' ', glyph_blank(font, 16, c)) << std::hex << c;
        // The single-code and the buffer conversion must give the same bytes. One character takes
        // at most 4 bytes in UTF-8, so 8 are enough with the NUL.
        EXPECT_EQ(std::string(charset_utf8(code)), [&] {
            char out[8];
            charset_to_utf8(&code, 1, out, sizeof out, true);
            return std::string(out);
        }());
    }
    // The locale belongs to the whole process, so later tests would inherit it.
    std::setlocale(LC_CTYPE, "C");
}

TEST(CharsetTest, ConversionStopsAtAWholeCharacter) {
    const uint8_t codes[] = {'A', 0xC1, 0x1A, 'B'};
    char out[16];
    struct Case {
        size_t size;
        bool unicode;
        const char* text;
    };
    // The four codes take 1, 2, 3 and 1 bytes in UTF-8. Size 4 holds A, the two-byte character and
    // the NUL. Size 3 has one byte to spare after A, too few for the next character, so it is left
    // out whole. Size 1 holds just the NUL. Without Unicode each code is one byte, and size 3
    // gives A0.
    const Case cases[] = {
        {16, true, "A\u03B8\u207BB"}, {4, true, "A\u03B8"}, {3, true, "A"}, {1, true, ""},
        {16, false, "A0-B"},          {3, false, "A0"},
    };
    for (const Case& c : cases) {
        size_t n = charset_to_utf8(codes, 4, out, c.size, c.unicode);
        EXPECT_STREQ(out, c.text) << c.size;
        EXPECT_EQ(n, std::strlen(c.text));
    }
}

}  // namespace
