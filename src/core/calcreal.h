// calcreal.h: the calculator's 10-byte decimal real and its text forms.
//
// Principles of operation: a CalcReal is kept exactly as the calculator
// sends it: a flags byte (bit 7 the sign, the other bits carried along), a
// little-endian exponent word X = 0xFC00 + e and 14 packed BCD digits, the
// value being d1.d2...d14 x 10^e. A complex value is two of them, real part
// first. Conversions work on the decimal digits alone; no binary floating
// point is involved anywhere, so the text is exactly what the calculator
// itself would show.
//
// calcreal_format writes the text in the calculator's own character set
// (CALC_NEG_SIGN before a negative number or exponent, CALC_EXP_MARK before
// the exponent); calcreal_text_to_ascii turns such a text into plain ASCII for
// text files. calcreal_parse is the reverse direction used by the import.
#pragma once
#include <cstdint>
#include <string>

constexpr int CALC_REAL_SIZE = 10;
constexpr int CALC_TEXT_MAX = 19;       // sign, 12 digits, point, mark, sign, 3 digits
constexpr uint8_t CALC_NEG_SIGN = 0x1A;  // the raised minus
constexpr uint8_t CALC_EXP_MARK = 0x1B;  // the small capital E
constexpr uint8_t CALC_SIGN_BIT = 0x80;
constexpr uint16_t CALC_EXP_BIAS = 0xFC00;

// One value as stored: flags, exponent word (low byte first), mantissa.
struct CalcReal {
    uint8_t bytes[CALC_REAL_SIZE];
};

// A value's text: at most CALC_TEXT_MAX characters and a NUL, in a buffer
// of its caller's (CalcText& binds to any char[CALC_TEXT_MAX + 1]).
using CalcText = char[CALC_TEXT_MAX + 1];

// Writes the text of the 10 bytes at value in calculator characters into
// out and gives out; the input is not changed.
const char* calcreal_format(const uint8_t* value, CalcText& out);

// Changes a text of calcreal_format into ASCII in place: the leading sign
// becomes "-", the exponent mark "E" and the exponent's sign "-".
void calcreal_text_to_ascii(char* text);

// Formats the value at *pos as ASCII text into out, advances *pos by 10
// bytes and gives out. The caller makes sure that 10 bytes are there.
const char* calcreal_read_text(const uint8_t** pos, CalcText& out);

// Converts a NUL-terminated text of number characters (signs, point, digits,
// E and e) into a CalcReal; gives 0, or -1 when the text is not a number
// that the calculator can hold (out is then unspecified).
int16_t calcreal_parse(const char* text, CalcReal* out);

// The value's exact text for data files (CSV, JSON): every digit kept,
// plain ASCII, a JSON number literal ("3.1415926535898", "-0.00012",
// "6.02214076E23"), which calcreal_parse reads back as the same sign,
// digits and exponent. A zero keeps its sign and exponent ("0", "0.0",
// "-0E1"). The other bits of the flags byte are not part of the text.
// Gives false (out unchanged) for a value that no number stands for: an
// exponent outside -999..999 or a digit nibble above 9.
bool calcreal_exact_text(const uint8_t* value, std::string* out);
