// tmux_driver.h: the real zevo47 binary in a tmux pane.
//
// Principles of operation: each session runs on a tmux server of its own
// (a private socket under the driver's name), so tests never meet the
// user's tmux or each other. The pane's program is /bin/sh, whatever SHELL
// or the user's login shell is (unset, nologin...). The pane is exactly cols x rows (80 x 25 by
// default) and stays after its program ends (remain-on-exit), so its exit
// status and last screen can still be read. Keys are sent one at a time
// with a short real-time gap, as a person types: the program empties its
// keyboard before some reads, and a burst would lose keys there. Waiting is
// polling capture-pane with a bounded real-time limit; nothing sleeps longer
// than it must.
//
//   TmuxSession s;
//   ASSERT_TRUE(tmux_start(&s, {ZEVO_BINARY_DIR "/zevo47", "--settings=/tmp/x"}));
//   ASSERT_TRUE(tmux_wait_for(s, "F10-Exit"));
//   tmux_keys(s, {"F5"});
//   ASSERT_TRUE(tmux_wait_for(s, "Utilities"));
//   tmux_keys(s, {"Escape", "F10", "Enter"});
//   int status;
//   ASSERT_TRUE(tmux_wait_exit(s, &status));
//   tmux_stop(&s);   // also done by the destructor
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

struct TmuxSession {
    std::string socket;   // the private server's socket name (-L)
    std::string target;   // session:window.pane
    bool running = false;
    ~TmuxSession();
};

// Whether the tmux program is there (tests skip without it).
bool tmux_available();

// Starts argv (quoted for the shell) in a new detached session of cols x
// rows with TERM=term inside; env entries "NAME=value" are set for the
// program, and cwd (when given) is its directory. Gives false when tmux
// would not start it.
bool tmux_start(TmuxSession* s, const std::vector<std::string>& argv, int cols = 80, int rows = 25,
                const std::vector<std::string>& env = {}, const char* cwd = nullptr,
                const char* term = "tmux-256color");
// The same for a shell command line as it is.
bool tmux_start_shell(TmuxSession* s, const std::string& command, int cols = 80, int rows = 25,
                      const std::vector<std::string>& env = {}, const char* cwd = nullptr,
                      const char* term = "tmux-256color");

// Sends tmux key names ("F1", "Escape", "Enter", "KPEnter", "Down", "x"),
// one at a time, gap_ms apart.
void tmux_keys(const TmuxSession& s, std::initializer_list<const char*> keys, int gap_ms = 60);
// Sends text literally, one character at a time.
void tmux_text(const TmuxSession& s, const std::string& text, int gap_ms = 60);
// Sends bytes as they are and all at once, as a terminal sends a key's
// escape sequence (tmux's own key names give one spelling of each key).
void tmux_bytes(const TmuxSession& s, const std::string& bytes, int gap_ms = 60);

// The pane as text rows (capture-pane -p), joined by '\n'.
std::string tmux_capture(const TmuxSession& s);
// One row of the capture (0 = top), without trailing blanks; "" past the end.
std::string tmux_row(const std::string& capture, int row);
// Polls until text appears in the pane (true) or timeout_ms pass (false).
// The limits are long: a wait ends as soon as its text shows, and a
// sanitizer build on a loaded machine may take seconds for one screen.
bool tmux_wait_for(const TmuxSession& s, const std::string& text, int timeout_ms = 20000);
// Polls until text is gone from the pane.
bool tmux_wait_gone(const TmuxSession& s, const std::string& text, int timeout_ms = 20000);
// Waits until the pane's program ended (the driver's shell then prints a
// line "[zevo47-test exit status N]" in the pane); gives its exit status.
bool tmux_wait_exit(const TmuxSession& s, int* status, int timeout_ms = 20000);
// A tmux format of the pane (display-message -p), e.g. "#{alternate_on}".
std::string tmux_format(const TmuxSession& s, const char* format);

// Resizes the pane to cols x rows (the program gets SIGWINCH).
bool tmux_resize(const TmuxSession& s, int cols, int rows);

// Ends the session and its server.
void tmux_stop(TmuxSession* s);
