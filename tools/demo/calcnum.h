// calcnum.h: the calculator's 10-byte decimal reals, made from decimal text.
//
// A real is one flag byte (bit 7 = negative), the exponent word 0xFC00 + e
// (little-endian) and 14 packed BCD digits d1.d2...d14 x 10^e, most
// significant first. The sample data is written as text ("-6.022e-23") and
// turned into these bytes here, digit by digit, with no binary floating point.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t CALCNUM_SIZE = 10;

// Encodes text (optional '-', digits with an optional point, optional 'e'
// exponent) into out; false when the text is malformed, has more than 14
// significant digits or an exponent outside -999..999.
bool calcnum_from_text(const char* text, uint8_t out[CALCNUM_SIZE]);
