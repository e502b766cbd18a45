// listing.h: printed listings of variable files.
//
// Principles of operation: every variable becomes a few lines of
// calculator text that look like the calculator's own display of it: the
// name in columns 0 to 7, then the value (a number, a list in braces, a
// matrix in brackets, a string in quotes, a program behind colons, a graph
// database with its equations, ranges and format settings); pictures and
// screen images print as framed images. Each line is built in one line
// buffer and printed with printer_text_line; each variable ends with a blank
// line (a counted line feed).
//
// The data of a variable is read only inside its own entry: a count or a
// length that would reach past the entry or past the data loaded ends that
// variable with RES_INVALID_FILE before anything of it is printed.
#pragma once
#include <cstdint>

#include "core/frontend.h"
#include "core/printer.h"
#include "core/result.h"
#include "core/varfile.h"

constexpr int LISTING_LINE_SIZE = 120;   // the line buffer
constexpr int LISTING_WIDTH = 75;        // characters of a printed line at most
constexpr int LISTING_TEXT_MAX = 32000;  // characters of a program's or equation's text at most

// Prints the variable file name, read whole into buffer, on the context's
// printer: a group file (kind 17) all its variables, any other file only
// its first. Gives RES_OK, RES_ABORT, RES_CANNOT_OPEN, RES_INVALID_FILE,
// RES_PRINTER (also without a printer) or RES_DISK_ERROR; on a printer
// failure the printer's needs_init is set.
int16_t listing_print_file(const CoreContext& cx, const char* name, FileKind kind, DataBuffer& buffer);
// Prints on printer the one variable whose VarEntry *at points at in
// memory, read no further than end (ranges by their fixed names); *at
// receives the byte after it. Gives RES_OK, RES_ABORT, RES_INVALID_FILE or
// RES_PRINTER.
int16_t listing_print_entry(Printer& printer, const uint8_t** at, const uint8_t* end);
