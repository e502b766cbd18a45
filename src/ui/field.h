// field.h: the line editor of the prompts and dialogs.
#pragma once
#include <cstdint>

#include "ui/window.h"

// The line editor. The field is desc->length cells at (col, row) of the
// window, counted from its outer corner (frame included), like win_print.
// The caller fills text[0..length) (blanks, or the current text padded with
// blanks), writes the prompt's lines and shows the window; field_edit draws
// the field in BLACK on LIGHTGRAY, shows the cursor on the first cell (the
// last for a number field) and edits text in place. Enter gives 0 (with
// FIELD_NEED_TEXT only when the first cell is not blank), Escape -1. On
// return the cursor is hidden and, unless FIELD_KEEP_WINDOW, the window too.
enum : uint16_t {
    FIELD_UPPER = 1u << 0,          // letters are folded to capitals before the accept test
    FIELD_BLANK_CLEARS = 1u << 1,   // a typed blank clears from the cursor to the end; the cursor stays
    FIELD_RIGHT_TO_TEXT = 1u << 2,  // Right stops at the end of the typed text, not at the last cell
    FIELD_NEED_TEXT = 1u << 3,      // Enter on a field whose first cell is blank is not accepted
    FIELD_NUMBER = 1u << 4,         // digits enter from the right; Backspace and Delete drop the rightmost
    FIELD_KEEP_WINDOW = 1u << 5,    // leave the window shown on return
};
struct FieldDesc {
    Window* window;
    int col, row, length;
    uint16_t flags;
    // Whether character c (after folding) may be typed at cell pos (0 = first);
    // nullptr accepts 0x20..0x7E (digits only for FIELD_NUMBER).
    bool (*accept)(uint8_t c, int pos);
};
int field_edit(const FieldDesc* desc, char* text);

// The text of a field up to its first blank, NUL-terminated into out
// (at most size - 1 characters); gives its length.
int field_text(const char* field, int length, char* out, int size);
