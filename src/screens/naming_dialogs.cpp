// naming_dialogs.cpp: the name prompt and the two four-choice dialogs
// with which the full-screen program answers the naming questions.
#include "screens/naming_dialogs.h"

#include <cstring>

#include "ui/bell.h"
#include "core/naming.h"
#include "ui/keycode.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window.h"

// The remembered choices of the two dialogs.
static int16_t g_exists_choice = CHOICE_OVERWRITE;
// Holds a CHOICE_ value, not a line index; name_error_dialog converts between the two.
static int16_t g_name_error_choice = CHOICE_RENAME;

void naming_dialogs_reset() {
    g_exists_choice = CHOICE_OVERWRITE;
    g_name_error_choice = CHOICE_RENAME;
}

// Draws one choice line, normal with its hot letter marked or highlighted.
static void choice_draw(const ChoiceLine& c, bool highlighted) {
    // The highlighted line is one colour throughout, so its hot letter gets no separate marking.
    if (highlighted) {
        win_print(g_win_choice, 4, c.row, BLACK, LIGHTGRAY, c.text);
        return;
    }
    win_print(g_win_choice, 4, c.row, LIGHTGRAY, BLACK, c.text);
    win_put_cell(g_win_choice, 4 + c.hot, c.row, BLACK, LIGHTGRAY, static_cast<uint8_t>(c.text[c.hot]));
}

// Starts a naming dialog: the beep, the cleared window, the teletype at (1, 0).
static void choice_begin() {
    bell(0);
    win_clear(g_win_choice, nullptr, WHITE, BLACK, ' ');
    // This position is where the dialog's win_printf then writes its first line.
    win_goto(g_win_choice, 1, 0);
}

// The choice that key picks with current highlighted, or CHOICE_NOT_YET.
static constexpr int CHOICE_NOT_YET = -2;
// Arrow keys match nothing here and give CHOICE_NOT_YET. Its value -2 differs from any index and
// from the -1 that the import menus pass as their Escape choice.
static int choice_for_key(uint16_t key, const ChoiceLine* choices, int n, int current, int escape_choice) {
    if (key == KC_ESC) return escape_choice;
    if (key == KC_ENTER) return current;
    // Just the first n lines are searched, so the letter of a line left out by the caller does
    // nothing.
    for (int i = 0; i < n; ++i)
        if (key == choices[i].key) return i;
    return CHOICE_NOT_YET;
}

int naming_dialogs_choice_run(const ChoiceLine* choices, int n, int start, int escape_choice) {
    for (int i = 0; i < n; ++i) choice_draw(choices[i], i == start);
    win_show(g_win_choice, 20, 14, 1);
    int current = start;
    int chosen = CHOICE_NOT_YET;
    while (chosen == CHOICE_NOT_YET) {
        uint16_t key = keycode_read();
        chosen = choice_for_key(key, choices, n, current, escape_choice);
        if (key == KEY_UP || key == KEY_DOWN) {
            choice_draw(choices[current], false);
            current = (current + (key == KEY_DOWN ? 1 : n - 1)) % n;
            choice_draw(choices[current], true);
        }
    }
    win_hide(g_win_choice);
    return chosen;
}

int16_t naming_dialogs_error(int16_t reason, const char* name) {
    static const ChoiceLine choices[] = {
        {" RENAME the file.             ", 4, 1, 'R'},
        {" SKIP, discard the data.      ", 5, 1, 'S'},
        {" EXIT, quit saving files.     ", 6, 2, 'X'},
    };
    choice_begin();
    if (reason == NAME_RESERVED) {
        win_printf(g_win_choice, WHITE, BLACK, "Filename  %s  is a reserved", name);
        win_print(g_win_choice, 3, 2, WHITE, BLACK, "name.");
    } else if (reason == NAME_NOT_ALPHA) {
        win_printf(g_win_choice, WHITE, BLACK, "Filename  %s  doesn't begin", name);
        win_print(g_win_choice, 3, 2, WHITE, BLACK, "with an alpha character.");
    } else {
        win_printf(g_win_choice, WHITE, BLACK, "Filename  %s  contains invalid", name);
        win_print(g_win_choice, 2, 2, WHITE, BLACK, "characters.");
    }
    // choices[i] is the choice CHOICE_RENAME + i.
    int chosen = naming_dialogs_choice_run(choices, 3, g_name_error_choice - CHOICE_RENAME, 1);
    g_name_error_choice = static_cast<int16_t>(CHOICE_RENAME + chosen);
    return g_name_error_choice;
}

int16_t naming_dialogs_exists(const char* file_name, bool without_exit) {
    static const ChoiceLine choices[] = {
        {" OVERWRITE the existing file. ", 2, 1, 'O'},
        {" RENAME the file.             ", 3, 1, 'R'},
        {" SKIP, discard the data.      ", 4, 1, 'S'},
        {" EXIT, quit saving files.     ", 5, 2, 'X'},
    };
    choice_begin();
    win_printf(g_win_choice, WHITE, BLACK, "File  %s  already exists.", file_name);
    int n = without_exit ? 3 : 4;
    int start = g_exists_choice;
    if (start >= n) start = CHOICE_OVERWRITE;
    g_exists_choice = static_cast<int16_t>(naming_dialogs_choice_run(choices, n, start, CHOICE_SKIP));
    return g_exists_choice;
}

// The name field takes the blank and what the naming rule lets a name
// hold there (its letters folded to capitals before they get here).
static bool name_accept(uint8_t c, int pos) {
    if (c >= 'a' && c <= 'z') return false;
    return c == ' ' || naming_prompt_char(c, pos);
}

int16_t naming_dialogs_prompt_field(int width, bool (*accept)(uint8_t c, int pos), const char* proposal, char* out) {
    Window* w = g_win_prompt;
    win_clear(w, nullptr, WHITE, BLACK, ' ');
    win_print(w, 4, 1, WHITE, BLACK, "Please enter the filename in the");
    win_print(w, 4, 2, WHITE, BLACK, "space below.  Press ENTER when");
    win_print(w, 4, 3, WHITE, BLACK, "completed or ESCAPE to cancel.");
    win_show(w, 20, 14, 1);
    // field_edit draws the field with its text before the first key.
    char field[NAME_FIELD_MAX];
    if (width > NAME_FIELD_MAX) width = NAME_FIELD_MAX;
    std::memset(field, ' ', sizeof field);
    if (proposal) std::memcpy(field, proposal, strnlen(proposal, static_cast<size_t>(width)));
    FieldDesc desc{w, 10, 5, width,
                   static_cast<uint16_t>(FIELD_UPPER | FIELD_BLANK_CLEARS | FIELD_RIGHT_TO_TEXT | FIELD_NEED_TEXT),
                   accept};
    if (field_edit(&desc, field) != 0) return -1;
    field_text(field, width, out, width + 1);
    return 0;
}

int16_t naming_dialogs_prompt(char* out, const char* proposal) {
    return naming_dialogs_prompt_field(VAR_NAME_MAX, name_accept, proposal, out);
}
