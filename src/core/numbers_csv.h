// numbers_csv.h: number and string variables as CSV, both ways.
//
// Principles of operation: the CSV has one number per cell, as a
// spreadsheet opens it: a real, complex number or constant is one line (a
// complex value two cells, real and imaginary part); a list or vector one
// value a line; a matrix one row a line; a string one cell (quoted when it
// holds a comma, a quote or blanks at its ends). Numbers are the exact
// texts of calcreal_exact_text, every digit the calculator keeps. Lines
// end with CR LF, as RFC 4180 has them, or LF.
//
// Reading takes cells quoted or not, blanks around them, LF or CR LF, and
// skips empty lines. The kind of variable is not in a CSV, so the caller
// names it. A matrix takes its rows from the lines and its columns from
// their cells (every line must have as many), unless the caller gives the
// shape, which the cells, read row by row, must then fill exactly; a list
// or vector takes every cell in order. Every number goes through
// calcreal_parse.
#pragma once
#include <cstddef>
#include <string>

#include "core/numvar.h"
#include "core/text_fault.h"
#include "core/textmap.h"

// Writes the variable as CSV into *out. Gives false with *why when a value
// has no number that stands for it.
bool numbers_csv_write(const NumVar& v, TextmapSpelling spelling, bool crlf, std::string* out, std::string* why);

// Reads n bytes of CSV as a variable of type (VarType 0 to 9 or 12); rows
// and cols give a matrix's shape (0: from the lines). out->name is left to
// the caller. Gives true, or false with *fault.
bool numbers_csv_read(const char* text, size_t n, uint8_t type, int rows, int cols, NumVar* out, TextFault* fault);

// How the fault's expected begins when a string's CSV is not one cell (a
// plain text with a comma or more than one line).
constexpr char NUMBERS_CSV_STRING_CELL[] = "one cell holding the string";
