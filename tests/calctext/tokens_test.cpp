// Detokenizer: the documented token sequences, the blank rules derived from
// the texts, and malformed input that must stay inside its bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tokens.h"

namespace {

// The pieces are joined with nothing between them, so where one ends matters only to the reader,
// not to the detokenizer.
std::vector<uint8_t> bytes_of(std::initializer_list<std::string> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The text of the tokens, in a buffer of a listing's size.
constexpr size_t TEXT_SIZE = 32000;
std::string text_of(const uint8_t* start, const uint8_t* end) {
    std::vector<uint8_t> out(TEXT_SIZE);
    size_t n = tokens_detokenize(start, end, out.data(), out.size());
    return std::string(reinterpret_cast<const char*>(out.data()), n);
}
std::string text_of(const std::vector<uint8_t>& tokens) { return text_of(tokens.data(), tokens.data() + tokens.size()); }

// Token bytes are written as "\xNN" pieces, operand texts as plain pieces;
// an operand's NUL is an explicit std::string(1, '\0').
const std::string NUL(1, '\0');

TEST(Detokenize, DocumentedSequences) {
    // Operands end in different ways: the text after 0x44 or 0x2D runs to a NUL, 0x33 takes one
    // character, and 0x32 has a length byte first. After 0xE1 two bytes are passed over before the
    // label. 0x3E puts its \x05 behind the operand, so 0x3E 0x34 "AB" gives " AB\x05". Blanks
    // depend on both neighbours: a number after A gives "A 7", but a letter after that number
    // follows directly, "A 7B".
    struct {
        std::vector<uint8_t> tokens;
        std::string text;
    } cases[] = {
        {bytes_of({"\xAA", "\x33", "x"}), "sin x"},
        {bytes_of({"\xE9", "\x2D", "HI", NUL}), "Disp \"HI\""},
        {bytes_of({"\x44", "2", NUL, "\x60", "\x44", "3", NUL}), "2+3"},
        {bytes_of({"\x33", "A", "\x0B", "\x33", "B"}), "A\x1C" "B"},
        {bytes_of({"\x41", "\x60", "\x41", "\x41"}), "rand+rand rand"},
        {bytes_of({"\x12", "\x33", "A", "\x13"}), "round A max"},
        {bytes_of({"\x33", "A", "\x30", "\x33", "B"}), "A or B"},
        {bytes_of({"\x33", "A", "\x2D", "S", NUL}), "A\"S\""},
        {bytes_of({"\x33", "A", "\x44", "5", NUL}), "A 5"},
        {bytes_of({"\xDD", "\x10", "\x33", "I", "\x2F", "\x44", "1", NUL, "\x11"}), "For(I,1)"},
        {bytes_of({"\xD8", "\x33", "A", "\x6F", "\xD9"}), "If A\xD6Then"},
        {bytes_of({"\xE0", "LOOP", NUL}), "Lbl LOOP"},
        {bytes_of({"\xE1", "\x12\x34", "\xFF", "LOOP", NUL}), "Goto LOOP"},
        {bytes_of({"\x3D", NUL}), "zxScl"},
        {bytes_of({"\x3E", "\x34", "AB"}), " AB\x05"},
        {{}, ""},
        // Blank rules at their edges.
        {bytes_of({"\x33", "A", "\x12"}), "A round"},
        {bytes_of({"\xAA", "\xAA", "\x33", "X"}), "sin sin X"},
        {bytes_of({"\x01", "\x41"}), "\x05Rec rand"},
        {bytes_of({"\x33", "A", "\x01"}), "A\x05Rec"},
        {bytes_of({"\x41", "\x6E", "\x41"}), "rand:rand"},
        {bytes_of({"\xE0", "\xFF", "L1", NUL, "\x6F", "\xE1", std::string(2, '\0'), "L1", NUL}), "Lbl L1\xD6Goto L1"},
        {bytes_of({"\x33", "A", "\x44", "7", NUL, "\x33", "B"}), "A 7B"},
        {bytes_of({"\x32", "\x03", "ABC", "\x3B", "\x02", "DE"}), "ABC DE"},
        {bytes_of({"\x41", "\xFF", "raw", NUL, "\x41"}), "randraw rand"},
        {bytes_of({"\x3D", "\x0B", "\x3D", "\x34"}), "\xC1Step yStat"},
        {bytes_of({"\x3E", "\x32", "\x01", "Q", "\x33", "R"}), " Q R\x05"},
        {bytes_of({"\x33", "A", "\x3E", "\x33", "B"}), "A B\x05"},
        {bytes_of({"\x62", "\x41"}), "Func rand"},
        {bytes_of({"\xA7", "\x33", "X"}), "e^X"},
    };
    for (const auto& c : cases) EXPECT_EQ(text_of(c.tokens), c.text) << "case " << c.text;
}

TEST(TokenTable, FlagsFollowTheTexts) {
    // A flag asks for a blank that the text does not contain. "sin " ends in its own, so only the
    // one before is flagged; "round" has none and gets both flags; " or " brings both and gets
    // none.
    struct {
        uint8_t token;
        const char* text;
        uint8_t flags;
    } cases[] = {
        {0xAA, "sin ", TOKEN_SPACE_BEFORE},
        {0x8F, "DrawF ", TOKEN_SPACE_BEFORE},
        {0x12, "round", TOKEN_SPACE_BEFORE | TOKEN_SPACE_AFTER},
        {0x4C, "Menu", TOKEN_SPACE_BEFORE | TOKEN_SPACE_AFTER},
        {0x2A, "der1", TOKEN_SPACE_BEFORE | TOKEN_SPACE_AFTER},
        {0x01, "\x05Rec", TOKEN_SPACE_AFTER},
        {0x0A, "\x05" "Frac", TOKEN_SPACE_AFTER},
        {0x30, " or ", 0},
        {0x80, " nPr ", 0},
        {0x60, "+", 0},
        {0x42, "\xC4", 0},
        {0x6F, "\xD6", 0},
        {0xE4, "IS>", TOKEN_SPACE_BEFORE},
        {0xED, "Eq\x05St", TOKEN_SPACE_BEFORE | TOKEN_SPACE_AFTER},
        {0xF1, "\xCD\x10", 0},
        {0xE0, "Lbl ", TOKEN_SPACE_BEFORE},
    };
    for (const auto& c : cases) {
        // The token is cast to int because a uint8_t would be printed as a character, not as a hex
        // number.
        EXPECT_STREQ(g_token_table[c.token].text, c.text) << std::hex << int(c.token);
        EXPECT_EQ(g_token_table[c.token].flags, c.flags) << std::hex << int(c.token);
    }
}

// Operands cut short by the end position, unknown system variables and
// empty names give a shorter text and never read past the end: the byte
// after the end is a token that would show if it were read.
TEST(Detokenize, MalformedInputStaysInBounds) {
    struct {
        std::vector<uint8_t> tokens;
        std::string text;
    } cases[] = {
        {bytes_of({"\x36", "AB"}), "AB"},
        {bytes_of({"\x2D", "open"}), "\"open\""},
        {bytes_of({"\x44", "12"}), "12"},
        {bytes_of({"\x3D"}), ""},
        {bytes_of({"\x3D", "\x35", "\x41"}), " rand"},
        {bytes_of({"\x32"}), ""},
        {bytes_of({"\x32", NUL, "\x41"}), " rand"},
        {bytes_of({"\x32", "\x09", "AB"}), "AB"},
        {bytes_of({"\xE1", "\x12"}), "Goto "},
        {bytes_of({"\xE1", "\x12\x34", "\xFF"}), "Goto "},
        {bytes_of({"\xE0", "LBL"}), "Lbl LBL"},
        {bytes_of({"\xFF", "xyz"}), "xyz"},
        {bytes_of({"\x00", "\x41"}), "rand"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> padded = c.tokens;
        padded.push_back(0x8E);   // "PrtScrn", beyond the end
        EXPECT_EQ(text_of(padded.data(), padded.data() + c.tokens.size()), c.text);
    }
}

TEST(Detokenize, CutsOffAtTheEndOfTheBuffer) {
    // 5000 x "SphereV" asks for 35000 characters plus blanks.
    std::vector<uint8_t> tokens(5000, 0x5F);
    tokens.push_back(0x2D);
    tokens.insert(tokens.end(), 100, 'S');
    std::vector<uint8_t> out(TEXT_SIZE + 1, 0xEE);
    EXPECT_EQ(tokens_detokenize(tokens.data(), tokens.data() + tokens.size(), out.data(), TEXT_SIZE), TEXT_SIZE);
    const std::string unit = "SphereV ";
    for (size_t i = 0; i < TEXT_SIZE; ++i) ASSERT_EQ(out[i], unit[i % 8]) << i;
    EXPECT_EQ(out[TEXT_SIZE], 0xEE);   // nothing past the size given
}

}  // namespace
