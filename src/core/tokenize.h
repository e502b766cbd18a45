// tokenize.h: calculator text back into program tokens, the reverse of the
// detokenizer (core/tokens.h).
//
// Principles of operation: the tokenizer reads calculator characters from
// left to right and takes, at each place, the longest item that the text
// there spells, from the same two tables as the detokenizer:
//   - a command or function of the token table, its text compared without
//     its leading and trailing blanks (which only separate it from what
//     stands beside it: "sin(X)" is "sin " and "(", "A  or B" is " or ");
//   - a system variable of the system-variable table (token 0x3D);
//   - a name: a letter or theta, then letters, digits, theta and
//     apostrophes, 1 to 8 of them, with the name token of its length
//     (0x33 to 0x3A); a name directly followed by the conversion arrow that
//     begins no command ("AB▶") is the arrow marker 0x3E and the name;
//   - a number: digits with at most one point, then an optional exponent
//     mark, raised minus and digits, as one literal-text token (0x44);
//   - a string: a double quote up to the next double quote (or the end of
//     the line), as the string token (0x2D);
//   - after "Lbl " and "Goto " a label (a name's characters), Lbl written
//     as 0xE0 and the label, Goto as 0xE1, two bytes 00 00 (which the text
//     does not show), 0xFF and the label.
// Where items of equal length compete, a command wins over a system
// variable and a system variable over a name. Blanks between items are
// skipped, so a blank that only separates two items may be missing or
// doubled; a blank is needed only where two items would otherwise read as
// one (two names, a name and a number, a command and the name after it).
//
// Every token sequence that the detokenizer writes from these items comes
// back byte for byte, as long as no two adjacent items read together as a
// longer one (two numbers, "=" and "=", a name and "^" that make "e^", ...):
// docs/text-formats.md lists these cases and what the tokenizer gives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Where a text could not be tokenized: the characters from index, count
// of them, and what was expected there.
struct TokenizeError {
    size_t index = 0;
    size_t count = 0;
    const char* expected = "";
};

// Tokenizes n calculator characters, appending the tokens to out. Gives
// true, or false with *error (out then holds the tokens before it).
bool tokenize_text(const uint8_t* text, size_t n, std::vector<uint8_t>* out, TokenizeError* error);
