// numbers_json.h: number and string variables as JSON, both ways.
//
// Principles of operation: one JSON object a variable, on one line:
//   {"name": "L1", "kind": "list", "complex": false,
//    "comment": "List file dated 11/08/93, 11:42", "value": [1, 2.5, -3]}
// "name" is the variable's name and a string "value" a string's
// characters, both through the glyph map (or the keyboard spellings,
// core/textmap.h); "kind" is one of real, complex, constant, list, vector,
// matrix, string; "complex" (for constants, lists, vectors and matrices)
// says whether the values are complex; "comment" is the variable file's
// comment field (the rules of its text in core/comment.h: the NULs that
// end the field are left out); "value" is a number, a complex
// value as [re, im], a list or vector as an array, a matrix as an array of
// rows. Numbers are JSON number literals with every digit the calculator
// keeps (calcreal_exact_text) and are read through calcreal_parse.
//
// Reading takes exactly this shape (keys in any order; "complex" may be
// left out, when the values show it; "comment" too, as objects written
// before it was carried leave it out) and nothing else: another key, a
// value of the wrong shape, a number the calculator cannot hold are faults
// with their place in the text.
#pragma once
#include <cstddef>
#include <string>

#include "core/numvar.h"
#include "core/text_fault.h"
#include "core/textmap.h"

// Writes the variable as one JSON object and a line end into *out, with the
// comment field (42 bytes) when one is given. Gives false with *why when a
// value has no number that stands for it.
bool numbers_json_write(const NumVar& v, TextmapSpelling spelling, std::string* out, std::string* why,
                        const char* comment = nullptr);

// Reads n bytes holding one JSON object into *out (its name included);
// *comment, when given, gets the 42 bytes of the comment field the object
// carries, or "" when it has none. Gives true, or false with *fault (a
// comment of more than 42 characters, or of a character with no
// calculator code, among them).
bool numbers_json_read(const char* text, size_t n, NumVar* out, TextFault* fault, std::string* comment = nullptr);

// The "kind" word of a VarType with a shape ("list"), or nullptr.
const char* numbers_json_kind(uint8_t type);
