// varfiles_test.cpp: the real zevo47 binary in a tmux pane: a comment
// changed, two files grouped and the group split again, through the
// Utilities menu.
#include <gtest/gtest.h>

#include <string>

#include "support/tmux_driver.h"
#include "support/varfile_fixture.h"

namespace {

class VarfilesInTmux : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    }
    // The program in the data directory, with no serial line behind COM1
    // to COM4 and a settings file of its own.
    static std::string command(const FxDir& dir) {
        std::string run = std::string(ZEVO_BINARY_DIR) + "/zevo47 --settings=" + dir.path() + "/settings.bin";
        for (int port = 1; port <= 4; ++port) run += " --com" + std::to_string(port) + "=" + dir.path() + "/no-tty";
        return run;
    }
    // Opens the Utilities item at index (from Home, Down index times).
    static void utilities_item(const TmuxSession& s, int index) {
        tmux_keys(s, {"F5"});
        ASSERT_TRUE(tmux_wait_for(s, "Modify File Comment")) << tmux_capture(s);
        tmux_keys(s, {"Home"});
        for (int i = 0; i < index; ++i) tmux_keys(s, {"Down"});
        tmux_keys(s, {"Enter"});
    }
};

TEST_F(VarfilesInTmux, CommentGroupAndUngroup) {
    FxDir dir;
    Bytes a = fx_single(4, "A", fx_bytes(20));
    Bytes b = fx_single(12, "B", fx_bytes(7, 40));
    dir.write("A.47L", a);
    dir.write("B.47S", b);

    TmuxSession s;
    ASSERT_TRUE(tmux_start_shell(&s, command(dir), 80, 25, {"LC_ALL=C.UTF-8"}, dir.path().c_str()));
    ASSERT_TRUE(tmux_wait_for(s, "F10-Exit")) << tmux_capture(s);

    // Modify File Comment: type over the start of A's comment.
    utilities_item(s, 0);
    ASSERT_TRUE(tmux_wait_for(s, "F1-Modify Comment")) << tmux_capture(s);
    ASSERT_TRUE(tmux_wait_for(s, "A        LIST    Fixture file")) << tmux_capture(s);
    tmux_keys(s, {"F1"});
    ASSERT_TRUE(tmux_wait_for(s, "Please enter the new comment in the space below.")) << tmux_capture(s);
    tmux_text(s, "Sampled");
    tmux_keys(s, {"Enter"});
    ASSERT_TRUE(tmux_wait_for(s, "A        LIST    Sampled file")) << tmux_capture(s);
    EXPECT_EQ(fx_comment(dir.read("A.47L")), "Sampled file" + std::string(30, ' '));
    tmux_keys(s, {"Escape"});
    ASSERT_TRUE(tmux_wait_gone(s, "F1-Modify Comment")) << tmux_capture(s);

    // Group Data Files: both files into BOTH.47G.
    utilities_item(s, 1);
    ASSERT_TRUE(tmux_wait_for(s, "F1-Group")) << tmux_capture(s);
    tmux_keys(s, {"F3", "F1"});
    ASSERT_TRUE(tmux_wait_for(s, "Please enter the filename in the")) << tmux_capture(s);
    tmux_text(s, "both");
    tmux_keys(s, {"Enter"});
    ASSERT_TRUE(tmux_wait_for(s, "BOTH     GROUP   Done")) << tmux_capture(s);
    EXPECT_NE(tmux_capture(s).find("B        STRNG   Done"), std::string::npos) << tmux_capture(s);
    tmux_keys(s, {"Escape", "Escape"});
    ASSERT_TRUE(tmux_wait_gone(s, "F1-Group")) << tmux_capture(s);
    Bytes section = fx_section(a);
    Bytes sb = fx_section(b);
    section.insert(section.end(), sb.begin(), sb.end());
    Bytes group = dir.read("BOTH.47G");
    ASSERT_FALSE(group.empty());
    EXPECT_EQ(fx_section(group), section);
    EXPECT_EQ(fx_comment(group).rfind("Grouped file dated ", 0), 0u) << fx_comment(group);

    // Ungroup Data Files: both variables exist already; overwrite them.
    utilities_item(s, 2);
    ASSERT_TRUE(tmux_wait_for(s, "F1-UnGroup")) << tmux_capture(s);
    tmux_keys(s, {"F1"});
    ASSERT_TRUE(tmux_wait_for(s, "File  A.47L  already exists.")) << tmux_capture(s);
    tmux_keys(s, {"o"});
    ASSERT_TRUE(tmux_wait_for(s, "File  B.47S  already exists.")) << tmux_capture(s);
    tmux_keys(s, {"Enter"});   // OVERWRITE, remembered
    ASSERT_TRUE(tmux_wait_for(s, "B        STRNG   Done")) << tmux_capture(s);
    tmux_keys(s, {"Escape", "Escape"});
    ASSERT_TRUE(tmux_wait_gone(s, "F1-UnGroup")) << tmux_capture(s);
    Bytes a_again = dir.read("A.47L");
    EXPECT_EQ(fx_section(a_again), fx_section(a));
    EXPECT_EQ(fx_comment(a_again).rfind("List file dated ", 0), 0u) << fx_comment(a_again);
    EXPECT_EQ(fx_section(dir.read("B.47S")), fx_section(b));

    tmux_keys(s, {"F10", "Enter"});
    int status = -1;
    ASSERT_TRUE(tmux_wait_exit(s, &status)) << tmux_capture(s);
    EXPECT_EQ(status, 0);
}

}   // namespace
