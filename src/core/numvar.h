// numvar.h: a number or string variable taken apart into its values, and
// put together again.
//
// Principles of operation: the data of a real, complex number, constant,
// list, vector, matrix or string (the bytes after its entry header) has a
// fixed layout: a scalar is one or two CalcReals; a list a count word and
// its elements; a vector a byte, a count byte and its elements; a matrix a
// column byte, a row byte and its elements row by row; a string a length
// word and its characters. A complex element is two CalcReals, the real
// part first. A NumVar holds the same as a shape and a flat run of values,
// so the text formats (CSV, JSON) read and write it without knowing the
// layouts, and numvar_entry builds the entry back, byte for byte the one a
// calculator file holds (a vector's first byte 01h, every part of a complex
// value with bit 0 of its flags set, as the ASCII import writes them).
//
// numvar_entry_parts takes the first entry of a data section apart and
// checks that its header, and the counts at the start of its data, lie
// inside the section, so a reader never reads past what was loaded (for
// the range kinds too, which the ASCII export reads).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/calcreal.h"

// The first entry of a data section: its type, name and data.
struct NumvarParts {
    uint8_t type;
    const uint8_t* name;
    int name_len;
    const uint8_t* data;
    size_t data_len;
};

// Takes the first entry of a section apart; gives false when its header,
// its data of at least 2 bytes, or the layout of its type (numbers,
// strings and ranges; other types have none here) does not fit inside the
// section.
bool numvar_entry_parts(const uint8_t* section, size_t length, NumvarParts* parts);

enum NumvarShape { NUMVAR_SCALAR, NUMVAR_LIST, NUMVAR_VECTOR, NUMVAR_MATRIX, NUMVAR_STRING, NUMVAR_NONE };

// The shape of a VarType (NUMVAR_NONE for types without one here), and
// whether its values are complex.
NumvarShape numvar_shape(uint8_t type);
bool numvar_is_complex(uint8_t type);

struct NumVar {
    uint8_t type = 0;                // VarType 0 to 9 or 12
    std::vector<uint8_t> name;       // calculator characters
    int rows = 0, cols = 0;          // a matrix's; a list or vector: rows elements, cols 1
    std::vector<uint8_t> values;     // CalcReals, 10 bytes each, in data order
    std::vector<uint8_t> text;       // a string's characters
};

// Reads the variable of parts (a type with a shape) into *out; false for
// other types.
bool numvar_from_parts(const NumvarParts& parts, NumVar* out);

// The number of CalcReals of the variable (a complex element counts two).
size_t numvar_value_count(const NumVar& v);

// Checks the variable against the limits of its kind (a list at most 2800
// numbers, a vector 1 to 255 elements, a matrix 1 to 255 rows and columns
// and at most 2800 numbers, a string as long as a file holds); gives "" or
// what the limit is.
std::string numvar_limit(const NumVar& v);

// The exact text of value i (calcreal_exact_text) into *out; false with
// *why naming the value when no number stands for it.
bool numvar_value_text(const NumVar& v, size_t i, std::string* out, std::string* why);

// Reads the number text (n bytes) as value i of the variable (appended);
// false when it is not a number the calculator holds.
bool numvar_take_value(NumVar* v, const char* text, size_t n);
extern const char* const NUMVAR_NUMBER_EXPECTED;

// Sets bit 0 of the flags of every value of a complex variable, as the
// calculator marks them.
void numvar_mark_values(NumVar* v);

// The most data bytes (D) a variable of a name of name_len characters has:
// its file must stay shorter than the data buffer.
size_t numvar_data_max(size_t name_len);

// The variable's entry (H, D, type, N, name, D, data): one data section.
std::vector<uint8_t> numvar_entry(const NumVar& v);
// The entry of any variable of that type, name and data.
std::vector<uint8_t> numvar_entry_of(uint8_t type, const std::vector<uint8_t>& name, const std::vector<uint8_t>& data);
