// calcreal.cpp: decimal conversions of the calculator's reals.
//
// Formatting works on a 16-digit working mantissa (the 14 stored digits and
// two guard zeros): it picks fixed notation for exponents -1 to 11 and
// scientific notation otherwise, rounds half-up on the magnitude to 12
// significant digits, and when rounding carries out of the first digit it
// starts again with the next exponent, so the notation is chosen anew
// (999999999999.5 becomes "1E12"). Trailing zeros after the point are cut.
//
// Parsing reads the characters of one number (sign, digits, point,
// exponent) into the stored layout, keeping the first 14 digits without
// rounding. Both directions use only integer arithmetic on digits.
#include "core/calcreal.h"

#include <cstring>

static constexpr int WORK_DIGITS = 16;
static constexpr int SHOWN_DIGITS = 12;
static constexpr int WIDTH_BUDGET = 30;
static constexpr uint16_t EXP_WORD_MIN = 0xF819;   // e = -999
static constexpr uint16_t EXP_WORD_MAX = 0xFFE7;   // e = +999
static constexpr int EXP_MAX = 999;

// The shared result buffer of every conversion to text.

// A value taken apart: sign, exponent word and one digit per element.
struct RealWork {
    uint8_t flags;
    uint16_t exp_word;
    uint8_t digit[WORK_DIGITS];
};

// Unpacks 10 stored bytes into a work record. Nibbles above 9 never occur
// in values the calculator writes; they are read as 9 so that every text
// holds only digits.
static void calcreal_unpack(const uint8_t* value, RealWork* w) {
    w->flags = value[0];
    w->exp_word = static_cast<uint16_t>(value[1] | value[2] << 8);
    for (int i = 0; i < 7; ++i) {
        uint8_t hi = value[3 + i] >> 4, lo = value[3 + i] & 0x0F;
        w->digit[2 * i] = hi > 9 ? 9 : hi;
        w->digit[2 * i + 1] = lo > 9 ? 9 : lo;
    }
    w->digit[14] = w->digit[15] = 0;
}

// The layout chosen for one exponent: digits before the point, digits shown
// and the exponent part (empty in fixed notation).
struct Notation {
    int int_digits;
    int shown;
    char exp_part[6];
};

// Chooses fixed or scientific notation for exponent e within the width
// budget; gives false when e is outside the calculator's range.
static bool calcreal_notation(uint16_t exp_word, bool negative, Notation* n) {
    if (exp_word < EXP_WORD_MIN || exp_word > EXP_WORD_MAX) return false;
    int e = static_cast<int>(exp_word) - CALC_EXP_BIAS;
    int budget = WIDTH_BUDGET - (negative ? 1 : 0);
    n->exp_part[0] = '\0';
    if (e >= -1 && e <= 11) {
        n->int_digits = e + 1;
        budget -= 1;   // the point
        n->shown = budget < SHOWN_DIGITS ? budget : SHOWN_DIGITS;
        return true;
    }
    int len = 0;
    n->exp_part[len++] = static_cast<char>(CALC_EXP_MARK);
    budget -= 1;
    if (e < 0) {
        n->exp_part[len++] = static_cast<char>(CALC_NEG_SIGN);
        budget -= 1;
        e = -e;
    }
    char digits[3];
    int count = 0;
    while (count == 0 || e > 0) {
        digits[count++] = static_cast<char>('0' + e % 10);
        e /= 10;
    }
    budget -= count;
    while (count > 0) n->exp_part[len++] = digits[--count];
    n->exp_part[len] = '\0';
    n->int_digits = 1;
    budget -= 1;   // the point
    n->shown = budget < SHOWN_DIGITS ? budget : SHOWN_DIGITS;
    return true;
}

// Adds 5 to the digit after the last one shown; gives true when the carry
// runs out of the first digit.
static bool calcreal_round(uint8_t* digit, int shown) {
    int carry = 5;
    for (int i = shown; i >= 0 && carry; --i) {
        int d = digit[i] + carry;
        carry = d >= 10 ? 1 : 0;
        digit[i] = static_cast<uint8_t>(carry ? d - 10 : d);
    }
    return carry != 0;
}

// Writes sign, digits with the point and the exponent part into out,
// cutting trailing zeros after the point (and a point left bare).
static void calcreal_write(bool negative, const uint8_t* digit, const Notation* n, CalcText& out) {
    int len = 0;
    if (negative) out[len++] = static_cast<char>(CALC_NEG_SIGN);
    int cut = len;
    for (int k = 0; k < n->shown; ++k) {
        if (k == n->int_digits) {
            cut = len;   // the point ends the text when no non-zero digit follows
            out[len++] = '.';
        }
        out[len++] = static_cast<char>('0' + digit[k]);
        if (k < n->int_digits || digit[k] != 0) cut = len;
    }
    len = cut;
    for (const char* p = n->exp_part; *p; ++p) out[len++] = *p;
    out[len] = '\0';
}

const char* calcreal_format(const uint8_t* value, CalcText& out) {
    RealWork w;
    calcreal_unpack(value, &w);
    if (value[3] == 0) {
        w.flags = 0;
        w.exp_word = CALC_EXP_BIAS;
        std::memset(w.digit, 0, sizeof w.digit);
    }
    const bool negative = (w.flags & CALC_SIGN_BIT) != 0;
    uint8_t saved[WORK_DIGITS];
    std::memcpy(saved, w.digit, sizeof saved);

    Notation n;
    for (;;) {
        if (!calcreal_notation(w.exp_word, negative, &n)) {
            std::strcpy(out, "NAN");
            return out;
        }
        if (!calcreal_round(w.digit, n.shown)) break;
        // The rounding carried out of the first digit: the value is a power
        // of ten one higher, unless the exponent is at its top already, in
        // which case the digits are shown unrounded.
        std::memcpy(w.digit, saved, sizeof w.digit);
        if (w.exp_word == EXP_WORD_MAX) break;
        ++w.exp_word;
        std::memset(w.digit, 0, sizeof w.digit);
        w.digit[0] = 1;
    }
    calcreal_write(negative, w.digit, &n, out);
    return out;
}

void calcreal_text_to_ascii(char* text) {
    if (static_cast<uint8_t>(text[0]) == CALC_NEG_SIGN) text[0] = '-';
    char* mark = std::strchr(text, static_cast<char>(CALC_EXP_MARK));
    if (!mark) return;
    *mark = 'E';
    char* sign = std::strchr(text, static_cast<char>(CALC_NEG_SIGN));
    if (sign) *sign = '-';
}

const char* calcreal_read_text(const uint8_t** pos, CalcText& out) {
    uint8_t value[CALC_REAL_SIZE];
    std::memcpy(value, *pos, CALC_REAL_SIZE);
    *pos += CALC_REAL_SIZE;
    calcreal_format(value, out);
    calcreal_text_to_ascii(out);
    return out;
}

// The parser's view of the text: a cursor and the digits gathered so far.
struct ParseState {
    const char* p;
    uint8_t digit[14];
    int count;
};

static bool parse_is_digit(char c) { return c >= '0' && c <= '9'; }
static bool parse_is_e(char c) { return c == 'E' || c == 'e'; }

// Keeps a mantissa digit; digits after the 14th are dropped unrounded.
static void parse_keep(ParseState* s, char c) {
    if (s->count < 14) s->digit[s->count] = static_cast<uint8_t>(c - '0');
    ++s->count;
}

// Reads an optional exponent at the cursor into *value; gives false for an
// exponent without digits, above 65535, or followed by anything.
static bool parse_exponent(ParseState* s, int32_t* value) {
    *value = 0;
    if (!parse_is_e(*s->p)) return true;
    ++s->p;
    bool negative = false;
    if (*s->p == '-' || *s->p == '+') negative = *s->p++ == '-';
    if (!parse_is_digit(*s->p)) return false;
    int32_t n = 0;
    while (parse_is_digit(*s->p)) {
        n = n * 10 + (*s->p++ - '0');
        if (n > 65535) return false;
    }
    if (*s->p != '\0') return false;
    *value = negative ? -n : n;
    return true;
}

int16_t calcreal_parse(const char* text, CalcReal* out) {
    ParseState s{text, {}, 0};
    uint8_t sign = 0;
    int32_t e = -1;
    std::memset(out->bytes, 0, sizeof out->bytes);
    out->bytes[2] = CALC_EXP_BIAS >> 8;

    if (*s.p == '-') {
        sign = CALC_SIGN_BIT;
        ++s.p;
    } else if (*s.p == '+') {
        ++s.p;
    }
    if (parse_is_e(*s.p)) {
        // A bare exponent stands for a mantissa of 1: "E3" is 1000.
        parse_keep(&s, '1');
        e = 0;
    } else {
        if (!parse_is_digit(*s.p) && *s.p != '.') return -1;
        bool digit_before_point = false;
        while (*s.p == '0') {
            ++s.p;
            digit_before_point = true;
        }
        if (*s.p == '\0') return 0;   // zero, without its sign
        if (parse_is_digit(*s.p)) {
            digit_before_point = true;
            while (parse_is_digit(*s.p)) {
                parse_keep(&s, *s.p++);
                ++e;
            }
        } else if (*s.p != '.' && !parse_is_e(*s.p)) {
            return -1;
        }
        if (*s.p == '.') {
            ++s.p;
            if (!digit_before_point && !parse_is_digit(*s.p)) return -1;
            if (s.count == 0) {
                // Zeros right after the point only move the exponent, and
                // only when a significant digit follows them.
                int zeros = 0;
                while (s.p[zeros] == '0') ++zeros;
                s.p += zeros;
                if (parse_is_digit(*s.p)) e -= zeros;
            }
            while (parse_is_digit(*s.p)) parse_keep(&s, *s.p++);
        }
    }
    int32_t written = 0;
    if (!parse_exponent(&s, &written)) return -1;
    if (*s.p != '\0') return -1;
    int32_t final_e = e + written;
    if (final_e < -EXP_MAX) return 0;   // too small: zero, without its sign
    if (final_e > EXP_MAX) return -1;
    uint16_t word = static_cast<uint16_t>(CALC_EXP_BIAS + final_e);
    out->bytes[0] = sign;
    out->bytes[1] = static_cast<uint8_t>(word & 0xFF);
    out->bytes[2] = static_cast<uint8_t>(word >> 8);
    int kept = s.count < 14 ? s.count : 14;
    for (int i = 0; i < kept; ++i) {
        uint8_t d = s.digit[i];
        out->bytes[3 + i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? d << 4 : d);
    }
    return 0;
}

bool calcreal_exact_text(const uint8_t* value, std::string* out) {
    uint8_t digit[14];
    for (int i = 0; i < 7; ++i) {
        digit[2 * i] = value[3 + i] >> 4;
        digit[2 * i + 1] = value[3 + i] & 0x0F;
    }
    for (uint8_t d : digit)
        if (d > 9) return false;
    int e = static_cast<int>(value[1] | value[2] << 8) - CALC_EXP_BIAS;
    if (e < -EXP_MAX || e > EXP_MAX) return false;
    std::string text = (value[0] & CALC_SIGN_BIT) ? "-" : "";
    if (value[3] == 0) {
        // Zero, whatever the other digits hold: its exponent e comes back
        // from "0E" e + 1, the one of "0" being 0 and of "0.0" being -1.
        if (e == 0 && text.empty()) text = "0";
        else if (e == -1) text += "0.0";
        else text += "0E" + std::to_string(e + 1);
        *out = text;
        return true;
    }
    int first = digit[0] == 0 ? 1 : 0;   // an unnormalised value: 0.d2d3... x 10^e
    e -= first;
    if (e < -EXP_MAX) return false;
    int last = 13;
    while (digit[last] == 0) --last;
    std::string digits;
    for (int i = first; i <= last; ++i) digits += static_cast<char>('0' + digit[i]);
    int k = static_cast<int>(digits.size());
    if (e >= 0 && e < 14) {
        if (k <= e + 1) text += digits + std::string(static_cast<size_t>(e + 1 - k), '0');
        else text += digits.substr(0, static_cast<size_t>(e + 1)) + "." + digits.substr(static_cast<size_t>(e + 1));
    } else if (e < 0 && e >= -6) {
        text += "0." + std::string(static_cast<size_t>(-e - 1), '0') + digits;
    } else {
        text += digits.substr(0, 1);
        if (k > 1) text += "." + digits.substr(1);
        text += "E" + std::to_string(e);
    }
    *out = text;
    return true;
}
