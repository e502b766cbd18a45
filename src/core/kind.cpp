// kind.cpp: the FileKind table and its look-ups (see kind.h).
#include "core/kind.h"

// Indexed directly by FileKind, so the rows must stay in the order of the enum. The five range
// rows differ only in range_name, so the letter R alone does not tell which range a file holds.
const FileKindInfo g_file_kinds[KIND_COUNT] = {
    {"BCKUP", 'B', "Backup", nullptr},
    {"PRGM ", 'P', "Program", nullptr},
    {"MATRX", 'M', "Matrix", nullptr},
    {"GDB  ", 'D', "GDatabase", nullptr},
    {"LIST ", 'L', "List", nullptr},
    {"VECTR", 'V', "Vector", nullptr},
    {"REAL ", 'N', "Real", nullptr},
    {"CPLX ", 'C', "Complex", nullptr},
    {"EQU  ", 'E', "Equation", nullptr},
    {"CONS ", 'K', "Constant", nullptr},
    {"PIC  ", 'I', "Picture", nullptr},
    {"RANGE", 'R', "Range", "Func"},
    {"RANGE", 'R', "Range", "Polar"},
    {"RANGE", 'R', "Range", "Param"},
    {"RANGE", 'R', "Range", "DifEq"},
    {"RANGE", 'R', "Range", "ZRCL"},
    {"STRNG", 'S', "String", nullptr},
    {"GROUP", 'G', "Grouped", nullptr},
    {"LCD  ", 0, nullptr, nullptr},
    {"TIFF ", 0, nullptr, nullptr},
    {"EPS  ", 0, nullptr, nullptr},
    {"     ", 0, nullptr, nullptr},
    {"IMPRT", 0, nullptr, nullptr},
};

FileKind kind_of_type(VarType type) {
    // Index: VarType 0 to 29; -1 where the code has no kind.
    static const int8_t kinds[30] = {6, 7, 5, 5, 4, 4, 2, 2, 9, 9, 8, -1, 16, 3, 3,
                                     3, 3, 10, 1, -1, 18, -1, -1, 11, 12, 13, 14, 15, -1, 0};
    // The type is unsigned, so this one bound keeps any byte inside the table: 23 gives 11
    // (KIND_RANGE_FUNC), 30 gives -1.
    if (type >= 30) return -1;
    return kinds[type];
}

// Relies on the range kinds being consecutive, 11 to 15; -1 falls outside and gives false.
bool kind_is_range(FileKind kind) { return kind >= KIND_RANGE_FUNC && kind <= KIND_RANGE_ZRCL; }

const char* kind_label(FileKind kind) {
    if (kind < 0 || kind >= KIND_COUNT) return g_file_kinds[KIND_BLANK].label;
    return g_file_kinds[kind].label;
}

// Gives 0 both for a kind outside the table and for a row without a letter, so callers need one
// test.
char kind_letter(FileKind kind) {
    if (kind < 0 || kind >= KIND_COUNT) return 0;
    return g_file_kinds[kind].letter;
}

// The range test also keeps the index inside the table.
const char* kind_range_name(FileKind kind) { return kind_is_range(kind) ? g_file_kinds[kind].range_name : nullptr; }

