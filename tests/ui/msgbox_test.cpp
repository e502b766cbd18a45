// The message box: where its lines stand, the beep, the key it gives and
// the page it leaves.
#include "ui/msgbox.h"

#include "ui/bell.h"
#include "platform/keyboard.h"
#include "support/harness.h"
#include "ui/keycode.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace {

class MsgboxTest : public HxTest {};

TEST_F(MsgboxTest, ShowsItsLinesBeepsOnceGivesTheFoldedKeyAndLeavesThePage) {
    struct Case {
        uint16_t key;
        uint16_t gives;
    } cases[] = {{kbd_code_for_char('y'), 'Y'}, {KEY_ESC, KC_ESC}, {KEY_F1, KEY_F1 & 0xFF00}};
    static const MsgboxLine lines[] = {{4, 1, "First line"}, {6, 3, "Press any key to continue."}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(i);
        HxScreen before = hx_page();
        int beeps = bell_count();
        hx_key(cases[i].key);
        EXPECT_EQ(msgbox_show(g_win_error, lines, 2), cases[i].gives);
        EXPECT_EQ(bell_count(), beeps + 1);
        const HxScreen& open = hx_at(i);
        // The window's outer corner is at column 20, row 14.
        EXPECT_EQ(open.text(24, 15, 10), "First line");
        EXPECT_EQ(open.text(26, 17, 26), "Press any key to continue.");
        EXPECT_EQ(open.attr(24, 15), screen_attr(WHITE, RED));
        EXPECT_EQ(open.attr(22, 16), screen_attr(WHITE, RED));   // cleared in the box's colours
        EXPECT_FALSE(win_is_shown(g_win_error));
        for (int row = 0; row < VIDEO_ROWS; ++row) EXPECT_EQ(hx_page().text(row), before.text(row)) << row;
    }
}

}  // namespace
