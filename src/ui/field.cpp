// field.cpp: the line editor of the prompts.
//
// The field is a run of cells in one window, edited in overtype mode in a
// caller's buffer of exactly that many characters; the window's cells mirror
// the buffer and the hardware cursor sits on the editing position. Each
// prompt chooses its rules with the FIELD_ flags and an accept test; a
// number field instead takes digits from the right like a calculator.
//
// The keyboard is emptied once when the editor starts, so that keys typed
// before the prompt appeared are not taken as input, but not before every
// key: on a terminal a pasted or quickly typed text arrives at once and
// would otherwise lose all but its first character.
#include <cstring>

#include "platform/ascii.h"
#include "platform/keyboard.h"
#include "ui/field.h"
#include "ui/menu.h"
#include "ui/screen.h"

static bool field_default_accept(uint8_t c, int) { return c >= 0x20 && c <= 0x7E; }
static bool field_digit(uint8_t c, int) { return c >= '0' && c <= '9'; }

// Writes the whole field into the window in BLACK on LIGHTGRAY.
static void field_draw(const FieldDesc* s, const char* text) {
    for (int i = 0; i < s->length; ++i)
        win_put_cell(s->window, s->col + i, s->row, BLACK, LIGHTGRAY, static_cast<uint8_t>(text[i]));
}

// Puts the client cursor (and the hardware cursor) on field cell pos.
static void field_cursor(const FieldDesc* s, int pos) {
    Window* w = s->window;
    int x0 = static_cast<int>(w->client - w->buffer) % w->width;
    int y0 = static_cast<int>(w->client - w->buffer) / w->width;
    win_goto(w, s->col + pos - x0, s->row - y0);
}

// The cell after the last non-blank character (0 for an empty field).
static int field_text_end(const char* text, int n) {
    int end = n;
    while (end > 0 && text[end - 1] == ' ') --end;
    return end;
}

// One key of a number field: digits enter from the right, Backspace and
// Delete drop the rightmost digit; an emptied field shows 0.
static void field_number_key(const FieldDesc* s, char* text, uint16_t key, uint8_t ascii) {
    int n = s->length;
    bool (*accept)(uint8_t, int) = s->accept ? s->accept : field_digit;
    if (ascii == 8 || (key >> 8) == 0x53) {
        std::memmove(text + 1, text, static_cast<size_t>(n - 1));
        text[0] = ' ';
        if (field_text_end(text, n) == 0) text[n - 1] = '0';
    } else if (ascii >= 0x20 && ascii <= 0x7E && accept(ascii, n - 1)) {
        std::memmove(text, text + 1, static_cast<size_t>(n - 1));
        text[n - 1] = static_cast<char>(ascii);
    } else {
        return;
    }
    field_draw(s, text);
}

// Edits text[0..length) in place; 0 on Enter, -1 on Escape.
int field_edit(const FieldDesc* s, char* text) {
    const int n = s->length;
    const bool number = (s->flags & FIELD_NUMBER) != 0;
    bool (*accept)(uint8_t, int) = s->accept ? s->accept : field_default_accept;
    int pos = number ? n - 1 : 0;
    int result = 0;
    field_draw(s, text);
    field_cursor(s, pos);
    screen_show_cursor(true);
    kbd_flush_keys();
    for (;;) {
        uint16_t key = kbd_read_key_code();
        uint8_t ascii = static_cast<uint8_t>(key & 0xFF);
        uint8_t scan = static_cast<uint8_t>(key >> 8);
        if (ascii == 27) {
            result = -1;
            break;
        }
        if (ascii == 13) {
            if ((s->flags & FIELD_NEED_TEXT) && text[0] == ' ') continue;
            break;
        }
        if (number) {
            field_number_key(s, text, key, ascii);
            continue;
        }
        bool extended = ascii == 0 || ascii == 0xE0;
        if (extended && scan == 0x4B) {
            if (pos > 0) --pos;
        } else if (ascii == 8) {
            if (pos > 0) --pos;
        } else if (extended && scan == 0x4D) {
            int limit = n - 1;
            if (s->flags & FIELD_RIGHT_TO_TEXT) {
                int end = field_text_end(text, n);
                if (end < limit) limit = end;
            }
            if (pos < limit) ++pos;
        } else if (extended && scan == 0x53) {
            std::memmove(text + pos, text + pos + 1, static_cast<size_t>(n - 1 - pos));
            text[n - 1] = ' ';
            field_draw(s, text);
        } else if (!extended && ascii >= 0x20) {
            uint8_t c = (s->flags & FIELD_UPPER) ? ascii_upper(ascii) : ascii;
            if (c > 0x7E || !accept(c, pos)) continue;
            if (c == ' ' && (s->flags & FIELD_BLANK_CLEARS)) {
                std::memset(text + pos, ' ', static_cast<size_t>(n - pos));
                field_draw(s, text);
            } else {
                text[pos] = static_cast<char>(c);
                win_put_cell(s->window, s->col + pos, s->row, BLACK, LIGHTGRAY, c);
                if (pos < n - 1) ++pos;
            }
        } else {
            continue;
        }
        field_cursor(s, pos);
    }
    screen_show_cursor(false);
    if (!(s->flags & FIELD_KEEP_WINDOW)) win_hide(s->window);
    return result;
}

// Copies the field's text up to its first blank into out; gives its length.
int field_text(const char* field, int length, char* out, int size) {
    int len = 0;
    while (len < length && len < size - 1 && field[len] != ' ' && field[len] != '\0') {
        out[len] = field[len];
        ++len;
    }
    if (size > 0) out[len] = '\0';
    return len;
}
