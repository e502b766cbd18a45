// keycode.h: the key codes the shell's screens compare.
//
// A key is compared as the PC program did: its ASCII code when it has one,
// with lower-case letters folded to capitals, otherwise its scan code times
// 256 (F1 0x3B00, Left 0x4B00). Enter on either keyboard is therefore 13 and
// Escape 27.
#pragma once
#include <cstdint>

enum : uint16_t {
    KC_ENTER = 13,
    KC_ESC = 27,
    KC_BACKSPACE = 8,
};

// Turns a full BIOS code into the folded comparison code.
uint16_t keycode_of(uint16_t full);

// Empties the keyboard buffer, waits for one key and gives its folded code.
uint16_t keycode_read();
