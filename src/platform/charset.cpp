// charset.cpp: the calculator's 256 character codes as Unicode and ASCII.
//
// One table gives, for every code, the Unicode character that looks like
// the calculator's glyph (the screen font and the printer font draw the
// same shapes) and a printable ASCII stand-in for terminals whose locale is
// not UTF-8. The layout of the set:
//   0x00, 0x20, 0xD6, 0xE7..0xFF   blank
//   0x01..0x1F   mathematical signs (0x05 conversion arrow, 0x10..0x1D the
//                operator signs of program text, 0x1E/0x1F up and down arrows)
//   0x21..0x7E   ASCII
//   0x7F         the selected-equation mark (an equals sign on a dark block)
//   0x80..0x89   subscript digits
//   0x8A..0xB5   accented letters; 0xB6..0xBA accents and Spanish marks
//   0xBB..0xD5   Greek letters and further signs
//   0xD7, 0xDE..0xE6   cursor and mark shapes (0xE1 the file-list mark)
//   0xD8..0xDD   the double-line frame pieces
#include "platform/charset.h"

#include <cstring>

namespace {
struct CharsetEntry {
    uint32_t unicode;
    char ascii;
};
}  // namespace

// Codes 0x00..0x1F.
static const CharsetEntry g_low[32] = {
    {0x0020, ' '},  // 00 blank
    {0x222B, 'S'},  // 01 integral
    {0x00D7, 'x'},  // 02 times
    {0x00F7, '/'},  // 03 divide
    {0x00B1, '+'},  // 04 plus-minus
    {0x25B6, '>'},  // 05 conversion arrow
    {0x221E, '8'},  // 06 infinity
    {0x2148, 'i'},  // 07 imaginary unit
    {0x212F, 'e'},  // 08 exponential e
    {0x2032, '\''}, // 09 prime (minutes)
    {0x2033, '"'},  // 0A double prime (seconds)
    {0x2211, 'E'},  // 0B sum
    {0x220F, 'P'},  // 0C product
    {0x00B7, '.'},  // 0D middle dot
    {0x25C0, '<'},  // 0E left-pointing triangle
    {0x221B, 'V'},  // 0F cube root
    {0x221A, 'V'},  // 10 square root
    {0x00B9, '^'},  // 11 inverse (a raised -1 in one cell)
    {0x00B2, '2'},  // 12 square
    {0x2220, '<'},  // 13 angle
    {0x00B0, 'o'},  // 14 degree
    {0x02B3, 'r'},  // 15 radian
    {0x1D40, 'T'},  // 16 transpose
    {0x2264, '<'},  // 17 less or equal
    {0x2260, '#'},  // 18 not equal
    {0x2265, '>'},  // 19 greater or equal
    {0x207B, '-'},  // 1A negative sign (raised minus)
    {0x1D07, 'E'},  // 1B exponent mark (small capital E)
    {0x2192, '>'},  // 1C store arrow
    {0x23E8, 'X'},  // 1D small 10
    {0x2191, '^'},  // 1E up arrow
    {0x2193, 'v'},  // 1F down arrow
};

// Codes 0x7F..0xFF.
static const CharsetEntry g_high[129] = {
    {0x229C, '='},  // 7F selected-equation mark
    {0x2080, '0'}, {0x2081, '1'}, {0x2082, '2'}, {0x2083, '3'}, {0x2084, '4'},   // 80..84 subscript digits
    {0x2085, '5'}, {0x2086, '6'}, {0x2087, '7'}, {0x2088, '8'}, {0x2089, '9'},   // 85..89
    {0x00C0, 'A'}, {0x00C1, 'A'}, {0x00C2, 'A'}, {0x00C4, 'A'},   // 8A..8D A grave, acute, circumflex, diaeresis
    {0x00E0, 'a'}, {0x00E1, 'a'}, {0x00E2, 'a'}, {0x00E4, 'a'},   // 8E..91 a
    {0x00C8, 'E'}, {0x00C9, 'E'}, {0x00CA, 'E'}, {0x00CB, 'E'},   // 92..95 E
    {0x00E8, 'e'}, {0x00E9, 'e'}, {0x00EA, 'e'}, {0x00EB, 'e'},   // 96..99 e
    {0x00CC, 'I'}, {0x00CD, 'I'}, {0x00CE, 'I'}, {0x00CF, 'I'},   // 9A..9D I
    {0x00EC, 'i'}, {0x00ED, 'i'}, {0x00EE, 'i'}, {0x00EF, 'i'},   // 9E..A1 i
    {0x00D2, 'O'}, {0x00D3, 'O'}, {0x00D4, 'O'}, {0x00D6, 'O'},   // A2..A5 O
    {0x00F2, 'o'}, {0x00F3, 'o'}, {0x00F4, 'o'}, {0x00F6, 'o'},   // A6..A9 o
    {0x00D9, 'U'}, {0x00DA, 'U'}, {0x00DB, 'U'}, {0x00DC, 'U'},   // AA..AD U
    {0x00F9, 'u'}, {0x00FA, 'u'}, {0x00FB, 'u'}, {0x00FC, 'u'},   // AE..B1 u
    {0x00C7, 'C'}, {0x00E7, 'c'}, {0x00D1, 'N'}, {0x00F1, 'n'},   // B2..B5 C cedilla, c, N tilde, n
    {0x00B4, '\''}, {0x0060, '`'}, {0x00A8, '"'},                 // B6..B8 acute, grave, diaeresis
    {0x00BF, '?'}, {0x00A1, '!'},                                 // B9..BA inverted question and exclamation marks
    {0x03B1, 'a'}, {0x03B2, 'b'}, {0x03B3, 'g'},                  // BB..BD alpha, beta, gamma
    {0x0394, 'D'}, {0x03B4, 'd'}, {0x03B5, 'e'}, {0x03B8, '0'},   // BE..C1 Delta, delta, epsilon, theta
    {0x03BB, 'L'}, {0x03BC, 'u'}, {0x03C0, 'p'},                  // C2..C4 lambda, mu, pi
    {0x03C1, 'p'}, {0x03A3, 'E'}, {0x03C3, 's'}, {0x03C4, 't'},   // C5..C8 rho, Sigma, sigma, tau
    {0x03C6, 'f'}, {0x03A9, 'W'},                                 // C9..CA phi, Omega
    {0x0233, 'y'}, {0x0177, 'y'},                                 // CB..CC y bar (mean), y hat
    {0x02E3, 'x'},                                                // CD raised x
    {0x2202, 'd'}, {0x2248, '~'}, {0x00AC, '!'},                  // CE..D0 partial, approximately, not
    {0x2208, 'e'}, {0x222A, 'U'}, {0x2229, 'n'},                  // D1..D3 element of, union, intersection
    {0x207A, '+'}, {0x207F, 'n'},                                 // D4..D5 raised plus, raised n
    {0x0020, ' '},                                                // D6 program line end (blank)
    {0x2592, '#'},                                                // D7 shaded block
    {0x2554, '+'}, {0x2557, '+'}, {0x2550, '='}, {0x2551, '|'},   // D8..DB frame: top-left, top-right, horizontal, vertical
    {0x255A, '+'}, {0x255D, '+'},                                 // DC..DD frame: bottom-left, bottom-right
    {0x25C2, '<'}, {0x25B8, '>'},                                 // DE..DF small left and right triangles
    {0x25A1, 'o'}, {0x25A0, '*'},                                 // E0 empty square, E1 filled square (file-list mark)
    {0x25CF, '*'}, {0x25CB, 'o'},                                 // E2..E3 filled and empty circle
    {0x25B2, '^'}, {0x25BC, 'v'}, {0x2588, '#'},                  // E4..E6 up and down triangles, full block
    // E7..FF blank
    {0x20, ' '}, {0x20, ' '}, {0x20, ' '}, {0x20, ' '}, {0x20, ' '}, {0x20, ' '}, {0x20, ' '},
    {0x20, ' '}, {0x20, ' '}, {0x20, ' '}, {0x20, ' '}, {0x20, ' '}, {0x20, ' '}, {0x20, ' '},
    {0x20, ' '}, {0x20, ' '}, {0x20, ' '}, {0x20, ' '}, {0x20, ' '}, {0x20, ' '}, {0x20, ' '},
    {0x20, ' '}, {0x20, ' '}, {0x20, ' '}, {0x20, ' '},
};
static_assert(sizeof g_high / sizeof g_high[0] == 0x100 - 0x7F, "one entry per code 0x7F..0xFF");

static bool g_unicode = true;

static CharsetEntry charset_entry(uint8_t code) {
    if (code < 0x20) return g_low[code];
    if (code < 0x7F) return {code, static_cast<char>(code)};
    return g_high[code - 0x7F];
}

uint32_t charset_unicode(uint8_t code) { return charset_entry(code).unicode; }

char charset_ascii(uint8_t code) { return charset_entry(code).ascii; }

// Encodes one code point as UTF-8 into out (at least 5 bytes); gives the length.
static int charset_encode(uint32_t u, char* out) {
    int n;
    if (u < 0x80) {
        out[0] = static_cast<char>(u);
        n = 1;
    } else if (u < 0x800) {
        out[0] = static_cast<char>(0xC0 | (u >> 6));
        out[1] = static_cast<char>(0x80 | (u & 0x3F));
        n = 2;
    } else {
        out[0] = static_cast<char>(0xE0 | (u >> 12));
        out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (u & 0x3F));
        n = 3;
    }
    out[n] = '\0';
    return n;
}

const char* charset_utf8(uint8_t code) {
    static char forms[256][5];
    static bool built = false;
    if (!built) {
        for (int c = 0; c < 256; ++c) charset_encode(charset_unicode(static_cast<uint8_t>(c)), forms[c]);
        built = true;
    }
    return forms[code];
}

void charset_set_unicode(bool on) { g_unicode = on; }

bool charset_unicode_on() { return g_unicode; }

// Converts codes to UTF-8 text, stopping before a character that would not fit.
size_t charset_to_utf8(const uint8_t* codes, size_t n, char* out, size_t size, bool unicode) {
    size_t used = 0;
    if (size == 0) return 0;
    for (size_t i = 0; i < n; ++i) {
        char one[5];
        int len;
        if (unicode) {
            len = charset_encode(charset_unicode(codes[i]), one);
        } else {
            one[0] = charset_ascii(codes[i]);
            len = 1;
        }
        if (used + static_cast<size_t>(len) + 1 > size) break;
        std::memcpy(out + used, one, static_cast<size_t>(len));
        used += static_cast<size_t>(len);
    }
    out[used] = '\0';
    return used;
}
