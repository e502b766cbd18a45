// tokens.h: the calculator's program tokens and the detokenizer.
//
// Principles of operation: programs and equations are token sequences in
// which one byte stands for a command or function name and a few bytes
// introduce names, literal texts and strings. tokens_detokenize turns such a
// sequence back into calculator characters in its caller's buffer; program
// lines are separated by the character CALC_LINE_END, which the listings
// break into output lines.
//
// Blanks between items follow two flags per token, both derived from its
// text: a token whose text begins with a letter accepts a separating blank;
// a token whose text begins with a letter or the conversion arrow and ends
// with a letter or digit asks for one before the next item that accepts it.
// A blank owed and never claimed is dropped.
//
// The detokenizer never reads at or past its end position and never writes
// past the size of its output, whatever bytes it is given.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t CALC_LINE_END = 0xD6;
constexpr uint8_t CALC_CONV_ARROW = 0x05;

constexpr int TOKEN_COUNT = 256;
constexpr int SYSVAR_COUNT = 53;

enum : uint8_t {
    TOKEN_SPACE_BEFORE = 1,   // accepts a pending blank before its text
    TOKEN_SPACE_AFTER = 2,    // asks for a blank before the next item that accepts one
};

struct TokenEntry {
    const char* text;   // calculator characters; "" for tokens handled by their operands
    uint8_t flags;
};

extern const TokenEntry g_token_table[TOKEN_COUNT];
extern const char* const g_sysvar_names[SYSVAR_COUNT];

// Writes the text of the tokens from start up to end into out (size bytes);
// gives the number of characters written (no terminator). Output beyond
// size is cut off; no token writes more than TOKENS_TEXT_MAX characters
// for each of its bytes.
size_t tokens_detokenize(const uint8_t* start, const uint8_t* end, uint8_t* out, size_t size);
constexpr size_t TOKENS_TEXT_MAX = 9;   // "CoordOff" and the blank before it

