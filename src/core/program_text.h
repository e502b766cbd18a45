// program_text.h: programs and equations as the text a person edits.
//
// Principles of operation: the text of a program or an equation is what
// the detokenizer makes of its tokens (core/tokens.h), or, for a program
// kept as plain text (its first data byte 00h), its characters as they are;
// in both cases one program line per line of the file, the calculator
// characters through the glyph or keyboard-spelling map (core/textmap.h).
//
// Back from text, a program is kept as plain text unless tokens are asked
// for: 00h and then the characters as typed. With tokens, and always for
// an equation, the text goes through the tokenizer (core/tokenize.h).
//
// The data of both kinds, as the variable entry holds it: a 16-bit length
// L, then L bytes: the tokens, or 00h and the L - 1 characters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text_fault.h"
#include "core/textmap.h"

// True for the variable types that have a program text: 10 (equation), 18 (program).
bool program_text_has(uint8_t type);

// Appends the text of a program's or equation's data (data_len bytes) to
// out. Gives false when the length word runs past the data.
bool program_text_write(uint8_t type, const uint8_t* data, size_t data_len, TextmapSpelling spelling,
                        std::string* out);

// Builds the data of a program (plain text, or tokens when tokens) or an
// equation (always tokens) from n bytes of text into *data (its length word
// first). Gives true, or false with *fault. A data of more than max_data
// bytes is not refused here: the caller names its limit.
bool program_text_read(uint8_t type, const char* text, size_t n, bool tokens, std::vector<uint8_t>* data,
                       TextFault* fault);
