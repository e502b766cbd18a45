// tmux_driver.cpp: running tmux commands for the e2e tests (see tmux_driver.h).
#include "tmux_driver.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/wait_for.h"

static std::atomic<int> g_session_number{0};
static const char TMUX_EXIT_MARK[] = "[zevo47-test exit status ";
static const char TMUX_SHELL[] = "/bin/sh";

// Quotes one word for the shell.
static std::string tmux_quote(const std::string& word) {
    // Inside single quotes the shell takes everything literally except the quote itself, which has
    // to close the string, add an escaped quote and open it again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : word) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// Runs a tmux command on the session's server; gives its standard output
// and whether it succeeded.
static bool tmux_run(const std::string& socket, const std::vector<std::string>& args, std::string* out = nullptr) {
    // -L picks the session's private server, and -f /dev/null keeps the user's tmux configuration
    // from changing options or key handling.
    std::string cmd = "tmux -L " + tmux_quote(socket) + " -f /dev/null";
    for (const std::string& a : args) cmd += " " + tmux_quote(a);
    cmd += " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    int status = pclose(p);
    // The output is handed over even when the command failed; only the return value tells the two
    // cases apart.
    if (out) *out = text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool tmux_available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

TmuxSession::~TmuxSession() { tmux_stop(this); }

bool tmux_start_shell(TmuxSession* s, const std::string& command, int cols, int rows,
                      const std::vector<std::string>& env, const char* cwd, const char* term) {
    tmux_stop(s);
    s->socket = "zevo47-test-" + std::to_string(getpid()) + "-" + std::to_string(g_session_number++);
    s->target = "t:0.0";
    std::string line = "export TERM=" + tmux_quote(term) + ";";
    for (const std::string& e : env) line += " export " + tmux_quote(e) + ";";
    // The status is printed by the shell: tmux's own pane_dead_status is not
    // always filled in for a program that ends at once.
    line += " " + command + "; echo \"" + TMUX_EXIT_MARK + "$?]\"";
    // The pane runs /bin/sh, named here: tmux would otherwise start the
    // command with $SHELL or the user's login shell, which may be unset,
    // nologin or anything else. The server's default-shell says it for any
    // window too, and the command is given as words, which tmux runs as they
    // are, without a shell of its own in between.
    std::vector<std::string> args = {"start-server", ";", "set-option", "-g", "default-shell", TMUX_SHELL, ";",
                                     "new-session", "-d", "-s", "t", "-x", std::to_string(cols), "-y",
                                     std::to_string(rows)};
    if (cwd) {
        args.push_back("-c");
        args.push_back(cwd);
    }
    // The pane must exist before its program may end, so it starts held.
    args.insert(args.end(), {TMUX_SHELL, "-c", "read -r _; " + line});
    if (!tmux_run(s->socket, args)) return false;
    s->running = true;
    tmux_run(s->socket, {"set-option", "-t", "t", "remain-on-exit", "on"});
    tmux_run(s->socket, {"set-option", "-t", "t", "status", "off"});
    tmux_run(s->socket, {"resize-window", "-t", "t", "-x", std::to_string(cols), "-y", std::to_string(rows)});
    tmux_run(s->socket, {"send-keys", "-t", s->target, "Enter"});
    return true;
}

bool tmux_start(TmuxSession* s, const std::vector<std::string>& argv, int cols, int rows,
                const std::vector<std::string>& env, const char* cwd, const char* term) {
    std::string command;
    // Even an empty argument becomes '' here, so command is empty only before the first word and
    // no separating blank is lost.
    for (const std::string& a : argv) command += (command.empty() ? "" : " ") + tmux_quote(a);
    return tmux_start_shell(s, command, cols, rows, env, cwd, term);
}

// The gap after a key: the program empties its keyboard before some reads,
// and keys that come faster than a person types would be lost there.
static void tmux_pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void tmux_keys(const TmuxSession& s, std::initializer_list<const char*> keys, int gap_ms) {
    for (const char* k : keys) {
        tmux_run(s.socket, {"send-keys", "-t", s.target, k});
        tmux_pause(gap_ms);
    }
}

void tmux_text(const TmuxSession& s, const std::string& text, int gap_ms) {
    for (char c : text) {
        // With -l tmux types the character itself instead of looking it up as a key name.
        tmux_run(s.socket, {"send-keys", "-t", s.target, "-l", std::string(1, c)});
        tmux_pause(gap_ms);
    }
}

void tmux_bytes(const TmuxSession& s, const std::string& bytes, int gap_ms) {
    std::vector<std::string> args = {"send-keys", "-t", s.target, "-H"};
    for (unsigned char b : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        args.push_back(hex);
    }
    tmux_run(s.socket, args);
    tmux_pause(gap_ms);
}

std::string tmux_capture(const TmuxSession& s) {
    std::string out;
    tmux_run(s.socket, {"capture-pane", "-p", "-t", s.target}, &out);
    return out;
}

std::string tmux_row(const std::string& capture, int row) {
    size_t start = 0;
    for (int r = 0; r < row; ++r) {
        start = capture.find('\n', start);
        if (start == std::string::npos) return "";
        ++start;
    }
    size_t end = capture.find('\n', start);
    std::string line = capture.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

bool tmux_wait_for(const TmuxSession& s, const std::string& text, int timeout_ms) {
    // Captured rows are joined by newlines, so a text that runs over two rows is not found; wait
    // for a part that fits on one.
    return wait_for(timeout_ms, [&] { return tmux_capture(s).find(text) != std::string::npos; });
}

bool tmux_wait_gone(const TmuxSession& s, const std::string& text, int timeout_ms) {
    return wait_for(timeout_ms, [&] { return tmux_capture(s).find(text) == std::string::npos; });
}

std::string tmux_format(const TmuxSession& s, const char* format) {
    std::string out;
    tmux_run(s.socket, {"display-message", "-p", "-t", s.target, format}, &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

bool tmux_wait_exit(const TmuxSession& s, int* status, int timeout_ms) {
    std::string pane;
    bool ended = wait_for(timeout_ms, [&] {
        pane = tmux_capture(s);
        return pane.find(TMUX_EXIT_MARK) != std::string::npos;
    });
    // Reads the same capture in which the mark was found. sizeof counts the terminating zero,
    // hence the - 1; atoi then stops at the bracket, so "status 3]" gives 3.
    if (ended && status) *status = std::atoi(pane.c_str() + pane.find(TMUX_EXIT_MARK) + sizeof TMUX_EXIT_MARK - 1);
    return ended;
}

bool tmux_resize(const TmuxSession& s, int cols, int rows) {
    return tmux_run(s.socket, {"resize-window", "-t", "t", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

void tmux_stop(TmuxSession* s) {
    if (!s->running) return;
    tmux_run(s->socket, {"kill-server"});
    s->running = false;
}
