// tokenize.cpp: the longest-match tokenizer (see tokenize.h).
//
// The candidates at a place are the token-table texts without their
// blanks and the system-variable names, kept in lists by their first
// character, so each place compares only the few that can match; numbers,
// strings and names are read by their own small scanners.
#include "core/tokenize.h"

#include <array>
#include <cstring>

#include "core/tokens.h"

namespace {

enum : uint8_t {
    CODE_ARROW = 0x05, CODE_NEG = 0x1A, CODE_EXP = 0x1B, CODE_QUOTE = '"', CODE_THETA = 0xC1,
    CODE_LINE_END = 0xD6,
};
enum : uint8_t {
    TOK_STRING = 0x2D, TOK_NAME_BASE = 0x32, TOK_SYSVAR = 0x3D, TOK_ARROW = 0x3E, TOK_LITERAL = 0x44,
    TOK_LBL = 0xE0, TOK_GOTO = 0xE1, TOK_RAW = 0xFF,
};
constexpr size_t NAME_MAX = 8;

struct Candidate {
    const uint8_t* text;
    size_t length;
    bool sysvar;
    uint8_t code;   // the token byte, or the system variable's index
};

using CandidateLists = std::array<std::vector<Candidate>, 256>;

// Every table text without its blanks and every system-variable name, by
// first character: tokens first in code order, then the system variables,
// so that of two of equal length the earlier one is kept.
const CandidateLists& tokenize_candidates() {
    static const CandidateLists lists = [] {
        CandidateLists l;
        for (int code = 0; code < TOKEN_COUNT; ++code) {
            const auto* text = reinterpret_cast<const uint8_t*>(g_token_table[code].text);
            size_t len = std::strlen(g_token_table[code].text);
            while (len > 0 && text[0] == ' ') {
                ++text;
                --len;
            }
            while (len > 0 && text[len - 1] == ' ') --len;
            if (len > 0) l[text[0]].push_back({text, len, false, static_cast<uint8_t>(code)});
        }
        for (int i = 0; i < SYSVAR_COUNT; ++i) {
            const auto* text = reinterpret_cast<const uint8_t*>(g_sysvar_names[i]);
            l[text[0]].push_back({text, std::strlen(g_sysvar_names[i]), true, static_cast<uint8_t>(i)});
        }
        return l;
    }();
    return lists;
}

bool tokenize_is_letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool tokenize_is_digit(uint8_t c) { return c >= '0' && c <= '9'; }
bool tokenize_is_name_start(uint8_t c) { return tokenize_is_letter(c) || c == CODE_THETA; }
bool tokenize_is_name_char(uint8_t c) { return tokenize_is_name_start(c) || tokenize_is_digit(c) || c == '\''; }

// The state of one call.
struct Tokenizer {
    const uint8_t* text;
    size_t n;
    size_t p;
    std::vector<uint8_t>* out;
    TokenizeError* error;

    uint8_t at(size_t i) const { return i < n ? text[i] : 0; }
    bool fail(size_t index, size_t count, const char* expected) {
        *error = {index, count, expected};
        return false;
    }
    void put(uint8_t b) { out->push_back(b); }
    void screen_put_text(size_t from, size_t to) { out->insert(out->end(), text + from, text + to); }
};

// The longest table or system-variable text at i (only tokens when
// tokens_only); its length, 0 when none.
size_t tokenize_best(const Tokenizer& t, size_t i, bool tokens_only, const Candidate** best) {
    size_t best_len = 0;
    if (i >= t.n) return 0;
    for (const Candidate& c : tokenize_candidates()[t.text[i]]) {
        if (tokens_only && c.sysvar) continue;
        if (c.length > best_len && i + c.length <= t.n && std::memcmp(t.text + i, c.text, c.length) == 0) {
            best_len = c.length;
            *best = &c;
        }
    }
    return best_len;
}

// The length of the name characters from i (the first a name's start).
size_t tokenize_name_run(const Tokenizer& t, size_t i) {
    if (!tokenize_is_name_start(t.at(i))) return 0;
    size_t q = i + 1;
    while (q < t.n && tokenize_is_name_char(t.text[q])) ++q;
    return q - i;
}

// A number starts here: a digit, a point before a digit, or an exponent
// mark before its digits.
bool tokenize_number_starts(const Tokenizer& t) {
    uint8_t c = t.at(t.p);
    if (tokenize_is_digit(c)) return true;
    if (c == '.') return tokenize_is_digit(t.at(t.p + 1));
    if (c == CODE_EXP) return tokenize_is_digit(t.at(t.p + 1)) || (t.at(t.p + 1) == CODE_NEG && tokenize_is_digit(t.at(t.p + 2)));
    return false;
}

bool tokenize_number(Tokenizer& t) {
    size_t q = t.p;
    while (tokenize_is_digit(t.at(q))) ++q;
    if (t.at(q) == '.') {
        ++q;
        while (tokenize_is_digit(t.at(q))) ++q;
    }
    if (t.at(q) == CODE_EXP) {
        size_t e = q + 1;
        if (t.at(e) == CODE_NEG) ++e;
        if (!tokenize_is_digit(t.at(e))) return t.fail(t.p, e - t.p, "a number whose exponent has digits");
        while (tokenize_is_digit(t.at(e))) ++e;
        q = e;
    }
    uint8_t next = t.at(q);
    if (q < t.n && (tokenize_is_digit(next) || next == '.' || next == CODE_EXP))
        return t.fail(t.p, q + 1 - t.p, "a number with one point and one exponent");
    t.put(TOK_LITERAL);
    t.screen_put_text(t.p, q);
    t.put(0);
    t.p = q;
    return true;
}

// A string: up to the closing quote, or the end of the line or text.
bool tokenize_string(Tokenizer& t) {
    size_t q = t.p + 1;
    while (q < t.n && t.text[q] != CODE_QUOTE && t.text[q] != CODE_LINE_END) {
        if (t.text[q] == 0) return t.fail(q, 1, "a character a string can hold (not \\x00)");
        ++q;
    }
    t.put(TOK_STRING);
    t.screen_put_text(t.p + 1, q);
    t.put(0);
    t.p = q < t.n && t.text[q] == CODE_QUOTE ? q + 1 : q;
    return true;
}

// The label after Lbl or Goto.
bool tokenize_label(Tokenizer& t, uint8_t token) {
    while (t.at(t.p) == ' ' && t.p < t.n) ++t.p;
    size_t q = t.p;
    while (q < t.n && tokenize_is_name_char(t.text[q])) ++q;
    if (q == t.p) return t.fail(t.p, t.p < t.n ? 1 : 0, "a label after Lbl or Goto");
    if (q - t.p > NAME_MAX) return t.fail(t.p, q - t.p, "a label of at most 8 characters");
    if (token == TOK_GOTO) {
        t.put(0);
        t.put(0);
        t.put(TOK_RAW);
    }
    t.screen_put_text(t.p, q);
    t.put(0);
    t.p = q;
    return true;
}

bool tokenize_name(Tokenizer& t, size_t len) {
    if (len > NAME_MAX) return t.fail(t.p, len, "a name of at most 8 characters");
    size_t end = t.p + len;
    const Candidate* ignored;
    bool arrow = t.at(end) == CODE_ARROW && end < t.n && tokenize_best(t, end, true, &ignored) == 0;
    if (arrow) t.put(TOK_ARROW);
    t.put(static_cast<uint8_t>(TOK_NAME_BASE + len));
    t.screen_put_text(t.p, end);
    t.p = end + (arrow ? 1 : 0);
    return true;
}

bool tokenize_item(Tokenizer& t) {
    uint8_t c = t.text[t.p];
    if (c == CODE_QUOTE) return tokenize_string(t);
    if (tokenize_number_starts(t)) return tokenize_number(t);
    const Candidate* best = nullptr;
    size_t best_len = tokenize_best(t, t.p, false, &best);
    size_t name_len = tokenize_name_run(t, t.p);
    if (name_len > best_len) return tokenize_name(t, name_len);
    if (best_len == 0) return t.fail(t.p, 1, "a command, a name, a number or a string");
    t.p += best_len;
    if (best->sysvar) {
        t.put(TOK_SYSVAR);
        t.put(best->code);
        return true;
    }
    t.put(best->code);
    if (best->code == TOK_LBL || best->code == TOK_GOTO) return tokenize_label(t, best->code);
    return true;
}

}  // namespace

bool tokenize_text(const uint8_t* text, size_t n, std::vector<uint8_t>* out, TokenizeError* error) {
    Tokenizer t{text, n, 0, out, error};
    while (t.p < t.n) {
        if (t.text[t.p] == ' ') {
            ++t.p;
            continue;
        }
        if (!tokenize_item(t)) return false;
    }
    return true;
}
