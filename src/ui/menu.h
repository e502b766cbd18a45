// menu.h: pull-down menus, the line editor and the key bars.
#pragma once
#include <cstdint>

#include "ui/window.h"

struct MenuColours {
    int16_t item_fg, item_bg, hot, bar_fg, bar_bg;
};

struct MenuKeys {
    uint16_t home, end, up, down, enter, pgup, pgdn, action1, action2;
    const uint16_t* exit_keys;   // ended by 0
};

struct MenuDesc {
    const MenuColours* colours;
    FrameRec* frame;
    ShadowRec* shadow;
    const MenuKeys* keys;
    int16_t title_fg, title_bg, title_col;
    const char* title;
    int16_t fill;
    const char* const* items;   // ended by nullptr
    int16_t last_index;         // set by menu_build
    int16_t rows;               // set by menu_build
    const uint16_t* hot;        // hot-letter position per item (0xFFFF none), or nullptr
};

// The program-wide last key read by a menu (full code).
extern uint16_t g_last_key;

int menu_build(Window** out, MenuDesc* desc);   // 0, or the negative win_create result
int menu_run(Window* w);                        // item index, or -1 on an exit key
void menu_set_bar(Window* w, int index);
int menu_bar(Window* w);                        // the current bar index

void bar_clear();
void bar_title(const char* title);
void bar_key(int col, const char* label, int hot_col, const char* hot_text);

// The line editor. The field is n cells at client (col, row) of window w,
// prefilled from text (padded with blanks); accept(c) tells which
// characters are taken (after folding when fold_upper); right_limit_typed:
// Right stops at the end of the typed text (name fields) rather than at the
// last cell (comment field). On Enter the n cells are copied to out (no
// terminator added when out_size == n, else NUL-terminated and trailing
// blanks kept) and 0 is given; Escape gives -1. The window is hidden and
// the cursor hidden on return.
struct FieldSpec {
    Window* window;
    int col, row, length;
    bool (*accept)(uint8_t c);
    bool fold_upper;
    bool right_limit_typed;
};
int field_edit(const FieldSpec* spec, const char* prefill, char* out, int out_size);
