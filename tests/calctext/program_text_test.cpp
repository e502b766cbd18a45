// Programs and equations as text: the forms written, what is read back in
// each form, and the round trips: a plain-text program byte for byte, any
// text through the plain-text form, and the text of a tokenized program
// through the tokenizer, in both spellings.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/program_text.h"
#include "core/varfile.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes data_of(const std::string& body) {
    Bytes d{static_cast<uint8_t>(body.size() & 0xFF), static_cast<uint8_t>(body.size() >> 8)};
    d.insert(d.end(), body.begin(), body.end());
    return d;
}

std::string text_of(uint8_t type, const Bytes& data, TextmapSpelling s = TEXTMAP_GLYPHS) {
    std::string out;
    EXPECT_TRUE(program_text_write(type, data.data(), data.size(), s, &out));
    return out;
}

Bytes read_text(uint8_t type, const std::string& text, bool tokens, TextFault* fault = nullptr) {
    Bytes data;
    TextFault ignored;
    EXPECT_EQ(program_text_read(type, text.data(), text.size(), tokens, &data, fault ? fault : &ignored), !fault)
        << text;
    return data;
}

const std::string NUL(1, '\0');

TEST(ProgramText, WritesOneProgramLineALine) {
    struct {
        uint8_t type;
        std::string body;
        const char* glyphs;
        const char* ascii;
    } cases[] = {
        {VT_PROGRAM, "\xEC\x6F\x44" "0" + NUL + "\x0B\x33" "A\x6F\xE9\x2D" "DONE" + NUL,
         "ClLCD\n0\u2192A\nDisp \"DONE\"\n", "ClLCD\n0\\->A\nDisp \"DONE\"\n"},
        {VT_PROGRAM, NUL + "Disp \x11\xD6\xD6X", "Disp \u207B\u00B9\n\nX\n", "Disp \\^-1\n\nX\n"},
        {VT_PROGRAM, "", "\n", "\n"},
        {VT_EQUATION, "\xAA\x33x\x60\x33x\x4A\x71\x44" "4" + NUL, "sin x+x\u00B2/4\n", "sin x+x\\^2/4\n"},
        // An equation's first byte 00h is a token, not the plain-text mark.
        {VT_EQUATION, NUL + "\x41", "rand\n", "rand\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ascii);
        EXPECT_EQ(text_of(c.type, data_of(c.body)), c.glyphs);
        EXPECT_EQ(text_of(c.type, data_of(c.body), TEXTMAP_ASCII), c.ascii);
    }
    std::string out;
    Bytes short_data = data_of("ABC");
    short_data.pop_back();
    EXPECT_FALSE(program_text_write(VT_PROGRAM, short_data.data(), short_data.size(), TEXTMAP_GLYPHS, &out));
}

TEST(ProgramText, ReadsPlainTextOrTokens) {
    const std::string text = "0\\->A\nDisp A\u00B2\n";
    EXPECT_EQ(read_text(VT_PROGRAM, text, false), data_of(NUL + "0\x1C" "A\xD6" "Disp A\x12"));
    EXPECT_EQ(read_text(VT_PROGRAM, text, true), data_of("\x44" "0" + NUL + "\x0B\x33" "A\x6F\xE9\x33" "A\x4A"));
    // An equation is always tokens.
    EXPECT_EQ(read_text(VT_EQUATION, "x^2\n", false), data_of("\x33x\xF0\x44" "2" + NUL));
}

TEST(ProgramText, FaultsPointIntoTheText) {
    struct {
        std::string text;
        bool tokens;
        size_t offset, length;
    } cases[] = {
        {"A\u2192B\n\u20AC\n", false, 6, 3},   // no calculator code
        {"A\u2192B\nC+#\n", true, 8, 1},       // nothing to tokenize there
        {"\u03B8\u03B8\u03B8\u03B8\u03B8\u03B8\u03B8\u03B8\u03B8 1\n", true, 0, 18},
    };
    for (const auto& c : cases) {
        TextFault f;
        read_text(VT_PROGRAM, c.text, c.tokens, &f);
        EXPECT_EQ(f.offset, c.offset) << c.text;
        EXPECT_EQ(f.length, c.length) << c.text;
        EXPECT_FALSE(f.expected.empty());
    }
}

// A program kept as plain text comes back byte for byte, whatever its
// characters; any text comes back as written through the plain-text form.
TEST(ProgramText, PlainTextRoundTrips) {
    std::mt19937 rng(1993);
    for (int i = 0; i < 3000; ++i) {
        std::string body = NUL;
        for (int k = 0, n = rng() % 60; k < n; ++k) body += static_cast<char>(rng() % 4 ? rng() % 128 : rng());
        Bytes data = data_of(body);
        for (TextmapSpelling s : {TEXTMAP_GLYPHS, TEXTMAP_ASCII}) {
            std::string text = text_of(VT_PROGRAM, data, s);
            ASSERT_EQ(read_text(VT_PROGRAM, text, false), data) << text;
            ASSERT_EQ(text_of(VT_PROGRAM, read_text(VT_PROGRAM, text, false), s), text);
        }
    }
}

// The text of a tokenized program, as written, comes back as the same text
// through the tokenizer (the demo programs are in the round trips of the
// tokenizer's own tests).
TEST(ProgramText, TokenizedTextRoundTrips) {
    const std::string programs[] = {
        "\xEC\x6F\x44" "0" + NUL + "\x0B\x33" "A\x6F\xE0TOP" + NUL + "\x6F\xE1\x12\x34\xFFTOP" + NUL,
        "\xDD\x10\x33I\x2F\x44" "1" + NUL + "\x2F\x44" "10" + NUL + "\x11\x6F\xE9\x3D\x0B\xAB\x33\xC1",
        "\x3E\x34" "AB\x6E\x32\x02QR\x41\x41\x50\x3F",
    };
    for (const std::string& p : programs) {
        for (TextmapSpelling s : {TEXTMAP_GLYPHS, TEXTMAP_ASCII}) {
            std::string text = text_of(VT_PROGRAM, data_of(p), s);
            EXPECT_EQ(text_of(VT_PROGRAM, read_text(VT_PROGRAM, text, true), s), text);
        }
    }
}

}  // namespace
