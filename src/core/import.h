// import.h: a file that another program wrote, made into a variable file:
// a text of numbers (the ASCII import), CSV, JSON, a program's text or a
// PNG picture.
//
// Principles of operation: import_variable is the one import job of both
// front ends. It reads the text from a source, builds the variable's entry
// in memory and, only when the whole text was taken, stores it as a new
// variable file of the current directory through varfile_save (every
// naming question included) on row 0 of the job's rows. A text that breaks
// its format, or holds more than the variable's limit, stores nothing and
// says where and why (ImportReport).
//
// The ASCII import (its own format, the one of the Import screen): the
// text is read one character at a time. Numbers are runs of number
// characters (signs, point, digits, E, e) ended by a separator (blanks,
// tabs, line ends, form feed, Ctrl-Z, the quotes, "$", parentheses, comma,
// slash, brackets, backslash, braces); "//" starts a comment that ends at
// the line end, a single "/" is a separator. Every number goes through
// calcreal_parse and its 10 bytes are appended at once to the variable
// being built, one VarEntry from its first byte. Reading stops at the
// structure's limit (the rest of the text is only looked at, to tell
// whether there was more); any other character is a syntax error on its
// line. Complex numbers are read in pairs: of an odd count the last
// number is dropped (the outcome keeps it, for a front end to tell).
//
// The text file is read as DOS text (CR LF is one line end, Ctrl-Z ends
// the file) on every platform for the ASCII import, as it is for the
// others. A number that ends the file without a separator after it still
// counts.
#pragma once
#include <cstdint>
#include <string>

#include "core/frontend.h"
#include "core/varfile.h"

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
    int32_t column;          // its column (from 1)
    char found[40];          // the characters found there (the start of a long number)
    const char* expected;    // what would have been taken there
    uint16_t values;         // CalcReals stored, filler included
    uint16_t entry_length;   // H + D + 4 of the finished entry (RES_OK)
    bool rest_left;          // the limit was reached with more numbers or text after them
    int open_error;          // RES_CANNOT_OPEN: why the text did not open (dosfile_error(); 0 otherwise)
    uint16_t numbers;        // numbers read from the text (no filler; the one dropped below included)
    char dropped[40];        // COMPLEX, an odd count: the last number, which was dropped, as the text has it ("" none)
};

// Reads the text and builds the variable named name (1 to 8 characters)
// in entry (DATA_BUFFER_SIZE bytes). The entry is complete only when the
// result is RES_OK.
void import_build(const char* name, const ImportShape* shape, ImportSource* source, ImportOutcome* out,
                  uint8_t* entry);

// The variable name that a typed file name gives: up to 8 characters
// before its first point ("." when it starts with one); out has 9 bytes.
void import_var_name(const char* typed, char* out);

// A text file opened for an import: read through a buffer in DOS text
// mode, or as it is (raw: a PNG). import_file_open gives RES_OK, RES_CANNOT_OPEN or RES_DISK_ERROR (after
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
    bool raw;        // bytes as they are: no CR LF folding, no Ctrl-Z
};
int16_t import_file_open(const CoreContext& cx, ImportFile* file, const char* name);
void import_file_close(ImportFile* file);
int import_file_next(void* file);   // for ImportSource

// The formats of import_variable.
enum ImportFormat {
    IMPORT_FORMAT_TEXT,      // the ASCII import
    IMPORT_FORMAT_CSV,
    IMPORT_FORMAT_JSON,
    IMPORT_FORMAT_PROGRAM,   // a program's or an equation's text
    IMPORT_FORMAT_PNG,       // a picture
};

struct ImportRequest {
    ImportFormat format = IMPORT_FORMAT_TEXT;
    ImportShape shape{IMPORT_LIST, IMPORT_REAL, 0, 0};   // the ASCII import's
    uint8_t type = 0;        // CSV, program text and PNG: the VarType made (JSON: the text's own)
    bool type_given = false; // JSON: type names the kind the object must be
    int rows = 0, cols = 0;  // a CSV matrix's shape; 0: from its lines
    bool tokens = false;     // a program kept as tokens, not as plain text
    std::string name;        // the variable's name (calculator characters); "" for JSON: its own
    bool comment_given = false;    // comment is the file's comment field (comment_field_typed);
    char comment[COMMENT_SIZE] = {};   // else the one the text carries (JSON, PNG), else the default
};

constexpr size_t IMPORT_TEXT_MAX = 16u << 20;   // bytes of a whole text read at most

// What an import found.
struct ImportReport {
    int16_t result = 0;
    FileKind kind = -1;      // the variable's
    std::string name;        // the variable's name (calculator characters)
    // The ASCII import: a syntax error's line; the values taken; whether
    // the limit left more of the text unread; the numbers read and, for
    // complex numbers of an odd count, the last one, which was dropped.
    int32_t syntax_line = 0;
    uint16_t values = 0;
    bool rest_left = false;
    int limit = 0;
    uint16_t numbers = 0;
    std::string dropped;
    // The other formats: where the text broke its format (line and
    // column from 1, the characters there as UTF-8) and what was expected,
    // or (expected only) the limit that the variable would pass.
    bool faulted = false;
    long line = 0, column = 0;
    std::string found, expected;
};

// Reads source in the request's format and stores the variable as a new
// file of the current directory (varfile_save on row 0: name, kind and
// size are set there, and "Storing" goes to the front end first), with
// the request's comment, else the comment a JSON object or a PNG carries,
// else the default comment (varfile_make_comment). Gives
// RES_OK; RES_DISK_ERROR (the text could not be read); RES_SYNTAX (the
// ASCII import's line, or a fault of the other formats in the report);
// RES_DIMENSION (no values for a vector or matrix); RES_TOO_LARGE (the
// variable's limit, in the report's expected); RES_INVALID_FILE (a PNG that
// is no picture or whose comment no file comment holds, why in the
// report's expected); or the result of storing it.
int16_t import_variable(const CoreContext& cx, ImportSource* source, const ImportRequest& request,
                        ImportReport* report);

// The Import screen's import: the text file text_name of the data
// directory in the ASCII import as the variable that row 0 of cx.rows
// names, of the given shape. Gives RES_CANNOT_OPEN (why in out's
// open_error, which dosfile_error_text puts in words) or RES_DISK_ERROR (the
// text could not be opened), or import_variable's result; out gets the
// line of a syntax error and the values taken.
int16_t import_text_file(const CoreContext& cx, const char* text_name, const ImportShape* shape,
                         ImportOutcome* out);
