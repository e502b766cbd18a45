// export.h: exporting a numeric or string variable as ASCII text.
//
// Principles of operation: the export text starts with an empty line and a
// header line "//" + the variable's name, then the value the way the
// calculator shows it: numbers in decimal (plain ASCII: "-" and "E"),
// vectors and matrices in brackets, lists in braces, strings in quotes,
// range variables as labelled lines. Every line ends with CR LF.
//
// The renderer takes a loaded data section and hands each header, line or
// chunk to one write call of its sink; it first checks that every count and
// length of the variable lies inside the data, so it never reads outside
// what was loaded. export_var_file renders into a hidden temporary file and
// gives it the output name only when every byte was written, so a failed
// export leaves neither a shortened text file nor a spoilt older one.
#pragma once
#include <cstdint>

#include "core/frontend.h"

constexpr int EXPORT_NAME_SIZE = 13;   // a typed name of 12 characters and its NUL

// One write of the renderer: gives RES_OK, or the result code that ends the
// export (RES_DISK_FULL for a short write, RES_DISK_ERROR for a failed one).
using ExportWrite = int16_t (*)(void* ctx, const uint8_t* data, uint16_t count);

// Checks that the first variable of the data section is of a kind that is
// exported and that its counts and lengths lie inside the section; gives
// RES_OK or RES_INVALID_FILE.
int16_t export_check(const uint8_t* section, uint16_t length);

// Checks the first variable of the data section (as export_check) and writes its export text
// through write. Gives RES_OK, RES_INVALID_FILE (a kind that is not exported,
// or counts or lengths that run past the data; nothing is written then) or
// the first failing write's code.
int16_t export_render(const uint8_t* section, uint16_t length, ExportWrite write, void* ctx);

// Exports the variable file input to the text file output (a 13-byte
// buffer, changed when the front end renames the output). Gives RES_OK (also when
// the front end skipped or cancelled), RES_CANNOT_OPEN, RES_INVALID_FILE, RES_DISK_FULL
// or RES_DISK_ERROR.
int16_t export_var_file(const CoreContext& cx, const char* input, char* output);
