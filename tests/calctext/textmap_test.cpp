// The glyph and keyboard-spelling forms of calculator text: the documented
// forms both ways, the alternatives that are read, codes that come back
// byte for byte whatever they are, and the characters that are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/textmap.h"
#include "platform/charset.h"

namespace {

using Codes = std::vector<uint8_t>;

Codes codes_of(const std::string& s) { return Codes(s.begin(), s.end()); }

std::string write(const Codes& c, TextmapSpelling spelling, bool lines = false) {
    std::string out;
    textmap_write(c.data(), c.size(), spelling, lines, &out);
    return out;
}

bool read(const std::string& text, Codes* codes, bool lines = false, TextmapError* error = nullptr) {
    TextmapError ignored;
    codes->clear();
    return textmap_read(text.data(), text.size(), lines, codes, nullptr, error ? error : &ignored);
}

TEST(Textmap, WritesGlyphsOrSpellings) {
    struct {
        std::string codes;
        const char* glyphs;
        const char* ascii;
    } cases[] = {
        {"sin\x11 X", "sin\u207B\u00B9 X", "sin\\^-1 X"},
        {"\x1D^2", "\u2081\u2080^2", "\\10^2"},
        {"A\x1C" "B", "A\u2192B", "A\\->B"},
        {"\x17\x18\x19", "\u2264\u2260\u2265", "\\<=\\!=\\>="},
        {"\x10(\xC4)\x12", "\u221A(\u03C0)\u00B2", "\\sqrt(\\pi)\\^2"},
        {"\x1A" "1.5\x1B\x1A" "3", "\u207B1.5\u1D07\u207B3", "\\neg1.5\\E\\neg3"},
        {"\xC1Step", "\u03B8Step", "\\thetaStep"},
        {"\x05Rec", "\u25B6Rec", "\\=>Rec"},
        // Codes whose glyph another code has, and the blank codes: spelled in both.
        {std::string("\xB7\xE7\x00", 3), "\\xB7\\xE7\\x00", "\\xB7\\xE7\\x00"},
        // Backslashes: doubled only where a spelling or a backslash follows.
        {"a\\b", "a\\b", "a\\b"},
        {"\\pi\\\\", "\\\\pi\\\\\\", "\\\\pi\\\\\\"},
        {"\\x41", "\\\\x41", "\\\\x41"},
        // The subscripts 1 and 0 never read as the small 10.
        {"\x81\x80", "\\_1\u2080", "\\_1\\_0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.glyphs);
        EXPECT_EQ(write(codes_of(c.codes), TEXTMAP_GLYPHS), c.glyphs);
        EXPECT_EQ(write(codes_of(c.codes), TEXTMAP_ASCII), c.ascii);
        Codes back;
        ASSERT_TRUE(read(c.glyphs, &back));
        EXPECT_EQ(back, codes_of(c.codes));
        ASSERT_TRUE(read(c.ascii, &back));
        EXPECT_EQ(back, codes_of(c.codes));
    }
}

TEST(Textmap, ReadsTheScreenFormsSpellingsAndLineEnds) {
    struct {
        std::string text;
        bool lines;
        std::string codes;
    } cases[] = {
        {"sin\u00B9 X", false, "sin\x11 X"},          // the screen's one-cell inverse
        {"\u23E8^X", false, "\x1D^X"},                 // and small 10
        {"\u207B\u207B\u00B9", false, "\x1A\x11"},     // a raised minus, then the inverse
        {"A\\->B \u2192 C", false, "A\x1C" "B \x1C C"},
        {"\\xc1\\xC1", false, "\xC1\xC1"},
        {"\\q \\", false, "\\q \\"},                   // no spelling: the backslash as it is
        {"A\nB\r\nC\n", true, "A\xD6" "B\xD6" "C"},
        {"A\n\n", true, "A\xD6"},
        {"\n", true, ""},
        {"\xEF\xBB\xBFX\n", true, "X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Codes back;
        ASSERT_TRUE(read(c.text, &back, c.lines));
        EXPECT_EQ(back, codes_of(c.codes));
    }
}

TEST(Textmap, RefusesWhatHasNoCode) {
    struct {
        std::string text;
        bool lines;
        size_t offset, length;
    } cases[] = {
        {"A\tB", true, 1, 1},
        {"AB\xE2\x82\xAC", true, 2, 3},   // the euro sign
        {"A\xC3", true, 1, 1},            // cut UTF-8
        {"A\xED\xA0\x80", true, 1, 1},    // a surrogate
        {"A\nB", false, 1, 1},            // a line end in a string
        {"A\rB", true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Codes back;
        TextmapError e;
        EXPECT_FALSE(read(c.text, &back, c.lines, &e));
        EXPECT_EQ(e.offset, c.offset);
        EXPECT_EQ(e.length, c.length);
    }
}

// Every pair of codes, and random runs rich in backslashes, spelling
// letters and two-glyph parts, read back byte for byte in both spellings.
TEST(Textmap, EveryCodeComesBackByteForByte) {
    for (bool lines : {false, true}) {
        for (TextmapSpelling s : {TEXTMAP_GLYPHS, TEXTMAP_ASCII}) {
            for (int a = 0; a < 256; ++a) {
                for (int b = 0; b < 256; ++b) {
                    if (!lines && (a == 0xD6 || b == 0xD6)) continue;
                    Codes c{static_cast<uint8_t>(a), static_cast<uint8_t>(b)}, back;
                    ASSERT_TRUE(read(write(c, s, lines), &back, lines)) << a << " " << b;
                    ASSERT_EQ(back, c) << std::hex << a << " " << b << " as " << write(c, s, lines);
                }
            }
        }
    }
    const std::string tricky = std::string("\\x\\AaE^-1_0pi>=<!theta\x81\x80\x1A\x11\xD6 ") + '\0';
    std::mt19937 rng(47);
    for (int i = 0; i < 20000; ++i) {
        Codes c(rng() % 24);
        for (uint8_t& v : c) v = rng() % 3 ? static_cast<uint8_t>(tricky[rng() % tricky.size()]) : static_cast<uint8_t>(rng());
        TextmapSpelling s = i % 2 ? TEXTMAP_ASCII : TEXTMAP_GLYPHS;
        Codes back;
        ASSERT_TRUE(read(write(c, s, true), &back, true));
        ASSERT_EQ(back, c) << write(c, s, true);
    }
}

// A text that a person typed in the writer's spelling comes back as typed.
TEST(Textmap, TypedTextComesBackAsTyped) {
    const char* const texts[] = {
        "Disp \"x\u2192y\", \u221A(2)\n", "a\\b \\\\pi C:\\TEMP\n", "\u03B8\u2264\u03C0\u207B\u00B9\u2081\u2080\n",
        "\n", "two\n\nlines\n",
    };
    for (const char* t : texts) {
        Codes codes;
        ASSERT_TRUE(read(t, &codes, true));
        EXPECT_EQ(write(codes, TEXTMAP_GLYPHS, true), t);
        std::string ascii = write(codes, TEXTMAP_ASCII, true);
        ASSERT_TRUE(read(ascii, &codes, true));
        EXPECT_EQ(write(codes, TEXTMAP_ASCII, true), ascii);
    }
}

TEST(Textmap, PositionsCountLinesAndCharacters) {
    const std::string text = "ab\n\u03B8\u03B8x\nz";
    struct {
        size_t offset;
        long line, column;
    } cases[] = {{0, 1, 1}, {2, 1, 3}, {3, 2, 1}, {7, 2, 3}, {9, 3, 1}};
    for (const auto& c : cases) {
        long line, column;
        textmap_position(text.data(), text.size(), c.offset, &line, &column);
        EXPECT_EQ(line, c.line) << c.offset;
        EXPECT_EQ(column, c.column) << c.offset;
    }
}

// A path as the page shows it: each character by its glyph's code, one
// shaded block for what the set cannot show; a path shown whole gives its
// bytes back from the glyphs.
TEST(Textmap, PathsAreShownByTheirCharacters) {
    struct {
        std::string path;
        std::string codes;
        bool whole;
    } cases[] = {
        {"/home/ann/calc", "/home/ann/calc", true},
        {"/run/Donn\u00E9es/\u03B8", "/run/Donn\x97" "es/\xC1", true},
        {"C:\\theta\u00B2`", "C:\\theta\x12`", true},        // no spellings; the grave accent as ASCII
        {"/tmp/\u6587\u6863", "/tmp/\xD7\xD7", false},           // characters the set lacks
        {"/tmp/e\u0301", "/tmp/e\xD7", false},                    // a combining accent
        {"/tmp/\xFF\xC3", "/tmp/\xD7\xD7", false},               // bytes that start no character
        {"/tmp/a\tb\x7F\u0085", "/tmp/a\xD7" "b\xD7\xD7", false},  // control characters
        {"", "", true},
    };
    for (const auto& c : cases) {
        char out[64];
        EXPECT_EQ(textmap_shown_path(c.path.c_str(), out, sizeof out), c.whole) << c.path;
        EXPECT_EQ(std::string(out), c.codes) << c.path;
        if (!c.whole) continue;
        char back[128];
        charset_to_utf8(reinterpret_cast<const uint8_t*>(out), std::strlen(out), back, sizeof back);
        EXPECT_EQ(std::string(back), c.path);
    }
    // Cut at a whole character when out is full: not whole.
    char small[4];
    EXPECT_FALSE(textmap_shown_path("\u03B8\u03B8\u03B8\u03B8", small, sizeof small));
    EXPECT_EQ(std::string(small), "\xC1\xC1\xC1");
}

}  // namespace
