// calcnum.cpp: decimal text to calculator reals.
//
// The text is read into a digit string with the position of the point;
// leading zeros are dropped so that d1 is the first non-zero digit, and the
// exponent is the point's place relative to d1 plus the written exponent.
// Zero is the canonical zero: flags 0, exponent word 0xFC00, all digits 0.
#include "calcnum.h"

#include <cstring>

bool calcnum_from_text(const char* text, uint8_t out[CALCNUM_SIZE])
{
    const char* p = text;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        p++;
    }
    uint8_t digits[14] = {};
    int count = 0;            // significant digits kept
    int point_shift = 0;      // exponent of d1 from the digits before the point
    bool seen_digit = false;
    bool seen_point = false;
    bool seen_nonzero = false;
    for (; *p != '\0' && *p != 'e' && *p != 'E'; p++) {
        if (*p == '.') {
            if (seen_point)
                return false;
            seen_point = true;
            continue;
        }
        if (*p < '0' || *p > '9')
            return false;
        seen_digit = true;
        int d = *p - '0';
        if (!seen_nonzero && d == 0) {
            if (seen_point)
                point_shift--;   // 0.00x: each zero after the point lowers the exponent
            continue;
        }
        if (!seen_nonzero) {
            seen_nonzero = true;
            if (seen_point)
                point_shift--;   // the first non-zero digit itself lies after the point
        } else if (!seen_point) {
            point_shift++;
        }
        if (count == 14) {
            if (d != 0)
                return false;
            continue;            // trailing zeros beyond 14 digits change nothing
        }
        digits[count++] = static_cast<uint8_t>(d);
    }
    if (!seen_digit)
        return false;
    int written_exp = 0;
    if (*p == 'e' || *p == 'E') {
        p++;
        bool exp_negative = false;
        if (*p == '-' || *p == '+') {
            exp_negative = *p == '-';
            p++;
        }
        if (*p == '\0')
            return false;
        for (; *p != '\0'; p++) {
            if (*p < '0' || *p > '9' || written_exp > 9999)
                return false;
            written_exp = written_exp * 10 + (*p - '0');
        }
        if (exp_negative)
            written_exp = -written_exp;
    }
    memset(out, 0, CALCNUM_SIZE);
    if (!seen_nonzero) {
        out[1] = 0x00;
        out[2] = 0xFC;
        return true;
    }
    int e = point_shift + written_exp;
    if (e < -999 || e > 999)
        return false;
    uint16_t x = static_cast<uint16_t>(0xFC00 + e);
    out[0] = negative ? 0x80 : 0x00;
    out[1] = static_cast<uint8_t>(x & 0xFF);
    out[2] = static_cast<uint8_t>(x >> 8);
    for (int i = 0; i < 7; i++)
        out[3 + i] = static_cast<uint8_t>(digits[2 * i] << 4 | digits[2 * i + 1]);
    return true;
}
