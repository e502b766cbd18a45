// import_prompts.h: the dialogs and messages of the ASCII import (the file
// name prompt also serves the export).
//
// The two choice menus remember their last choice for the whole run and
// open on it. All boxes stand at screen column 20, row 14.
#pragma once
#include <cstdint>

// The structure menu: IMPORT_LIST, IMPORT_VECTOR, IMPORT_MATRIX or
// IMPORT_STRUCTURE_EXIT (also for Escape).
int16_t import_prompts_structure();
// The number-kind menu: IMPORT_REAL, IMPORT_COMPLEX, IMPORT_KIND_EXIT, or
// IMPORT_KIND_BACK for Escape (EXIT is then remembered).
int16_t import_prompts_number_kind();
// Forgets the remembered choices (a new run; tests).
void import_prompts_reset_choices();

// The file-name prompt: a 12-character field of letters (in capitals),
// digits and points. Gives 0 with the name in name (13 bytes), or -1 for
// Escape.
int16_t import_prompts_file_name(char* name);

// The ROWS and COLS prompts; each value must be 1 to 255. Gives 0 with
// both, or -1 for Escape.
int16_t import_prompts_matrix_size(int16_t* rows, int16_t* cols);

// The messages: kind 0 a syntax error on a line, kind 1 a wrong number of
// elements read, kind 2 a wrong number entered. Each beeps and waits for a
// key.
enum : int16_t { IMPORT_ERR_SYNTAX = 0, IMPORT_ERR_READ_COUNT = 1, IMPORT_ERR_ENTERED = 2 };
void import_prompts_error(int16_t kind, int32_t line);
// "Matrix size is too large.": gives -1 for Escape, else 0.
int16_t import_prompts_matrix_too_large();
