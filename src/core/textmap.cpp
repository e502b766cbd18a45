// textmap.cpp: the glyph and keyboard-spelling forms of calculator text
// (see textmap.h).
//
// The reader's glyph table is the screen's map turned round: each Unicode
// character goes back to the code that shows it, and where several codes
// show the same character (the blank codes, the grave accent) to the one
// that is that character in ASCII, else the lowest. The writer writes a
// code's glyph only when that table gives the code back; every other code
// is written by its spelling.
//
// The spelling words are prefix-free (no word begins another), so the word
// after a backslash is found without looking further, and a spelling that
// is followed by letters still ends where it ends.
#include "core/textmap.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/ascii.h"
#include "platform/charset.h"

static constexpr uint8_t CODE_INVERSE = 0x11;
static constexpr uint8_t CODE_TEN = 0x1D;
static constexpr uint8_t CODE_BACKSLASH = 0x5C;
static constexpr uint8_t CODE_SUB0 = 0x80;
static constexpr uint8_t CODE_SUB1 = 0x81;
static constexpr uint8_t CODE_LINE_END = 0xD6;

static constexpr uint32_t U_RAISED_MINUS = 0x207B, U_RAISED_ONE = 0x00B9;
static constexpr uint32_t U_SUB_ONE = 0x2081, U_SUB_ZERO = 0x2080;

// The two codes written with two glyphs.
static const char INVERSE_GLYPHS[] = "\u207B\u00B9";   // ⁻¹
static const char TEN_GLYPHS[] = "\u2081\u2080";       // ₁₀

const TextmapSpellingRow g_textmap_spellings[] = {
    {0x05, "=>", "\u25B6"},      {0x10, "sqrt", "\u221A"},   {0x11, "^-1", INVERSE_GLYPHS},
    {0x12, "^2", "\u00B2"},      {0x13, "angle", "\u2220"},  {0x14, "deg", "\u00B0"},
    {0x15, "^r", "\u02B3"},      {0x16, "^T", "\u1D40"},     {0x17, "<=", "\u2264"},
    {0x18, "!=", "\u2260"},      {0x19, ">=", "\u2265"},     {0x1A, "neg", "\u207B"},
    {0x1B, "E", "\u1D07"},       {0x1C, "->", "\u2192"},     {0x1D, "10", TEN_GLYPHS},
    {0xC4, "pi", "\u03C0"},      {0xC1, "theta", "\u03B8"},  {0xBE, "Delta", "\u0394"},
    {0xBF, "delta", "\u03B4"},   {0xC0, "epsilon", "\u03B5"}, {0xC3, "mu", "\u03BC"},
    {0xCD, "^x", "\u02E3"},      {0xBB, "alpha", "\u03B1"},  {0xBC, "beta", "\u03B2"},
    {0xBD, "gamma", "\u03B3"},   {0xC2, "lambda", "\u03BB"}, {0xC5, "rho", "\u03C1"},
    {0xC6, "Sigma", "\u03A3"},   {0xC7, "sigma", "\u03C3"},  {0xC8, "tau", "\u03C4"},
    {0xC9, "phi", "\u03C6"},     {0xCA, "Omega", "\u03A9"},  {0x01, "int", "\u222B"},
    {0x02, "times", "\u00D7"},   {0x03, "div", "\u00F7"},    {0x04, "pm", "\u00B1"},
    {0x06, "infty", "\u221E"},   {0x80, "_0", "\u2080"},     {0x81, "_1", "\u2081"},
    {0x82, "_2", "\u2082"},      {0x83, "_3", "\u2083"},     {0x84, "_4", "\u2084"},
    {0x85, "_5", "\u2085"},      {0x86, "_6", "\u2086"},     {0x87, "_7", "\u2087"},
    {0x88, "_8", "\u2088"},      {0x89, "_9", "\u2089"},
};
const int TEXTMAP_SPELLING_COUNT = static_cast<int>(sizeof g_textmap_spellings / sizeof g_textmap_spellings[0]);

// The code of each Unicode character the screen shows, sorted by character.
struct GlyphCode {
    uint32_t unicode;
    uint8_t code;
};

static const std::array<GlyphCode, 256>& textmap_glyph_table() {
    static const std::array<GlyphCode, 256> table = [] {
        std::array<GlyphCode, 256> t{};
        for (int c = 0; c < 256; ++c) t[c] = {charset_unicode(static_cast<uint8_t>(c)), static_cast<uint8_t>(c)};
        // By character; among codes of one character the ASCII one first, then the lowest.
        std::stable_sort(t.begin(), t.end(), [](const GlyphCode& a, const GlyphCode& b) {
            if (a.unicode != b.unicode) return a.unicode < b.unicode;
            return a.code == a.unicode && b.code != b.unicode;
        });
        return t;
    }();
    return table;
}

// The code that the glyph u reads as, or -1.
static int textmap_code_of_glyph(uint32_t u) {
    const auto& t = textmap_glyph_table();
    auto it = std::lower_bound(t.begin(), t.end(), u, [](const GlyphCode& g, uint32_t v) { return g.unicode < v; });
    return it != t.end() && it->unicode == u ? it->code : -1;
}

// The named spelling word of a code, or nullptr.
static const char* textmap_word_of(uint8_t code) {
    for (const TextmapSpellingRow& row : g_textmap_spellings)
        if (row.code == code) return row.word;
    return nullptr;
}

// The spelling word at s (the text after a backslash, n bytes): gives its
// length and sets *code, or 0 when none begins there. "\" (a doubled
// backslash) is the word of the backslash itself.
static size_t textmap_word_at(const char* s, size_t n, uint8_t* code) {
    if (n >= 1 && s[0] == '\\') {
        *code = CODE_BACKSLASH;
        return 1;
    }
    if (n >= 3 && s[0] == 'x' && ascii_hex_digit(s[1]) >= 0 && ascii_hex_digit(s[2]) >= 0) {
        *code = static_cast<uint8_t>(ascii_hex_digit(s[1]) * 16 + ascii_hex_digit(s[2]));
        return 3;
    }
    for (const TextmapSpellingRow& row : g_textmap_spellings) {
        size_t len = std::strlen(row.word);
        if (len <= n && std::memcmp(s, row.word, len) == 0) {
            *code = row.code;
            return len;
        }
    }
    return 0;
}

// The spelling of a code: its word, or its number.
static std::string textmap_spelled(uint8_t code) {
    if (const char* word = textmap_word_of(code)) return std::string("\\") + word;
    char number[8];
    std::snprintf(number, sizeof number, "\\x%02X", code);
    return number;
}

// The piece of text for one code other than the backslash, when the code
// after it does not change it.
static std::string textmap_piece(uint8_t code, TextmapSpelling spelling, bool lines) {
    if (lines && code == CODE_LINE_END) return "\n";
    if (spelling == TEXTMAP_ASCII) {
        if (code >= 0x20 && code <= 0x7E) return std::string(1, static_cast<char>(code));
        return textmap_spelled(code);
    }
    if (code == CODE_INVERSE) return INVERSE_GLYPHS;
    if (code == CODE_TEN) return TEN_GLYPHS;
    if (textmap_code_of_glyph(charset_unicode(code)) != code) return textmap_spelled(code);
    return charset_utf8(code);
}

// The pieces of every code, for each spelling, with and without lines.
struct TextmapPieces {
    std::string piece[256];
};

static const TextmapPieces& textmap_pieces(TextmapSpelling spelling, bool lines) {
    static const auto tables = [] {
        std::array<TextmapPieces, 4> t;
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 256; ++c)
                t[k].piece[c] = textmap_piece(static_cast<uint8_t>(c), k & 1 ? TEXTMAP_ASCII : TEXTMAP_GLYPHS, k & 2);
        return t;
    }();
    return tables[(spelling == TEXTMAP_ASCII ? 1 : 0) + (lines ? 2 : 0)];
}

void textmap_write(const uint8_t* codes, size_t n, TextmapSpelling spelling, bool lines, std::string* out) {
    // The text is made from the last code to the first, backwards: whether
    // a backslash must be doubled depends on the text written after it.
    static const std::string single = "\\", doubled = "\\\\", sub1 = textmap_spelled(CODE_SUB1);
    const TextmapPieces& pieces = textmap_pieces(spelling, lines);
    std::string backwards;
    backwards.reserve(n * 2);
    for (size_t i = n; i-- > 0;) {
        uint8_t code = codes[i];
        const std::string* piece = &pieces.piece[code];
        if (code == CODE_BACKSLASH) {
            char after[16];
            size_t k = backwards.size() < sizeof after ? backwards.size() : sizeof after;
            for (size_t j = 0; j < k; ++j) after[j] = backwards[backwards.size() - 1 - j];
            uint8_t ignored;
            piece = textmap_word_at(after, k, &ignored) ? &doubled : &single;
        } else if (code == CODE_SUB1 && spelling == TEXTMAP_GLYPHS && i + 1 < n && codes[i + 1] == CODE_SUB0) {
            piece = &sub1;
        }
        backwards.append(piece->rbegin(), piece->rend());
    }
    out->append(backwards.rbegin(), backwards.rend());
    if (lines) out->push_back('\n');
}

// Decodes the UTF-8 character at s (n bytes left); gives its length, or 0
// for a byte that starts no character.
static size_t textmap_utf8(const unsigned char* s, size_t n, uint32_t* u) {
    if (s[0] < 0x80) {
        *u = s[0];
        return 1;
    }
    size_t len = s[0] >= 0xF0 && s[0] < 0xF8 ? 4 : s[0] >= 0xE0 ? 3 : s[0] >= 0xC2 && s[0] < 0xE0 ? 2 : 0;
    if (len == 0 || len > n) return 0;
    uint32_t v = s[0] & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        v = v << 6 | (s[i] & 0x3F);
    }
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < least[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *u = v;
    return len;
}

bool textmap_read(const char* text, size_t n, bool lines, std::vector<uint8_t>* codes,
                  std::vector<uint32_t>* offsets, TextmapError* error) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t p = 0;
    if (lines && n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) p = 3;   // a byte-order mark
    bool ended_by_line_end = false;
    auto take = [&](uint8_t code, size_t at) {
        codes->push_back(code);
        if (offsets) offsets->push_back(static_cast<uint32_t>(at));
    };
    while (p < n) {
        size_t at = p;
        ended_by_line_end = false;
        if (lines && (s[p] == '\n' || (s[p] == '\r' && p + 1 < n && s[p + 1] == '\n'))) {
            p += s[p] == '\r' ? 2 : 1;
            take(CODE_LINE_END, at);
            ended_by_line_end = true;
            continue;
        }
        if (s[p] == '\\') {
            uint8_t code;
            size_t len = textmap_word_at(text + p + 1, n - p - 1, &code);
            take(len ? code : CODE_BACKSLASH, at);
            p += 1 + len;
            continue;
        }
        uint32_t u;
        size_t len = textmap_utf8(s + p, n - p, &u);
        if (len == 0) {
            *error = {at, 1, "UTF-8 text"};
            return false;
        }
        uint32_t u2 = 0;
        size_t len2 = p + len < n ? textmap_utf8(s + p + len, n - p - len, &u2) : 0;
        if (len2 && u == U_RAISED_MINUS && u2 == U_RAISED_ONE) {
            take(CODE_INVERSE, at);
            p += len + len2;
            continue;
        }
        if (len2 && u == U_SUB_ONE && u2 == U_SUB_ZERO) {
            take(CODE_TEN, at);
            p += len + len2;
            continue;
        }
        int code = textmap_code_of_glyph(u);
        if (code < 0) {
            *error = {at, len, "a character of the calculator (a glyph it shows, or a \\ spelling)"};
            return false;
        }
        take(static_cast<uint8_t>(code), at);
        p += len;
    }
    size_t end = n;
    if (lines && ended_by_line_end) {
        codes->pop_back();
        if (offsets) {
            end = offsets->back();
            offsets->pop_back();
        }
    }
    if (offsets) offsets->push_back(static_cast<uint32_t>(end));
    return true;
}

bool textmap_shown_path(const char* text, char* out, size_t size) {
    if (size == 0) return false;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t n = std::strlen(text), p = 0, used = 0;
    bool whole = true;
    for (; p < n && used + 1 < size; ++used) {
        uint32_t u = 0;
        size_t len = textmap_utf8(s + p, n - p, &u);
        int code = len == 0 || u < 0x20 || u == 0x7F ? -1 : textmap_code_of_glyph(u);
        if (code < 0) whole = false;
        out[used] = static_cast<char>(code < 0 ? TEXTMAP_UNSHOWN : code);
        p += len ? len : 1;
    }
    out[used] = '\0';
    return whole && p == n;
}

void textmap_position(const char* text, size_t n, size_t offset, long* line, long* column) {
    *line = 1;
    *column = 1;
    for (size_t i = 0; i < offset && i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++*line;
            *column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++*column;   // continuation bytes belong to the character before them
        }
    }
}
