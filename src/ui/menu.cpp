// menu.cpp: pull-down menus and the key bars of the main screen's frame.
//
// A pull-down is an ordinary window built from a constant MenuDesc: frame,
// title, one item per client row, hot letters drawn with swapped colours and
// a bar (the client cursor row) in the bar colours. menu_run only reads keys
// and moves the bar; the caller shows and hides the window, so the bar
// position stays between uses. Keys are compared as whole BIOS codes, so
// only the main keyboard's Enter chooses. The key bars write straight into
// the page inside the main screen's title frame (columns 1 to 78, rows 1-3).
#include "ui/menu.h"

#include <cstring>

#include "platform/ascii.h"
#include "platform/keyboard.h"
#include "ui/screen.h"

static uint16_t g_last_key = 0;

uint16_t menu_last_key() { return g_last_key; }

static int menu_item_count(const MenuDesc* d) {
    int n = 0;
    while (d->items[n]) ++n;
    return n;
}

// Draws item i in the item colours with its hot letter marked (or all of it
// in the bar colours when barred).
static void menu_draw_item(Window* w, int i, bool barred) {
    const MenuDesc* d = w->menu;
    const MenuColours* mc = d->colours;
    int col = static_cast<int>(w->client - w->buffer) % w->width;
    int row = static_cast<int>(w->client - w->buffer) / w->width + i;
    int fg = barred ? mc->bar_fg : mc->item_fg, bg = barred ? mc->bar_bg : mc->item_bg;
    for (int c = 0; c < w->client_width; ++c) win_put_cell(w, col + c, row, fg, bg, -1);
    if (barred || mc->hot == -1 || !d->hot || d->hot[i] == 0xFFFF) return;
    uint16_t p = d->hot[i];
    if (p >= std::strlen(d->items[i])) return;
    win_put_cell(w, col + p, row, mc->item_bg, mc->item_fg, static_cast<uint8_t>(d->items[i][p]));
}

// Builds the menu's window: size from the items, frame, title, items, hot
// letters, bar on item 0. Gives 0 or the negative win_create result.
int menu_build(Window** out, MenuDesc* desc) {
    int n = menu_item_count(desc), longest = 0;
    for (int i = 0; i < n; ++i) {
        int len = static_cast<int>(std::strlen(desc->items[i]));
        if (len > longest) longest = len;
    }
    int width = longest, height = n;
    if (desc->frame) width += 2, height += 2;
    if (desc->shadow) width += 1, height += 1;
    desc->last_index = static_cast<int16_t>(n - 1);
    desc->rows = static_cast<int16_t>(n);

    Window* w;
    int result = win_create(&w, width, height);
    if (result < 0) return result;
    w->menu = desc;
    if (desc->shadow)
        win_shadow(w, desc->shadow, desc->shadow->corner, desc->shadow->attribute, desc->shadow->ch);
    if (desc->frame)
        win_frame(w, desc->frame, desc->frame->hstyle, desc->frame->vstyle, desc->frame->fg, desc->frame->bg);
    if (desc->title) {
        bool shadow_on_top = desc->shadow && desc->shadow->corner <= 2;
        win_print(w, desc->title_col, shadow_on_top ? 1 : 0, desc->title_fg, desc->title_bg, desc->title);
    }
    const MenuColours* mc = desc->colours;
    win_clear(w, nullptr, mc->item_fg, mc->item_bg, desc->fill);
    int x0 = static_cast<int>(w->client - w->buffer) % w->width;
    int y0 = static_cast<int>(w->client - w->buffer) / w->width;
    for (int i = 0; i < n; ++i) {
        win_print(w, x0, y0 + i, mc->item_fg, mc->item_bg, desc->items[i]);
        menu_draw_item(w, i, false);
    }
    w->cursor_col = 0;
    w->cursor_row = 0;
    if (n > 0) menu_draw_item(w, 0, true);
    *out = w;
    return 0;
}

// Moves the bar to item index (kept within the items).
void menu_set_bar(Window* w, int index) {
    const MenuDesc* d = w->menu;
    if (!d || index < 0 || index > d->last_index) return;
    menu_draw_item(w, w->cursor_row, false);
    win_goto(w, 0, index);
    menu_draw_item(w, index, true);
}

int menu_bar(Window* w) { return w->cursor_row; }

// Reads keys until an item is chosen (its index), an exit key is pressed
// (-1), or a caller-action key (-2 for the first slot, -3 for the second).
// The full code of every key read is left for menu_last_key.
int menu_run(Window* w) {
    const MenuDesc* d = w->menu;
    const MenuKeys* k = d->keys;
    int last = d->last_index;
    for (;;) {
        uint16_t key = kbd_read_key_code();
        g_last_key = key;
        if (key == 0) continue;
        bool exit_key = false;
        for (const uint16_t* e = k->exit_keys; e && *e; ++e) exit_key = exit_key || *e == key;
        if (exit_key) return -1;
        int bar = w->cursor_row;
        if (key == k->home) {
            menu_set_bar(w, 0);
        } else if (key == k->end) {
            menu_set_bar(w, last);
        } else if (key == k->up) {
            menu_set_bar(w, bar == 0 ? last : bar - 1);
        } else if (key == k->down) {
            menu_set_bar(w, bar == last ? 0 : bar + 1);
        } else if (key == k->enter) {
            return bar;
        } else if (key == k->pgup || key == k->pgdn) {
            // nothing to page in a plain menu
        } else if (k->action1 && key == k->action1) {
            return -2;
        } else if (k->action2 && key == k->action2) {
            return -3;
        } else if (!d->hot) {
            return key;
        } else {
            uint8_t ascii = ascii_upper(static_cast<uint8_t>(key & 0xFF));
            for (int i = 0; i <= last && ascii; ++i) {
                uint16_t p = d->hot[i];
                if (p == 0xFFFF || p >= std::strlen(d->items[i])) continue;
                if (ascii_upper(static_cast<uint8_t>(d->items[i][p])) != ascii) continue;
                menu_set_bar(w, i);
                return i;
            }
        }
    }
}

// Blanks columns 1..78 of rows 1 to 3 of the title frame.
void menu_keybar_clear() {
    for (int row = 1; row <= 3; ++row) screen_fill_rect(1, row, 78, row, LIGHTGRAY, BLACK, ' ');
}

// Writes the program name and the screen's title on row 1.
void menu_keybar_title(const char* title) {
    screen_put_text(2, 1, WHITE, BLACK, "ZEVO-47:");
    screen_put_text(20, 1, WHITE, BLACK, title);
}

// Writes a key label on row 3 and, when given, its hot character highlighted.
void menu_keybar_key(int col, const char* label, int hot_col, const char* hot_text) {
    screen_put_text(col, 3, LIGHTGRAY, BLACK, label);
    if (hot_text) screen_put_text(hot_col, 3, BLACK, LIGHTGRAY, hot_text);
}
