// kind.h: the variable types and the file kinds of this system: the
// VarType codes the calculator gives its variables, the FileKind of the
// files and rows that hold them, and the FileKind table (labels, extension
// letters, comment words, the fixed names of the ranges).
#pragma once
#include <cstdint>

// VarType codes with a meaning of their own. The link treats two apart: a
// screen image (received as "PRTSCRN", never a file) travels as one data
// packet, a backup as three.
using VarType = uint8_t;
enum : VarType {
    VT_REAL = 0, VT_COMPLEX = 1, VT_EQUATION = 10, VT_STRING = 12, VT_PICTURE = 17,
    VT_PROGRAM = 18, VT_SCREEN = 20,
    VT_RANGE_FUNC = 23, VT_RANGE_POLAR = 24, VT_RANGE_PARAM = 25, VT_RANGE_DIFEQ = 26,
    VT_RANGE_ZRCL = 27, VT_BACKUP = 29,
};

// FileKind: 0 to 17 name files; 18 to 22 label status rows only.
using FileKind = int16_t;
enum : FileKind {
    KIND_BACKUP = 0, KIND_PROGRAM = 1, KIND_MATRIX = 2, KIND_GDATABASE = 3, KIND_LIST = 4,
    KIND_VECTOR = 5, KIND_REAL = 6, KIND_COMPLEX = 7, KIND_EQUATION = 8, KIND_CONSTANT = 9,
    KIND_PICTURE = 10, KIND_RANGE_FUNC = 11, KIND_RANGE_POLAR = 12, KIND_RANGE_PARAM = 13,
    KIND_RANGE_DIFEQ = 14, KIND_RANGE_ZRCL = 15, KIND_STRING = 16, KIND_GROUP = 17,
    KIND_LCD = 18, KIND_TIFF = 19, KIND_EPS = 20, KIND_BLANK = 21, KIND_IMPORT = 22,
    KIND_COUNT = 23,
};

// One row of the FileKind table.
struct FileKindInfo {
    char label[6];         // the 5-character "Type" column text
    char letter;           // extension letter after ".47"; 0 for kinds 18 to 22
    const char* word;      // first word of a new file's comment; nullptr for 18 to 22
    const char* range_name; // fixed variable name of a range kind; nullptr otherwise
};
extern const FileKindInfo g_file_kinds[KIND_COUNT];

// The FileKind of a VarType, or -1 for codes without a kind.
FileKind kind_of_type(VarType type);
// True for the five range kinds 11 to 15.
bool kind_is_range(FileKind kind);
// The kind's label ("     " for kinds outside the table).
const char* kind_label(FileKind kind);
// The kind's extension letter, or 0 when it has none.
char kind_letter(FileKind kind);
// The fixed name of a range kind, or nullptr.
const char* kind_range_name(FileKind kind);

