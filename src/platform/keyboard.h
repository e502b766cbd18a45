// keyboard.h: BIOS-style keyboard services over a pluggable key source.
//
// Principles of operation: a key is one 16-bit code, the PC scan code in the
// high byte and the ASCII code in the low byte, exactly as the PC BIOS gives
// it (F1 0x3B00, main Enter 0x1C0D, Escape 0x011B). A key source turns what
// the terminal delivers into such codes: the terminal module (term.cpp)
// installs one that decodes ncurses keys; tests use the built-in script,
// whose keys become available at chosen moments of the virtual clock.
//
// kbd_pump() moves decoded keys into a 16-key buffer like the BIOS's. While
// the abort is armed (g_abort_armed) it is also the abort watcher: every key
// is swallowed and Escape sets g_user_abort. Every wait pumps the keyboard,
// so Escape is seen by whatever wait is running.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/wait.h"

enum : uint16_t {
    KEY_F1 = 0x3B00, KEY_F2 = 0x3C00, KEY_F3 = 0x3D00, KEY_F4 = 0x3E00, KEY_F5 = 0x3F00,
    KEY_F6 = 0x4000, KEY_F7 = 0x4100, KEY_F8 = 0x4200, KEY_F9 = 0x4300, KEY_F10 = 0x4400,
    KEY_HOME = 0x4700, KEY_UP = 0x4800, KEY_PGUP = 0x4900, KEY_LEFT = 0x4B00,
    KEY_RIGHT = 0x4D00, KEY_END = 0x4F00, KEY_DOWN = 0x5000, KEY_PGDN = 0x5100,
    KEY_INSERT = 0x5200, KEY_DELETE = 0x5300,
    KEY_ENTER = 0x1C0D,      // the main keyboard's Enter
    KEY_PAD_ENTER = 0xE00D,  // keypad Enter: same ASCII, other scan code
    KEY_ESC = 0x011B, KEY_BACKSPACE = 0x0E08, KEY_TAB = 0x0F09, KEY_SPACE = 0x3920,
};

// Full code of a printable ASCII character as typed on a PC keyboard
// (letters, digits and punctuation carry their US-layout scan codes).
uint16_t kbd_code_for_char(char c);

// A source of decoded keys. read() is non-blocking: it stores one key and
// gives true, or gives false when none is ready. fd is polled by the waits
// (-1 when the source has no descriptor).
struct KeySource {
    int fd;
    bool (*read)(uint16_t* code);
};
void kbd_set_source(const KeySource* source);   // nullptr: the script
int kbd_source_fd();

// The script (tests). Keys become available when the clock reaches at_ms.
void kbd_script_reset();
void kbd_script_push(uint16_t code, uint64_t at_ms = 0);
void kbd_script_text(const char* text, uint64_t at_ms = 0);   // one key per character
size_t kbd_script_left();
uint64_t kbd_script_next_ms();   // clock time of the next scripted key, UINT64_MAX when none
// Set when a blocking read found the script empty; that read then gives
// Escape so that the screen unwinds, and the test sees the flag.
bool kbd_starved();

// The BIOS services.
void kbd_pump();
bool kbd_key_waiting();
uint16_t kbd_read_key_code();   // blocks until a key; its scan code in the high byte, ASCII in the low
void kbd_flush_keys();

// The abort watcher's state.
extern volatile uint8_t g_abort_armed;
extern volatile uint8_t g_user_abort;
// Set (from a signal handler) by a front end that was told to stop, e.g.
// the command line's Ctrl-C: from then on every arming starts with the
// abort raised, so no later transfer of the run waits. Never set by the
// full-screen program.
extern volatile uint8_t g_abort_requested;

// Clears the user abort (unless a stop was requested) and arms (or disarms) the watcher.
inline void kbd_abort_arm() {
    g_user_abort = g_abort_requested;
    g_abort_armed = 1;
}
// Raises the user abort, as Escape does while the watcher is armed (the
// command line's Ctrl-C raises it armed or not).
inline void kbd_abort_raise() { g_user_abort = 1; }
inline void kbd_abort_disarm() {
    g_user_abort = 0;
    g_abort_armed = 0;
}
// The keyboard's user abort as a wait's abort: raised while armed. A Link
// made by link_open ends its waits on it unless its owner connects another.
inline WaitAbort kbd_abort_source() { return WaitAbort{&g_user_abort, &g_abort_armed}; }
