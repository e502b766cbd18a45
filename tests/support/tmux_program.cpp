// tmux_program.cpp: starting, driving and leaving the real program on a
// fixture data directory (see tmux_program.h).
#include "support/tmux_program.h"

#include "support/missing_tool.h"

// Drives the program through its screens with the tmux driver, each step checking what the pane
// shows before the next one relies on it. A test starts the program on a fixture directory, opens
// a Utilities item, answers its prompts and leaves. Failures come back as assertion results that
// the test must check.
void TmuxProgramTest::SetUp() { REQUIRE_TOOL(tmux_available(), "tmux"); }

std::string tmux_program_command(const std::string& dir) {
    std::string run = std::string(ZEVO_BINARY_DIR) + "/zevo47 --settings=" + dir + "/settings.bin";
    // The result is used as a shell line without quoting, so dir must hold no blanks or shell
    // characters; the directories FxDir makes meet this.
    for (int port = 1; port <= 4; ++port) run += " --com" + std::to_string(port) + "=" + dir + "/no-tty";
    return run;
}

// Waits for text in the pane; fails with the pane's text when it does not come.
static ::testing::AssertionResult tmux_program_shows(const TmuxSession& s, const std::string& text) {
    if (tmux_wait_for(s, text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" did not appear in\n" << tmux_capture(s);
}

::testing::AssertionResult tmux_program_start(TmuxSession* s, const FxDir& dir) {
    const std::string run = tmux_program_command(dir.path());
    if (!tmux_start_shell(s, run, 80, 25, {"LC_ALL=C.UTF-8"}, dir.path().c_str()))
        return ::testing::AssertionFailure() << "tmux would not start " << run;
    return tmux_program_shows(*s, "F10-Exit");
}

::testing::AssertionResult tmux_program_utilities(const TmuxSession& s, int index, const std::string& text) {
    tmux_keys(s, {"F5"});
    ::testing::AssertionResult open = tmux_program_shows(s, "Modify File Comment");
    // Stops here if the menu did not open, so that the keys below do not land on some other
    // screen.
    if (!open) return open;
    tmux_keys(s, {"Home"});
    for (int i = 0; i < index; ++i) tmux_keys(s, {"Down"});
    tmux_keys(s, {"Enter"});
    return tmux_program_shows(s, text);
}

::testing::AssertionResult tmux_program_answer(const TmuxSession& s, const std::string& prompt,
                                               const std::string& answer) {
    ::testing::AssertionResult asked = tmux_program_shows(s, prompt);
    if (!asked) return asked;
    // Typed only after the prompt has shown, since the program may empty its keyboard before it
    // reads.
    tmux_text(s, answer);
    tmux_keys(s, {"Enter"});
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult tmux_program_exit(const TmuxSession& s) {
    tmux_keys(s, {"F10", "Enter"});
    int status = -1;
    if (!tmux_wait_exit(s, &status))
        return ::testing::AssertionFailure() << "the program did not end:\n" << tmux_capture(s);
    // The status is that of the program itself, as the pane's shell printed it, so a crash on the
    // way out fails the test too.
    if (status != 0) return ::testing::AssertionFailure() << "exit status " << status;
    return ::testing::AssertionSuccess();
}
