// naming.cpp: the name rules with the calculator's reserved names.
//
// The reserved names are the calculator's own command and function names
// (table A, reserved for every kind), its statistics result names (table B,
// reserved for programs, graph databases, constants and pictures) and the
// equation-only names (table C). Tables A and B are sorted so a search can
// stop at the first greater entry.
#include "core/naming.h"

#include <cstring>


using NameSlot = char[9];

// strcmp finds these entries, so they must stay in byte order (digits before capitals), and a
// match needs the same capitals. An entry out of place could end a search before the name it
// hides. A slot of 9 holds 8 characters and the NUL.
static const NameSlot g_reserved_a[] = {
    "ABS", "AND", "ANGLE", "ARC", "AUG", "AXES", "AXESOFF", "AXESON", "BIN", "CIRCL", "CLDRW",
    "CLLCD", "CNORM", "COND", "CONJ", "COORDOFF", "COORDON", "COS", "COSH", "CROSS", "CYLV", "DEC",
    "DEGREE", "DER1", "DER2", "DET", "DIFEQ", "DIM", "DIML", "DISP", "DISPG", "DOT", "DRAWDOT",
    "DRAWF", "DRAWLINE", "DRINV", "DXDER1", "DXNDER", "EIGVC", "EIGVL", "ELSE", "END", "ENG", "EVAL",
    "EVALF", "EXPR", "FCSTX", "FCSTY", "FILL", "FIX", "FLOAT", "FMAX", "FMIN", "FNINT", "FNOFF",
    "FNON", "FOR", "FPART", "FUNC", "GCD", "GETKY", "GOTO", "GRIDOFF", "GRIDON", "HEX", "HIST",
    "IDENT", "IF", "IMAG", "INPST", "INPUT", "INT", "INTER", "IPART", "LABELOFF", "LABELON", "LBL",
    "LCM", "LINE", "LINR", "LN", "LNGTH", "LNR", "LOG", "LU", "MAX", "MENU", "MIN", "MOD", "MRADD",
    "MULTR", "NCR", "NDER", "NORM", "NORMAL", "NOT", "NPR", "OCT", "ONEVAR", "OR", "OUTPT", "P2REG",
    "P3REG", "P4REG", "PARAM", "PAUSE", "PEVAL", "POL", "POLARC", "POLARGC", "POLY", "PROD",
    "PROMPT", "PRTSCRN", "PTCHG", "PTOFF", "PTON", "PWRR", "RADD", "RADIAN", "RAND", "RANDM",
    "RCGDB", "RCPIC", "REAL", "RECTC", "RECTGC", "RECTV", "REF", "REPEAT", "RETURN", "RNORM", "ROTL",
    "ROTR", "ROUND", "RREF", "RSWAP", "SCATTER", "SCI", "SEQ", "SEQG", "SHADE", "SHFTL", "SHFTR",
    "SHWST", "SIGN", "SIMULG", "SIMULT", "SIN", "SINH", "SOLVER", "SORTA", "SORTD", "SORTX", "SORTY",
    "SPHEREV", "STGDB", "STOP", "STPIC", "SUB", "SUM", "TAN", "TANH", "TANLN", "THEN", "TRACE",
    "UNITV", "VERT", "WHILE", "XOR", "XYLINE", "ZDECM", "ZFIT", "ZIN", "ZINT", "ZOUT", "ZPREV", "ZRCL",
    "ZSQR", "ZSTD", "ZTRIG",
};
// Catches an entry lost or added by accident; it does not check the order.
static_assert(sizeof g_reserved_a / sizeof g_reserved_a[0] == 181);

// In byte order too: Q9 stands before QI1 because digits sort below letters.
static const NameSlot g_reserved_b[] = {"Q1",  "Q2",  "Q3",  "Q4",  "Q5",  "Q6",  "Q7",  "Q8",  "Q9",
                                        "QI1", "QI2", "QI3", "QI4", "QI5", "QI6", "QI7", "QI8", "QI9"};
static const NameSlot g_reserved_c[] = {"Q'1", "Q'2", "Q'3", "Q'4", "Q'5", "Q'6", "Q'7", "Q'8", "Q'9"};

// Searches a sorted table, stopping at the first entry greater than name.
static bool sorted_table_has(const NameSlot* table, size_t n, const char* name) {
    for (size_t i = 0; i < n; ++i) {
        // Looking for "ACOS", the search passes ABS, meets AND, which is greater, and gives false
        // after two entries.
        int c = std::strcmp(table[i], name);
        if (c == 0) return true;
        if (c > 0) return false;
    }
    return false;
}

// The order of the tests decides the result: a reserved name is reported before its spelling is
// looked at. Characters other than an apostrophe or a leading digit are not judged here, and an
// empty name passes; naming_check_given refuses both beforehand.
int16_t naming_check(const char* name, FileKind kind) {
    if (sorted_table_has(g_reserved_a, sizeof g_reserved_a / sizeof g_reserved_a[0], name)) return NAME_RESERVED;
    bool b_kind = kind == KIND_PROGRAM || kind == KIND_GDATABASE || kind == KIND_CONSTANT || kind == KIND_PICTURE;
    if (b_kind && sorted_table_has(g_reserved_b, sizeof g_reserved_b / sizeof g_reserved_b[0], name))
        return NAME_RESERVED;
    // An apostrophe is allowed in just two forms: Q' alone, for every kind, and the names of table
    // C, for equations. So Q'3 is usable as an equation and reserved as a program, while A' is
    // invalid for both.
    if (std::strchr(name, '\'')) {
        if (std::strcmp(name, "Q'") == 0) return NAME_USABLE;
        for (const NameSlot& c : g_reserved_c)
            if (std::strcmp(c, name) == 0) return kind == KIND_EQUATION ? NAME_USABLE : NAME_RESERVED;
        return NAME_INVALID;
    }
    if (name[0] >= '0' && name[0] <= '9') return NAME_NOT_ALPHA;
    return NAME_USABLE;
}

bool naming_prompt_char(uint8_t c, int pos) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return ((c >= '0' && c <= '9') || c == '\'') && pos > 0;
}

bool naming_is_prompt_name(const char* name) {
    // n is both the position being tested and the length so far, so a character found at position
    // VAR_NAME_MAX makes the name too long, and an empty name ends with n at 0.
    int n = 0;
    for (; name[n]; ++n)
        if (n >= VAR_NAME_MAX || !naming_prompt_char(static_cast<uint8_t>(name[n]), n)) return false;
    return n > 0;
}

int16_t naming_check_given(const char* name, FileKind kind) {
    if (naming_has_invalid_characters(name)) return NAME_INVALID;
    for (int i = 0; name[i]; ++i) {
        if (naming_prompt_char(static_cast<uint8_t>(name[i]), i)) continue;
        // A byte refused at position 0 may still be a digit or an apostrophe, which could stand
        // later, hence the separate result: "1A" gives NAME_NOT_ALPHA, "A-B" NAME_INVALID.
        return i == 0 ? NAME_NOT_ALPHA : NAME_INVALID;
    }
    return naming_check(name, kind);
}

bool naming_has_invalid_characters(const char* name) {
    if (!name[0]) return true;
    for (const char* p = name; *p; ++p) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed.
        auto c = static_cast<uint8_t>(*p);
        if (c < 0x21 || c > 0x7E || c == '/') return true;
    }
    return false;
}
