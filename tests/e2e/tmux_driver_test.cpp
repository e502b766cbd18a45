// The tmux driver runs its pane under /bin/sh whatever the user's shell is:
// an unset SHELL sends tmux to the login shell, which may be nologin, and a
// SHELL that refuses to run commands must not stop a test either.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/missing_tool.h"
#include "support/tmux_driver.h"

namespace {

// Sets SHELL (or unsets it) for the test and puts the old value back.
class ShellVariable {
public:
    explicit ShellVariable(const char* value) {
        if (const char* old = std::getenv("SHELL")) old_ = old;
        if (value) setenv("SHELL", value, 1);
        else unsetenv("SHELL");
    }
    ~ShellVariable() {
        if (old_) setenv("SHELL", old_->c_str(), 1);
        else unsetenv("SHELL");
    }

private:
    std::optional<std::string> old_;
};

TEST(TmuxDriver, RunsThePaneUnderItsOwnShellWhateverShellSays) {
    REQUIRE_TOOL(tmux_available(), "tmux");
    // nullptr: SHELL unset. /bin/false and nologin take "-c COMMAND" and end
    // at once without running it.
    for (const char* shell : {static_cast<const char*>(nullptr), "/bin/false", "/usr/sbin/nologin"}) {
        SCOPED_TRACE(shell ? shell : "(unset)");
        ShellVariable variable(shell);
        TmuxSession s;
        ASSERT_TRUE(tmux_start_shell(&s, "echo \"ran under $SHELL\"; (exit 7)"));
        int status = -1;
        ASSERT_TRUE(tmux_wait_exit(s, &status)) << tmux_capture(s);
        EXPECT_EQ(status, 7);
        EXPECT_NE(tmux_capture(s).find("ran under /bin/sh"), std::string::npos) << tmux_capture(s);
    }
}

} // namespace
