// import_prompts.cpp: the import's choice menus, prompts and messages.
//
// The menus are drawn in the 40 x 8 choice window: items in LIGHTGRAY on
// BLACK with their hot letter in BLACK on LIGHTGRAY, the highlighted item
// wholly in BLACK on LIGHTGRAY. Prompts use the 40 x 7 prompt window and
// the line editor; messages the 40 x 7 error window in WHITE on RED.
#include "screens/import_prompts.h"

#include <cstdio>
#include <cstring>

#include "core/import.h"
#include "ui/msgbox.h"
#include "ui/keycode.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "screens/naming_dialogs.h"

static constexpr int FILE_FIELD = 12;
static constexpr int NUMBER_FIELD = 3;

static int16_t g_structure_choice = IMPORT_LIST;
static int16_t g_kind_choice = IMPORT_REAL;

void import_prompts_reset_choices() {
    g_structure_choice = IMPORT_LIST;
    g_kind_choice = IMPORT_REAL;
}

// Clears the choice window, writes the menu's title and runs the menu from
// the remembered item start. Gives the chosen index, or -1 for Escape.
static int import_choice(const char* title, const ChoiceLine* items, int n, int start) {
    win_clear(g_win_choice, nullptr, WHITE, BLACK, ' ');
    win_print(g_win_choice, 2, 1, WHITE, BLACK, title);
    return naming_dialogs_choice_run(items, n, start, -1);
}

int16_t import_prompts_structure() {
    static const ChoiceLine items[] = {
        {" Convert to a LIST file.         ", 2, 14, 'L'},
        {" Convert to a VECTOR file.       ", 3, 14, 'V'},
        {" Convert to a MATRIX file.       ", 4, 14, 'M'},
        {" EXIT, cancel Import.            ", 5, 2, 'X'},
    };
    int chosen = import_choice("Import an ASCII Delimited text file", items, 4, g_structure_choice);
    g_structure_choice = static_cast<int16_t>(chosen < 0 ? IMPORT_STRUCTURE_EXIT : chosen);
    return g_structure_choice;
}

int16_t import_prompts_number_kind() {
    static const ChoiceLine items[] = {
        {" REAL Numbers.                   ", 3, 1, 'R'},
        {" COMPLEX Numbers.                ", 4, 1, 'C'},
        {" EXIT, cancel Import.            ", 5, 2, 'X'},
    };
    int chosen = import_choice("The Import data is stored as", items, 3, g_kind_choice);
    if (chosen < 0) {
        g_kind_choice = IMPORT_KIND_EXIT;
        return IMPORT_KIND_BACK;
    }
    g_kind_choice = static_cast<int16_t>(chosen);
    return g_kind_choice;
}

// Clears the prompt window and writes its three lines.
static void import_prompt_open(const char* first, const char* second) {
    win_clear(g_win_prompt, nullptr, WHITE, BLACK, ' ');
    win_print(g_win_prompt, 4, 1, WHITE, BLACK, first);
    win_print(g_win_prompt, 4, 2, WHITE, BLACK, second);
    win_print(g_win_prompt, 4, 3, WHITE, BLACK, "completed or ESCAPE to cancel.");
}

static bool import_name_accept(uint8_t c, int) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == ' ';
}

int16_t import_prompts_file_name(char* name) { return naming_dialogs_prompt_field(FILE_FIELD, import_name_accept, nullptr, name); }

// Asks for one dimension until it is 1 to 255; gives it, or -1 for Escape.
static int import_ask_dimension(const char* first) {
    char field[NUMBER_FIELD] = {' ', ' ', '0'};
    for (;;) {
        import_prompt_open(first, "the space below.  Press ENTER when");
        win_show(g_win_prompt, 20, 14, 1);
        FieldDesc desc{g_win_prompt, 17, 5, NUMBER_FIELD, FIELD_NUMBER, nullptr};
        if (field_edit(&desc, field) != 0) return -1;
        int value = 0;
        for (char c : field) value = value * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
        if (value >= 1 && value <= IMPORT_DIM_MAX) return value;
        import_prompts_error(IMPORT_ERR_ENTERED, 0);
    }
}

int16_t import_prompts_matrix_size(int16_t* rows, int16_t* cols) {
    int r = import_ask_dimension("Please enter the number of ROWS in");
    if (r < 0) return -1;
    int c = import_ask_dimension("Please enter the number of COLS in");
    if (c < 0) return -1;
    *rows = static_cast<int16_t>(r);
    *cols = static_cast<int16_t>(c);
    return 0;
}

void import_prompts_error(int16_t kind, int32_t line) {
    static const char* const press = "  Press any key to continue.";
    char line_text[24];
    std::snprintf(line_text, sizeof line_text, "line %ld.", static_cast<long>(line));
    if (kind == IMPORT_ERR_SYNTAX) {
        const MsgboxLine lines[] = {{3, 1, "Syntax error reading input file on"}, {3, 2, line_text}, {3, 4, press}};
        msgbox_show(g_win_error, lines, 3);
    } else if (kind == IMPORT_ERR_READ_COUNT) {
        const MsgboxLine lines[] = {{3, 1, "Invalid number of elements read from"}, {3, 2, "the input file."}, {3, 4, press}};
        msgbox_show(g_win_error, lines, 3);
    } else {
        const MsgboxLine lines[] = {{3, 1, "Invalid number of elements entered."}, {3, 4, press}};
        msgbox_show(g_win_error, lines, 2);
    }
}

int16_t import_prompts_matrix_too_large() {
    static const MsgboxLine lines[] = {
        {2, 1, "Matrix size is too large."}, {2, 3, "  Press ESC to cancel or"}, {2, 4, "  any other key to continue."}};
    return msgbox_show(g_win_error, lines, 3) == KC_ESC ? -1 : 0;
}
