// menu.h: pull-down menus and the key bars (the line editor: ui/field.h).
#pragma once
#include <cstdint>

#include "ui/field.h"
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

// The last key a menu read (full code; 0 before any).
uint16_t menu_last_key();

int menu_build(Window** out, MenuDesc* desc);   // 0, or the negative win_create result
// The chosen item's index, -1 on an exit key, -2 / -3 on the first / second
// caller-action key (0 in a slot = none); menu_last_key() gives the key's full code.
int menu_run(Window* w);
void menu_set_bar(Window* w, int index);
int menu_bar(Window* w);                        // the current bar index

void menu_keybar_clear();
void menu_keybar_title(const char* title);
void menu_keybar_key(int col, const char* label, int hot_col, const char* hot_text);
