// naming_dialogs.h: the full-screen answers to the naming questions: the
// name prompt, the name-error dialog and the file-exists dialog.
//
// Each dialog starts on the choice made the last time it was used; these
// two choices are kept for the whole run.
#pragma once
#include <cstdint>

#include "core/frontend.h"

// The name prompt: gives 0 and a name of 1 to 8 capitals, digits and
// apostrophes in out (9 bytes), or -1 when the user pressed Escape. The
// field starts empty, or holds proposal (its first 8 characters) for the
// user to take with Enter or edit.
int16_t naming_dialogs_prompt(char* out, const char* proposal = nullptr);
// The name prompt's window and text with a field of width cells (at most
// NAME_FIELD_MAX) taking the characters accept allows; fills out (width + 1
// bytes) as naming_dialogs_prompt does.
constexpr int NAME_FIELD_MAX = 16;
int16_t naming_dialogs_prompt_field(int width, bool (*accept)(uint8_t c, int pos), const char* proposal, char* out);
// The name-error dialog (reason 1, 2 or 3): gives CHOICE_RENAME,
// CHOICE_SKIP or CHOICE_EXIT.
int16_t naming_dialogs_error(int16_t reason, const char* name);
// The file-exists dialog: gives CHOICE_OVERWRITE to CHOICE_EXIT; with
// without_exit the EXIT choice is not offered.
int16_t naming_dialogs_exists(const char* file_name, bool without_exit);
// Forgets the remembered choices (a new run; tests).
void naming_dialogs_reset();

// One line of a choice dialog in the 40 x 8 dialog window, at column 4 of
// its row (frame included): LIGHTGRAY on BLACK with its hot letter in BLACK
// on LIGHTGRAY, or wholly BLACK on LIGHTGRAY while highlighted.
struct ChoiceLine {
    const char* text;
    int row;
    int hot;        // position of the hot letter in the text
    uint16_t key;   // the folded key that picks it
};
// Draws choices[0..n) over what the caller wrote into the dialog window,
// highlights choices[start], shows the window at column 20, row 14 and reads
// keys: a line's key picks it, Enter the highlighted line, Escape gives
// escape_choice (an index or -1); Up and Down move the highlight with
// wrap-around, other keys are ignored. Hides the window; gives the choice.
int naming_dialogs_choice_run(const ChoiceLine* choices, int n, int start, int escape_choice);
