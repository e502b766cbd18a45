// import.h: turning a text file of numbers into a list, vector or matrix.
//
// Principles of operation: the text is read one character at a time.
// Numbers are runs of number characters (signs, point, digits, E, e)
// ended by a separator (blanks, tabs, line ends, form feed, Ctrl-Z, the
// quotes, "$", parentheses, comma, slash, brackets, backslash, braces);
// "//" starts a comment that ends at the line end, a single "/" is a
// separator. Every number goes through parse_calc_real and its 10 bytes
// are appended at once to the variable being built in the DataBuffer, one
// VarEntry from its first byte. Reading stops at the structure's limit;
// any other character is a syntax error on its line.
//
// The text file is read as DOS text (CR LF is one line end, Ctrl-Z ends
// the file) on every platform. A number that ends the file without a
// separator after it still counts.
#pragma once
#include <cstdint>

#include "core/frontend.h"

// Structures and number kinds, as the two choice menus give them.
enum : int16_t { IMPORT_LIST = 0, IMPORT_VECTOR = 1, IMPORT_MATRIX = 2, IMPORT_STRUCTURE_EXIT = 3 };
enum : int16_t { IMPORT_REAL = 0, IMPORT_COMPLEX = 1, IMPORT_KIND_EXIT = 2, IMPORT_KIND_BACK = 3 };

constexpr int IMPORT_VALUES_MAX = 2800;   // CalcReals one variable may receive
constexpr int IMPORT_TOKEN_MAX = 1000;    // characters of one number
constexpr int IMPORT_DIM_MAX = 255;       // rows, columns, vector elements

struct ImportShape {
    int16_t structure;   // IMPORT_LIST, IMPORT_VECTOR or IMPORT_MATRIX
    int16_t kind;        // IMPORT_REAL or IMPORT_COMPLEX
    int16_t rows, cols;  // MATRIX only
};

// The characters of the text: next() gives a byte, IMPORT_END at the end
// of the text or IMPORT_READ_FAILED when reading failed.
enum : int { IMPORT_END = -1, IMPORT_READ_FAILED = -2 };
struct ImportSource {
    int (*next)(void* ctx);
    void* ctx;
};

// The number of CalcReal values a shape may receive.
int import_limit(const ImportShape* shape);

// What import_build found.
struct ImportOutcome {
    int16_t result;          // RES_OK, RES_SYNTAX, RES_DIMENSION or RES_DISK_ERROR
    int32_t line;            // the line of a syntax error (from 1; files may be long)
    uint16_t values;         // CalcReals stored, filler included
    uint16_t entry_length;   // H + D + 4 of the finished entry (RES_OK)
};

// Reads the text and builds the variable named name (1 to 8 characters)
// in the DataBuffer. The entry is complete only when the result is RES_OK.
void import_build(const char* name, const ImportShape* shape, ImportSource* source, ImportOutcome* out);

// The variable name that a typed file name gives: up to 8 characters
// before its first point ("." when it starts with one); out has 9 bytes.
void import_var_name(const char* typed, char* out);

// A text file opened for import_build: read through a buffer in DOS text
// mode. import_file_open gives RES_OK, RES_CANNOT_OPEN or RES_DISK_ERROR (after
// the front end chose between retry and cancel); a failed read is told to
// the front end (cancel only) and then gives IMPORT_READ_FAILED.
struct ImportFile {
    CoreContext cx;   // asked after a failed read
    int handle;
    uint8_t buffer[512];
    int length, pos;
    int held;        // the character read ahead after a CR
    bool has_held;
    bool ended;      // Ctrl-Z, the end of the file or a failed read was seen
};
int16_t import_file_open(const CoreContext& cx, ImportFile* file, const char* name);
void import_file_close(ImportFile* file);
int import_file_next(void* file);   // for ImportSource

// Imports the text file text_name as the variable that row 0 of cx.rows names,
// of the given shape, and stores it as a new variable file (varfile_save,
// every naming question included). Row 0 gets the variable's kind and
// size, and "Storing" goes to the front end before the file is written.
// Gives RES_OK, RES_CANNOT_OPEN or RES_DISK_ERROR (the text), RES_SYNTAX (the line
// in out->line), RES_DIMENSION, or the result of storing it.
int16_t import_text_file(const CoreContext& cx, const char* text_name, const ImportShape* shape,
                         ImportOutcome* out);
