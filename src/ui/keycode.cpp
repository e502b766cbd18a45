// keycode.cpp: folding BIOS key codes into the codes the shell compares.
#include "ui/keycode.h"

#include "platform/ascii.h"
#include "platform/keyboard.h"

// Gives the ASCII code (letters in capitals), or scan * 256 for a key without one.
uint16_t keycode_of(uint16_t full) {
    uint16_t ascii = full & 0xFF;
    if (ascii == 0) return full & 0xFF00;
    return ascii_upper(static_cast<uint8_t>(ascii));
}

// Flushes the keyboard, blocks for the next key and folds it.
uint16_t keycode_read() {
    kbd_flush_keys();
    return keycode_of(kbd_read_key_code());
}
