// msgbox.cpp: the one message box.
#include "ui/msgbox.h"

#include "ui/bell.h"
#include "ui/keycode.h"
#include "ui/screen.h"
#include "ui/window.h"

// The beep code of every message box.
static constexpr int MSGBOX_BEEP = 0;

uint16_t msgbox_show(Window* w, const MsgboxLine* lines, int count) {
    bell(MSGBOX_BEEP);
    win_clear(w, nullptr, WHITE, RED, ' ');
    for (int i = 0; i < count; ++i) win_print(w, lines[i].col, lines[i].row, WHITE, RED, lines[i].text);
    win_show(w, 20, 14, 1);
    uint16_t key = keycode_read();
    win_hide(w);
    return key;
}
