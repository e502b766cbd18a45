// msgbox.cpp: the one message box.
#include "ui/msgbox.h"

#include <cstdio>
#include <cstring>

#include "ui/bell.h"
#include "ui/keycode.h"
#include "ui/screen.h"
#include "ui/window.h"

// The beep code of every message box.
static constexpr int MSGBOX_BEEP = 0;

uint16_t msgbox_show(Window* w, const MsgboxLine* lines, int count) {
    bell(MSGBOX_BEEP);
    // Clearing comes first because it would wipe the printed lines; while w is hidden both calls
    // only fill its buffer, so win_show brings up the finished box at once.
    win_clear(w, nullptr, WHITE, RED, ' ');
    for (int i = 0; i < count; ++i) win_print(w, lines[i].col, lines[i].row, WHITE, RED, lines[i].text);
    win_show(w, 20, 14, 1);
    uint16_t key = keycode_read();
    win_hide(w);
    return key;
}

void msgbox_shorten(const char* text, size_t width, char* out, size_t size) {
    size_t len = std::strlen(text);
    if (len <= width) {
        std::snprintf(out, size, "%s", text);
        return;
    }
    // The dots take 3 of the width and an odd remainder favours the end: width 20 gives 8 + 3 + 9.
    size_t head = width > 3 ? (width - 3) / 2 : 0;
    size_t tail = width > 3 ? width - 3 - head : 0;
    std::snprintf(out, size, "%.*s...%s", static_cast<int>(head), text, text + len - tail);
}

void msgbox_detail(const char* target, const char* reason, size_t width, char* first, char* second, size_t size) {
    // Emptied before the test, so the early return leaves no stale second line; size must be at
    // least 1.
    second[0] = '\0';
    // Both fit: the length is known, which the compiler cannot see of the texts.
    if (std::strlen(target) + 2 + std::strlen(reason) <= width &&
        std::snprintf(first, size, "%s: %s", target, reason) < static_cast<int>(size))
        return;
    // Also reached when the joined text fits width but was cut at size; first is then overwritten.
    msgbox_shorten(target, width, first, size);
    std::snprintf(second, size, "%.*s", static_cast<int>(width), reason);
}
