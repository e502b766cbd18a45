// The real binary in a tmux pane of 80 x 25: a pull-down as the terminal
// shows it, and the terminal as it is left after the program ends.
#include <gtest/gtest.h>

#include <string>

#include "support/tmux_program.h"

namespace {

// The program runs in a fixture directory with its settings file there and
// no serial line behind its ports.
class UiInTmux : public TmuxProgramTest {
protected:
    FxDir fx;
    const std::string dir = fx.path();
    // The program, then what the terminal looks like to the shell that started it;
    // the shell then idles (sleep 60) so that the pane stays to be read.
    std::string command(const char* locale) {
        return "sh -c '" + tmux_program_command(dir) +
               "; echo EXIT=$?; stty -a | tr \" ;\" \"\\n\\n\" | grep -x -e icanon -e -icanon -e echo "
               "-e -echo | tr \"\\n\" \" \"; echo; exec sleep 60' # " + locale;
    }
};

TEST_F(UiInTmux, PullDownShowsAndTheTerminalIsUsableAfterExit) {
    fx.write("A.47N", fx_single(0, "A", fx_bytes(10)));   // so that Group shows its list
    TmuxSession s;
    ASSERT_TRUE(tmux_start_shell(&s, command("utf8"), 80, 25, {"LC_ALL=C.UTF-8"}, dir.c_str()));
    ASSERT_TRUE(tmux_wait_for(s, "F10-Exit")) << tmux_capture(s);
    EXPECT_EQ(tmux_format(s, "#{alternate_on}"), "1") << "the program runs on the alternate screen";

    tmux_keys(s, {"F5"});
    ASSERT_TRUE(tmux_wait_for(s, "Modify File Comment")) << tmux_capture(s);
    std::string pane = tmux_capture(s);
    // The Utilities pull-down opens at column 57 of row 1 with its title in
    // the frame; its width is the longest item's, "Export to ASCII File ".
    EXPECT_EQ(tmux_row(pane, 0), "╔══════════════════════════════════════════════════════════════════════════════╗");
    std::string row1 = tmux_row(pane, 1);
    size_t at = row1.find("╔Utilities");
    ASSERT_NE(at, std::string::npos) << pane;
    EXPECT_EQ(row1.substr(0, at), "║ ZEVO-47:  F1-Send   F2-Recv   F3-CopyDisp   F4-Print   ") << "the pull-down starts at column 57";
    EXPECT_NE(tmux_row(pane, 2).find("║Modify File Comment  ║"), std::string::npos) << pane;
    EXPECT_NE(tmux_row(pane, 8).find("║About                ║"), std::string::npos) << pane;
    EXPECT_NE(tmux_row(pane, 9).find("╚═════════════════════╝"), std::string::npos) << pane;

    // The keypad's Enter is not the main keyboard's: it chooses nothing, so
    // the pull-down is still open with its bar on the first item, and Down
    // and Enter open the second (Group, whose key bar the Modify File
    // Comment screen does not have).
    tmux_keys(s, {"KPEnter", "Down", "Enter"});
    ASSERT_TRUE(tmux_wait_for(s, "F2-Select")) << tmux_capture(s);
    tmux_keys(s, {"Escape"});
    ASSERT_TRUE(tmux_wait_gone(s, "F2-Select")) << tmux_capture(s);

    // Escape closes the pull-down and the main screen is back.
    tmux_keys(s, {"F5"});
    ASSERT_TRUE(tmux_wait_for(s, "Modify File Comment")) << tmux_capture(s);
    tmux_keys(s, {"Escape"});
    ASSERT_TRUE(tmux_wait_gone(s, "Modify File Comment")) << tmux_capture(s);
    EXPECT_EQ(tmux_row(tmux_capture(s), 1).rfind("║ ZEVO-47:  F1-Send", 0), 0u) << tmux_capture(s);

    tmux_keys(s, {"F10", "Enter"});
    ASSERT_TRUE(tmux_wait_for(s, "EXIT=")) << tmux_capture(s);
    pane = tmux_capture(s);
    EXPECT_NE(pane.find("EXIT=0"), std::string::npos) << pane;
    EXPECT_NE(pane.find("icanon echo"), std::string::npos) << "line editing and echo are back: " << pane;
    EXPECT_NE(pane.find("ZEVO-47 1.1"), std::string::npos) << "the version line is on the normal screen";
    EXPECT_EQ(tmux_format(s, "#{alternate_on}"), "0");
    EXPECT_EQ(tmux_format(s, "#{cursor_flag}"), "1") << "the cursor is visible again";
    EXPECT_EQ(tmux_format(s, "#{keypad_flag}#{keypad_cursor_flag}"), "00") << "keypad modes are reset";
}

TEST_F(UiInTmux, WithoutUtf8TheFrameIsDrawnInAscii) {
    TmuxSession s;
    ASSERT_TRUE(tmux_start_shell(&s, command("ascii"), 80, 25, {"LC_ALL=C"}, dir.c_str()));
    ASSERT_TRUE(tmux_wait_for(s, "F10-Exit")) << tmux_capture(s);
    std::string pane = tmux_capture(s);
    EXPECT_EQ(tmux_row(pane, 0), "+" + std::string(78, '=') + "+");
    EXPECT_EQ(tmux_row(pane, 1).substr(0, 12), "| ZEVO-47:  ");
    tmux_keys(s, {"F10", "Enter"});
    ASSERT_TRUE(tmux_wait_for(s, "EXIT=0")) << tmux_capture(s);
}

TEST_F(UiInTmux, TooSmallTerminalGetsTheMessageAndStatus255) {
    TmuxSession s;
    ASSERT_TRUE(tmux_start_shell(&s, tmux_program_command(dir), 79, 25, {}, dir.c_str()));
    int status = -1;
    ASSERT_TRUE(tmux_wait_exit(s, &status)) << tmux_capture(s);
    EXPECT_EQ(status, 255);
    EXPECT_NE(tmux_capture(s).find("zevo47: the terminal is 79 x 25 characters: the program needs at least 80 x 24"),
              std::string::npos)
        << tmux_capture(s);
}

}  // namespace
