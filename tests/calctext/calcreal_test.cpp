// Number text: every value of the calculator's documented examples, the
// notation and rounding edges, the parser's accept/refuse table, and a
// round trip over generated values.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "core/calcreal.h"

namespace {

// Packs a value by hand from its sign, decimal exponent and digit string.
CalcReal real_of(uint8_t flags, int e, const char* digits) {
    CalcReal r{};
    r.bytes[0] = flags;
    // The exponent is stored with a bias of 0xFC00, low byte first: 5 becomes FC05 and is stored
    // as 05 FC, -1 becomes FBFF.
    uint16_t word = static_cast<uint16_t>(0xFC00 + e);
    r.bytes[1] = static_cast<uint8_t>(word & 0xFF);
    r.bytes[2] = static_cast<uint8_t>(word >> 8);
    // Digits go in two to a byte, the first in the high nibble: "123" gives 12 30 and then zeros.
    // A short string leaves the rest 0 because r starts zeroed, which the |= also relies on;
    // digits past the 14th are ignored.
    for (int i = 0; digits[i] && i < 14; ++i) {
        uint8_t d = static_cast<uint8_t>(digits[i] - '0');
        r.bytes[3 + i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? d << 4 : d);
    }
    return r;
}

// The calculator text of the 10 bytes at value.
std::string calc_text(const uint8_t* value) {
    CalcText text;
    return calcreal_format(value, text);
}

std::string ascii_of(const CalcReal& r) {
    std::string calc = calc_text(r.bytes);
    char buf[32];
    // The conversion works in place and swaps one character for one, so the text never outgrows
    // the buffer it was copied into.
    std::strcpy(buf, calc.c_str());
    calcreal_text_to_ascii(buf);
    return buf;
}

// The sign is the top bit of the flags byte.
constexpr uint8_t NEG = 0x80;

struct FormatCase {
    uint8_t flags;
    int e;
    const char* digits;
    const char* ascii;
};

TEST(FormatCalcReal, AsciiTexts) {
    // The digits read as d.ddd times ten to the e, so "15" with e 1 is 15. The text keeps 12
    // significant digits, rounded on the 13th: 12345678901254 ends in ...013, 12345678901234 in
    // ...012. Exponents -1 to 11 are written without a mark, and the choice follows the rounding:
    // fourteen digits 99999999999995 with e -2 carry to ".1", with e 11 to "1E12". At e 999 a
    // carry would leave the range, so the nines stay.
    const FormatCase cases[] = {
        {0, 0, "15", "1.5"},
        {NEG, 0, "15", "-1.5"},
        {0, 1, "15", "15"},
        {0, -1, "5", ".5"},
        {NEG, -1, "5", "-.5"},
        {0, -2, "5", "5E-2"},
        {0, -3, "123", "1.23E-3"},
        {0, 11, "1", "100000000000"},
        {0, 12, "1", "1E12"},
        {0, 99, "6022", "6.022E99"},
        {NEG, -99, "6022", "-6.022E-99"},
        {0, 0, "12345678901234", "1.23456789012"},
        {0, 0, "12345678901254", "1.23456789013"},
        {0, 2, "31415926535897", "314.159265359"},
        {0, 10, "12345678901234", "12345678901.2"},
        {0, 0, "99999999999995", "10"},
        {0, 999, "99999999999999", "9.99999999999E999"},
        {0, 0, "", "0"},
        {NEG, 0, "", "0"},
        // Notation edges.
        {0, -1, "123456789012", ".123456789012"},
        {0, -2, "15", "1.5E-2"},
        {0, 12, "123456789012", "1.23456789012E12"},
        {0, -2, "99999999999995", ".1"},
        {0, 11, "99999999999995", "1E12"},
        {0, 11, "99999999999949", "999999999999"},
        {0, -999, "99999999999995", "1E-998"},
        {0, 2, "1", "100"},
        {0, 5, "12", "120000"},
        {0, 5, "1000005", "100000.5"},
        {NEG, -123, "12345678901234", "-1.23456789012E-123"},
        {0, 100, "1", "1E100"},
        // Only the sign bit of the flags matters.
        {0x01, 0, "25", "2.5"},
        {NEG | 0x01, 0, "25", "-2.5"},
        // Out of range exponents, unless the value is zero.
        {0, 1000, "1", "NAN"},
        {NEG, -1000, "1", "NAN"},
        {NEG, 1000, "", "0"},
    };
    for (const auto& c : cases) {
        CalcReal r = real_of(c.flags, c.e, c.digits);
        // A copy from before the call, to show that rounding is not done in the caller's own
        // bytes.
        CalcReal before = r;
        EXPECT_EQ(ascii_of(r), c.ascii) << "digits " << c.digits << " e " << c.e;
        EXPECT_EQ(std::memcmp(before.bytes, r.bytes, CALC_REAL_SIZE), 0) << "input changed";
    }
}

TEST(FormatCalcReal, CalculatorCharacters) {
    CalcReal r = real_of(NEG, -99, "6022");
    // The literals are split because a hex escape takes in every hex digit after it: unsplit, \x1A
    // would swallow the 6 that follows.
    EXPECT_EQ(calc_text(r.bytes), "\x1A" "6.022\x1B\x1A" "99");
    r = real_of(0, 12, "1");
    EXPECT_EQ(calc_text(r.bytes), "1\x1B" "12");
    r = real_of(NEG, 0, "5");
    EXPECT_EQ(calc_text(r.bytes), "\x1A" "5");
}

TEST(FormatCalcReal, OddMantissas) {
    // A first mantissa byte of 0x05: not zero, the leading 0 is written.
    CalcReal r = real_of(0, 0, "05");
    EXPECT_EQ(calc_text(r.bytes), "0.5");
    // A first byte of 0 is zero whatever follows.
    r = real_of(NEG, 7, "00345");
    // The bytes are 00 34 50: neither the later digits nor the sign and the exponent 7 reach the
    // text.
    EXPECT_EQ(calc_text(r.bytes), "0");
    // Nibbles above 9 still give digits only.
    r = real_of(0, 0, "1");
    // Makes the third and fourth digits 15 each. The exponent stays 0 and the sign clear, so no
    // mark or minus belongs in the text and the loop can allow just digits and the point.
    r.bytes[4] = 0xFF;
    std::string text = calc_text(r.bytes);
    for (char c : text) EXPECT_TRUE(c == '.' || (c >= '0' && c <= '9')) << text;
}

TEST(FormatCalcReal, NeverLongerThanNineteen) {
    // The fixed seed gives the same values on each run, so a failure can be repeated. Random bytes
    // also bring nibbles above 9 and exponents out of range. The longest form is a sign, 12
    // digits, a point, the mark, its sign and 3 exponent digits, 19 in all, as in
    // -1.23456789012E-123.
    std::mt19937 rng(47);
    for (int i = 0; i < 2000; ++i) {
        uint8_t bytes[CALC_REAL_SIZE];
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        EXPECT_LE(calc_text(bytes).size(), static_cast<size_t>(CALC_TEXT_MAX));
    }
}

TEST(CalcTextToAscii, MapsOnlySignsAndMark) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"\x1A" "1.5", "-1.5"},
        {"1.5\x1B\x1A" "3", "1.5E-3"},
        {"\x1A" "1\x1B\x1A" "3", "-1E-3"},
        {"1\x1B" "12", "1E12"},
        {"NAN", "NAN"},
        {"12", "12"},
    };
    for (const auto& c : cases) {
        char buf[32];
        std::strcpy(buf, c.in);
        calcreal_text_to_ascii(buf);
        EXPECT_STREQ(buf, c.out);
    }
}

TEST(ReadRealText, AdvancesTenBytesPerValue) {
    CalcReal pair[2] = {real_of(0, 0, "15"), real_of(NEG, 0, "2")};
    uint8_t data[20];
    std::memcpy(data, pair[0].bytes, 10);
    std::memcpy(data + 10, pair[1].bytes, 10);
    // The reader moves this pointer itself, so two calls in a row walk the packed values with no
    // step in between.
    const uint8_t* pos = data;
    CalcText first, second;
    const char* one = calcreal_read_text(&pos, first);
    EXPECT_EQ(pos, data + 10);
    const char* two = calcreal_read_text(&pos, second);
    EXPECT_EQ(pos, data + 20);
    // Each text is in its caller's buffer: the second leaves the first as it was.
    EXPECT_STREQ(one, "1.5");
    EXPECT_STREQ(two, "-2");
    CalcText calc;
    // Compares addresses, not characters: the formatter returns the very buffer it was given.
    EXPECT_EQ(calcreal_format(pair[1].bytes, calc), calc);
    EXPECT_STREQ(one, "1.5");
}

// The stored bytes a text parses into, as "flags exponent-word mantissa".
std::string parsed(const char* text) {
    CalcReal r;
    if (calcreal_parse(text, &r) != 0) return "fail";
    char buf[64];
    // Prints the exponent word high byte first, the reverse of its stored order: bytes 05 FC show
    // as FC05.
    std::snprintf(buf, sizeof buf, "%02X %04X %02X%02X%02X%02X%02X%02X%02X", r.bytes[0],
                  r.bytes[1] | r.bytes[2] << 8, r.bytes[3], r.bytes[4], r.bytes[5], r.bytes[6],
                  r.bytes[7], r.bytes[8], r.bytes[9]);
    return buf;
}

TEST(ParseCalcReal, StoredLayout) {
    // The exponent counts from the first nonzero digit: "0.05" gives -2, FBFE, and "-314.159E-2"
    // gives 2 - 2 = 0, FC00. Digits past the 14th are cut, not rounded, but still count for the
    // exponent: 17 digits give 16, FC10. A bare exponent such as "E5" means 1E5. Too small a value
    // becomes a plain zero without its sign, while too large a one is refused. 65536 is tried
    // because it would wrap to 0 in 16 bits and pass as a valid exponent.
    struct {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"5", "00 FC00 50000000000000"},
        {"-5", "80 FC00 50000000000000"},
        {"+5", "00 FC00 50000000000000"},
        {"1.5", "00 FC00 15000000000000"},
        {".5", "00 FBFF 50000000000000"},
        {"5.", "00 FC00 50000000000000"},
        {"-.5", "80 FBFF 50000000000000"},
        {"007", "00 FC00 70000000000000"},
        {"1E5", "00 FC05 10000000000000"},
        {"1e-5", "00 FBFB 10000000000000"},
        {"E5", "00 FC05 10000000000000"},
        {"e-2", "00 FBFE 10000000000000"},
        {"0.000", "00 FBFF 00000000000000"},
        {"-0.0", "80 FBFF 00000000000000"},
        {"0", "00 FC00 00000000000000"},
        {"-0", "00 FC00 00000000000000"},
        {"0.05", "00 FBFE 50000000000000"},
        {"12345678901234567", "00 FC10 12345678901234"},
        {"1.23456789012345678", "00 FC00 12345678901234"},
        {"-314.159E-2", "80 FC00 31415900000000"},
        {"1E-1000", "00 FC00 00000000000000"},
        {"-1E-1000", "00 FC00 00000000000000"},
        {"9.99E999", "00 FFE7 99900000000000"},
        {"1E-999", "00 F819 10000000000000"},
        {"1E+0", "00 FC00 10000000000000"},
        {"1E65535", "fail"},
        {"1E65536", "fail"},
        {"1E-65536", "fail"},
        {"1E1000", "fail"},
        {".", "fail"},
        {"-", "fail"},
        {"+", "fail"},
        {"-.", "fail"},
        {"E", "fail"},
        {"1E", "fail"},
        {"1E+", "fail"},
        {"1.2.3", "fail"},
        {"1-2", "fail"},
        {"--5", "fail"},
        {"+-5", "fail"},
        {"1E5.5", "fail"},
        {"1E5E5", "fail"},
        {"", "fail"},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.bytes) << "text \"" << c.text << "\"";
}

// Parsing a formatted value and formatting it again gives the same text,
// and so does every other spelling of the same number.
TEST(ParseCalcReal, RoundTripOfGeneratedValues) {
    std::mt19937 rng(1993);
    for (int i = 0; i < 400; ++i) {
        char digits[15];
        // A first digit of 1 to 9 keeps the value from being zero; the digits after the first kept
        // ones are filled with zeros, so short mantissas occur too.
        digits[0] = static_cast<char>('1' + rng() % 9);
        int kept = 1 + static_cast<int>(rng() % 14);
        for (int k = 1; k < 14; ++k) digits[k] = k < kept ? static_cast<char>('0' + rng() % 10) : '0';
        digits[14] = '\0';
        // Gives -999 to 999, the whole range that formats as a number, so "NAN" never enters the
        // round trip.
        int e = static_cast<int>(rng() % 1999) - 999;
        if (i % 3 == 0) e = static_cast<int>(rng() % 30) - 15;   // many fixed-notation values
        uint8_t flags = rng() % 2 ? NEG : 0;
        // Up to 14 digits go in but 12 come out, so the parsed bytes may differ from the original
        // ones. The checks therefore compare texts.
        std::string canonical = ascii_of(real_of(flags, e, digits));

        CalcReal back;
        ASSERT_EQ(calcreal_parse(canonical.c_str(), &back), 0) << canonical;
        EXPECT_EQ(ascii_of(back), canonical) << "digits " << digits << " e " << e;

        // Other spellings: a plus sign, trailing zeros, an explicit exponent.
        std::string mantissa = canonical, exponent;
        // The exponent part keeps its own minus: "1.5E-3" splits into "1.5" and "-3".
        size_t at = canonical.find('E');
        if (at != std::string::npos) {
            mantissa = canonical.substr(0, at);
            exponent = canonical.substr(at + 1);
        }
        std::string padded = mantissa;
        // The point must come before the zeros: "15" becomes "15.000", where "15000" would be
        // another number. With 12 digits the zeros make 15, one more than is stored, and the one
        // cut is a zero.
        if (padded.find('.') == std::string::npos) padded += ".";
        padded += "000";
        // A negative text stays as it is in the first variant, since the parser refuses "+-5". For
        // "-1.5E-3" the others are "-1.5000e-3", with a small e, and "-1.5E-3"; for "15" they are
        // "15.000" and "15E0".
        const std::string variants[] = {
            (canonical[0] == '-' ? canonical : "+" + canonical),
            padded + (exponent.empty() ? "" : "e" + exponent),
            mantissa + "E" + (exponent.empty() ? "0" : exponent),
        };
        for (const auto& v : variants) {
            ASSERT_EQ(calcreal_parse(v.c_str(), &back), 0) << v;
            EXPECT_EQ(ascii_of(back), canonical) << "spelling " << v;
        }
    }
}

}  // namespace
