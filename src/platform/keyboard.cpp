// keyboard.cpp: the BIOS-like key buffer, the key script and the abort watcher.
#include "platform/keyboard.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/wait.h"

volatile uint8_t g_abort_armed = 0;
volatile uint8_t g_user_abort = 0;
volatile uint8_t g_abort_requested = 0;

// The PC's BIOS buffer held 15 keys. A terminal delivers a paste as one
// burst, so this buffer holds a whole line and more (a pasted path of up to
// 1023 characters reaches the prompt whole); one slot stays free to tell
// full from empty. Keys beyond that are lost, as on the PC.
static constexpr int KBD_BUFFER_SLOTS = 1024;
static uint16_t g_buffer[KBD_BUFFER_SLOTS];
static int g_head = 0, g_tail = 0;

// The script: keys in order, each available from its time on.
static constexpr size_t SCRIPT_MAX = 4096;
struct ScriptKey {
    uint16_t code;
    uint64_t at_ms;
};
static ScriptKey g_script[SCRIPT_MAX];
static size_t g_script_len = 0, g_script_pos = 0;
static bool g_starved = false;

static const KeySource* g_source = nullptr;

uint16_t kbd_code_for_char(char c) {
    // US-layout scan codes of the main keyboard, by character.
    static const char* const rows[] = {
        "1234567890-=",   // scan 0x02..0x0D
        "qwertyuiop[]",   // 0x10..0x1B
        "asdfghjkl;'`",   // 0x1E..0x29
        "\\zxcvbnm,./",   // 0x2B..0x35
    };
    static const char* const shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    static const uint8_t first_scan[] = {0x02, 0x10, 0x1E, 0x2B};
    auto u = static_cast<uint8_t>(c);
    if (c == ' ') return KEY_SPACE;
    if (c == '\r' || c == '\n') return KEY_ENTER;
    if (c == 27) return KEY_ESC;
    if (c == 8) return KEY_BACKSPACE;
    if (c == '\t') return KEY_TAB;
    for (int r = 0; r < 4; ++r) {
        const char* p = std::strchr(rows[r], c);
        if (c != 0 && p) return static_cast<uint16_t>((first_scan[r] + (p - rows[r])) << 8 | u);
        p = std::strchr(shifted[r], c);
        if (c != 0 && p) return static_cast<uint16_t>((first_scan[r] + (p - shifted[r])) << 8 | u);
    }
    return u;   // no scan code known: ASCII alone
}

void kbd_set_source(const KeySource* source) { g_source = source; }

int kbd_source_fd() { return g_source ? g_source->fd : -1; }

void kbd_script_reset() {
    g_script_len = g_script_pos = 0;
    g_starved = false;
    g_head = g_tail = 0;
}

void kbd_script_push(uint16_t code, uint64_t at_ms) {
    if (g_script_len < SCRIPT_MAX) g_script[g_script_len++] = {code, at_ms};
}

void kbd_script_text(const char* text, uint64_t at_ms) {
    for (; *text; ++text) kbd_script_push(kbd_code_for_char(*text), at_ms);
}

size_t kbd_script_left() { return g_script_len - g_script_pos; }

uint64_t kbd_script_next_ms() {
    if (g_source || g_script_pos >= g_script_len) return UINT64_MAX;
    return g_script[g_script_pos].at_ms;
}

bool kbd_starved() { return g_starved; }

static bool script_read(uint16_t* code) {
    if (g_script_pos >= g_script_len) return false;
    if (g_script[g_script_pos].at_ms > clock_now_ms()) return false;
    *code = g_script[g_script_pos++].code;
    return true;
}

static void buffer_put(uint16_t code) {
    int next = (g_tail + 1) % KBD_BUFFER_SLOTS;
    if (next == g_head) return;   // full: the key is lost, as on the PC
    g_buffer[g_tail] = code;
    g_tail = next;
}

void kbd_pump() {
    uint16_t code;
    for (;;) {
        bool got = g_source ? g_source->read(&code) : script_read(&code);
        if (!got) break;
        if (g_abort_armed) {
            // The abort watcher: keys typed during a transfer are lost.
            if (code == KEY_ESC) g_user_abort = 1;
            continue;
        }
        buffer_put(code);
    }
    if (g_abort_armed) g_head = g_tail;
}

bool kbd_key_waiting() {
    kbd_pump();
    return g_head != g_tail;
}

uint16_t kbd_read_key_code() {
    for (;;) {
        if (kbd_key_waiting()) {
            uint16_t code = g_buffer[g_head];
            g_head = (g_head + 1) % KBD_BUFFER_SLOTS;
            return code;
        }
        if (wait_key(WAIT_FOREVER) == WAIT_STARVED) {
            g_starved = true;
            return KEY_ESC;
        }
    }
}

void kbd_flush_keys() {
    kbd_pump();
    g_head = g_tail;
}
