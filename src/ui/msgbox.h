// msgbox.h: the message boxes: a beep, a few lines in WHITE on RED in one
// of the fixed 40-column windows shown at column 20, row 14, and one key.
//
// Every notice that only waits for a key (errors, refusals, "Press ESC to
// cancel or any other key") is one of these; the dialogs that offer a
// choice with a moving bar are not.
#pragma once
#include <cstddef>
#include <cstdint>

struct Window;

// One line of a box: its column and row as win_print counts them (from
// the window's outer corner), and its text.
struct MsgboxLine {
    int col, row;
    const char* text;
};

// Beeps, clears w in WHITE on RED, writes the lines, shows w at column 20,
// row 14 in front, empties the keyboard, waits for one key and hides w.
// Gives the key as keycode_read folds it (KC_ESC for Escape).
uint16_t msgbox_show(Window* w, const MsgboxLine* lines, int count);

// The detail lines a box adds on its free rows below its fixed text, as
// the printer and file boxes do: what it is about (a target, a path) and
// the reason. text into out, at most width characters: whole when it
// fits, else its start and its end with "..." between them (a path keeps
// its first folders and its name).
void msgbox_shorten(const char* text, size_t width, char* out, size_t size);
// "target: reason" on first when it fits in width; else the target
// shortened in its middle on first and the reason (cut at width) on
// second, which is "" otherwise.
void msgbox_detail(const char* target, const char* reason, size_t width, char* first, char* second, size_t size);
