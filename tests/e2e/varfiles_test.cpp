// varfiles_test.cpp: the real zevo47 binary in a tmux pane: a comment
// changed, two files grouped and the group split again, through the
// Utilities menu.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/tmux_program.h"

namespace {

class VarfilesInTmux : public TmuxProgramTest {};

TEST_F(VarfilesInTmux, CommentGroupAndUngroup) {
    FxDir dir;
    Bytes a = fx_single(4, "A", fx_data(4, 20));
    Bytes b = fx_single(12, "B", fx_data(12, 7, 40));
    dir.write("A.47L", a);
    dir.write("B.47S", b);

    TmuxSession s;
    ASSERT_TRUE(tmux_program_start(&s, dir));

    // Modify File Comment: type over the start of A's comment.
    ASSERT_TRUE(tmux_program_utilities(s, 0, "F1-Modify Comment"));
    ASSERT_TRUE(tmux_wait_for(s, "A        LIST    Fixture file")) << tmux_capture(s);
    tmux_keys(s, {"F1"});
    ASSERT_TRUE(tmux_program_answer(s, "Please enter the new comment in the space below.", "Sampled"));
    ASSERT_TRUE(tmux_wait_for(s, "A        LIST    Sampled file")) << tmux_capture(s);
    EXPECT_EQ(fx_comment(dir.read("A.47L")), "Sampled file" + std::string(30, ' '));
    tmux_keys(s, {"Escape"});
    ASSERT_TRUE(tmux_wait_gone(s, "F1-Modify Comment")) << tmux_capture(s);

    // Group Data Files: both files into BOTH.47G.
    ASSERT_TRUE(tmux_program_utilities(s, 1, "F1-Group"));
    tmux_keys(s, {"F3", "F1"});
    ASSERT_TRUE(tmux_program_answer(s, "Please enter the filename in the", "both"));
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
    ASSERT_TRUE(tmux_program_utilities(s, 2, "F1-UnGroup"));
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

    EXPECT_TRUE(tmux_program_exit(s));
}

// The data directory is the path the program shows, as a person moves or
// remakes the folder under the running program: moved away, Receive and
// Group name the path and the reason and put nothing in the moved folder;
// made again under the path with a file in it, Export lists that file.
TEST_F(VarfilesInTmux, TheDataDirectoryMovedOrMadeAgainUnderTheRunningProgram) {
    FxDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    dir.write("data/A.47L", fx_single(4, "A", fx_data(4, 20)));
    TmuxSession s;
    const std::string run = tmux_program_command(dir.path());
    ASSERT_TRUE(tmux_start_shell(&s, run, 80, 25, {"LC_ALL=C.UTF-8"}, data.c_str()));
    ASSERT_TRUE(tmux_wait_for(s, "F10-Exit")) << tmux_capture(s);

    ASSERT_EQ(std::rename(data.c_str(), (data + ".gone").c_str()), 0);
    tmux_keys(s, {"F2", "Enter"});   // Receive to a group file
    ASSERT_TRUE(tmux_wait_for(s, "The data directory cannot be opened:")) << tmux_capture(s);
    EXPECT_NE(tmux_capture(s).find("No such file or directory"), std::string::npos) << tmux_capture(s);
    tmux_keys(s, {"Enter"});
    ASSERT_TRUE(tmux_wait_gone(s, "The data directory cannot be opened:")) << tmux_capture(s);
    ASSERT_TRUE(tmux_program_utilities(s, 1, "The data directory cannot be opened:"));   // Group
    tmux_keys(s, {"Enter"});
    ASSERT_TRUE(tmux_wait_gone(s, "The data directory cannot be opened:")) << tmux_capture(s);
    EXPECT_EQ(dir.names("data.gone"), std::vector<std::string>{"A.47L"});

    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    dir.write("data/B.47S", fx_single(12, "B", fx_data(12, 7, 40)));
    ASSERT_TRUE(tmux_program_utilities(s, 4, "B        STRNG"));   // Export lists the folder there now
    EXPECT_EQ(tmux_capture(s).find("A        LIST"), std::string::npos) << tmux_capture(s);
    tmux_keys(s, {"Escape"});
    ASSERT_TRUE(tmux_wait_gone(s, "B        STRNG")) << tmux_capture(s);
    EXPECT_TRUE(tmux_program_exit(s));
}

}   // namespace
