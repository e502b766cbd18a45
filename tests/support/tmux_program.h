// tmux_program.h: the real zevo47 in a tmux pane, working on a fixture data
// directory.
//
// The program runs with the data directory as its current directory, a
// settings file of its own there and no serial line behind COM1 to COM4.
// Each step waits for what the screen shows and, when it does not come,
// fails with the pane's text, so a test can ASSERT_TRUE on it:
//
//   class InTmux : public TmuxProgramTest {};
//   TEST_F(InTmux, Export) {
//       FxDir dir;
//       TmuxSession s;
//       ASSERT_TRUE(tmux_program_start(&s, dir));
//       ASSERT_TRUE(tmux_program_utilities(s, 4, "Export to ASCII Data File"));
//       ASSERT_TRUE(tmux_program_answer(s, "Please enter the filename in the", "out.txt"));
//       ASSERT_TRUE(tmux_program_exit(s));
//   }
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "support/tmux_driver.h"
#include "support/varfile_fixture.h"

// Fails the test where tmux is not installed (see missing_tool.h).
class TmuxProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
};

// The program's command line with its settings file in dir and every serial
// port on a name in dir that is no device, so no run touches the machine's
// own settings or serial lines.
std::string tmux_program_command(const std::string& dir);
// Starts the program on dir in an 80 x 25 UTF-8 pane and waits for the main
// key bar.
::testing::AssertionResult tmux_program_start(TmuxSession* s, const FxDir& dir);
// Opens the Utilities item at index (the menu keeps its bar, so from Home,
// Down pressed index times) and waits for text of its screen.
::testing::AssertionResult tmux_program_utilities(const TmuxSession& s, int index, const std::string& text);
// Waits for a prompt, types the answer and presses Enter.
::testing::AssertionResult tmux_program_answer(const TmuxSession& s, const std::string& prompt,
                                               const std::string& answer);
// Leaves through F10 and Enter; the program must end with status 0.
::testing::AssertionResult tmux_program_exit(const TmuxSession& s);
