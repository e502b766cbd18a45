// The disk-error dialog, the beep and the switched-off break keys.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/harness.h"
#include "ui/bell.h"
#include "screens/disk_error_dialog.h"
#include "app/hooks.h"
#include "ui/screen.h"
#include "platform/crit_error.h"

namespace {

// Feeds scripted keys to the disk-error dialog and checks its answer, its beep and the screens the
// harness recorded while it ran. The bell and the break-key hooks are then tested without the
// harness. Bell count, bell sink and signal handlers are process-wide, so the tests compare counts
// with a starting value and put back the sink and the SIGINT handler they set.
class DiskErrorDialog : public HxTest {};

// An answer of 0 is Retry and 1 is Cancel. The low part of device numbers the drive from A, so 2
// gives C:, while 0x8002 expects the title without a drive. text is padded to the 22 columns
// compared.
struct DialogCase {
    uint16_t device, code;
    bool cancel_only;
    std::vector<uint16_t> keys;
    int answer;
    const char* title;
    const char* text;
};

TEST_F(DiskErrorDialog, AnswersTitlesAndTexts) {
    // With two answers the highlight wraps: Down twice is back on Retry (0), and Up from Retry
    // lands on Cancel (1).
    const DialogCase cases[] = {
        {0x0000, 0, false, {KEY_ENTER}, 0, "A Disk Error Occurred on Drive A:", "Write Protected Disk. "},
        {0x0002, 2, false, {kbd_code_for_char('c')}, 1, "A Disk Error Occurred on Drive C:", "Disk Drive not Ready. "},
        {0x0002, 10, false, {kbd_code_for_char('r')}, 0, "A Disk Error Occurred on Drive C:", "Disk Write Error.     "},
        {0x8002, 9, false, {KEY_ESC}, 1, "An Unknown Error occurred:", "Printer Not Ready.    "},
        {0x0003, 11, false, {KEY_DOWN, KEY_ENTER}, 1, "A Disk Error Occurred on Drive D:", "Disk Read Error.      "},
        {0x0002, 12, false, {KEY_UP, KEY_ENTER}, 1, "A Disk Error Occurred on Drive C:", "General Disk Failure. "},
        {0x0002, 15, false, {KEY_DOWN, KEY_DOWN, KEY_PAD_ENTER}, 0, "A Disk Error Occurred on Drive C:", "Invalid Disk Change.  "},
        {0x0002, 13, false, {kbd_code_for_char('q'), KEY_ENTER}, 0, "A Disk Error Occurred on Drive C:", "                      "},
        {0x0002, 8, true, {KEY_ENTER}, 1, "A Disk Error Occurred on Drive C:", "Disk Sector Not Found."},
        {0x0002, 4, true, {kbd_code_for_char('R'), KEY_DOWN, kbd_code_for_char('C')}, 1, "A Disk Error Occurred on Drive C:", "CRC Data Error.       "},
        {0x0002, 0x40, true, {KEY_ESC}, 1, "A Disk Error Occurred on Drive C:", "Unknown Disk Error.   "},
    };
    for (const auto& c : cases) {
        // A new session for each case, so that hx_at(0) and the key count belong to this case
        // alone.
        hx_end();
        hx_begin();
        for (uint16_t k : c.keys) hx_key(k);
        int beeps = bell_count();
        int answer = disk_error_dialog(DiskError{c.device, c.code, crit_error_text(c.code), 0, ""}, 0, c.cancel_only);
        std::string what = std::string(c.text) + (c.cancel_only ? " (cancel only)" : "");
        EXPECT_EQ(answer, c.answer) << what;
        EXPECT_EQ(bell_count(), beeps + 1) << what;
        // Together with the next check this means that exactly the scripted keys were read: after
        // 'q' the dialog must still wait for Enter.
        EXPECT_FALSE(hx_ran_dry()) << what;
        EXPECT_EQ(hx_keys_left(), 0u) << what;

        const HxScreen& open = hx_at(0);
        EXPECT_EQ(open.text(24, 15, static_cast<int>(std::string(c.title).size())), c.title) << what;
        EXPECT_EQ(open.text(26, 16, 22), c.text) << what;
        EXPECT_EQ(open.attr(20, 14), screen_attr(WHITE, RED)) << what;
        if (c.cancel_only) {
            EXPECT_EQ(open.text(28, 18, 23), std::string(23, ' ')) << what;
            EXPECT_EQ(open.text(28, 19, 23), " Cancel the operation. ") << what;
            EXPECT_EQ(open.attr(30, 19), screen_attr(BLACK, LIGHTGRAY)) << what;
        } else {
            EXPECT_EQ(open.text(28, 18, 23), " Retry the operation.  ") << what;
            // Column 30 is the 'e' of Retry, not its hot letter, so this colour can only come from
            // the row's highlight.
            EXPECT_EQ(open.attr(30, 18), screen_attr(BLACK, LIGHTGRAY)) << what;
            EXPECT_EQ(open.text(28, 19, 23), " Cancel the operation. ") << what;
            EXPECT_EQ(open.attr(29, 19), screen_attr(BLACK, LIGHTGRAY)) << what;   // the hot C
            EXPECT_EQ(open.attr(31, 19), screen_attr(WHITE, RED)) << what;
        }
        // Closed again: the screen underneath is back.
        EXPECT_EQ(hx_page().text(15), hx_background().text(15)) << what;
        EXPECT_EQ(hx_page().text(19), hx_background().text(19)) << what;
    }
}

TEST_F(DiskErrorDialog, MovingTheHighlightMarksTheOtherAnswer) {
    hx_keys({KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(disk_error_dialog(DiskError{2, 0, crit_error_text(0), 0, ""}, 0, false), 1);
    // Screen 0 is the dialog as opened, screen 1 the one after Down.
    const HxScreen& moved = hx_at(1);
    EXPECT_EQ(moved.attr(31, 19), screen_attr(BLACK, LIGHTGRAY));   // Cancel wholly highlighted
    EXPECT_EQ(moved.attr(29, 18), screen_attr(BLACK, LIGHTGRAY));   // the hot R of Retry
    EXPECT_EQ(moved.attr(31, 18), screen_attr(WHITE, RED));
}

TEST(Bell, GivesItsCodeBackAndReachesTheSink) {
    // Static, because a lambda without captures cannot reach a local variable.
    static int rung = 0;
    bell_set_sink([] { ++rung; });
    int before = bell_count();
    EXPECT_EQ(bell(7), 7);
    EXPECT_EQ(bell(-3), -3);
    bell_set_sink(nullptr);
    // Without a sink the bell is still counted: three calls, but only two reach the sink.
    bell(0);
    EXPECT_EQ(rung, 2);
    EXPECT_EQ(bell_count(), before + 3);
}

TEST(BreakKeys, SignalsAreIgnoredWhileInstalledAndPutBackAfter) {
    static volatile sig_atomic_t caught = 0;
    struct sigaction mine {}, old {}, now {};
    mine.sa_handler = [](int) { caught = caught + 1; };
    sigemptyset(&mine.sa_mask);
    // Set before the hooks go in, so that their removal has a known handler to put back.
    sigaction(SIGINT, &mine, &old);

    hooks_install_break();
    raise(SIGINT);    // Ctrl-C
    // By default SIGQUIT would end the test program and SIGTSTP would stop it, so getting past
    // these lines is part of the check.
    raise(SIGQUIT);   // Ctrl-backslash
    raise(SIGTSTP);   // Ctrl-Z
    EXPECT_EQ(caught, 0);
    hooks_remove_break();

    raise(SIGINT);
    EXPECT_EQ(caught, 1);
    // One call puts the earlier handler back and reports in now the one it replaced.
    sigaction(SIGINT, &old, &now);
    EXPECT_EQ(now.sa_handler, mine.sa_handler);
}

}  // namespace
