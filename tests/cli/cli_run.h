// cli_run.h: the real zevo47 program run as a command, for the command
// line's tests: its arguments, its directory, its standard output and
// error and its exit status.
//
// The child gets a settings place of its own (XDG_CONFIG_HOME inside the
// test's directory), so no user's settings are read, and a standard input
// that is empty. cli_start runs it in the background (for a test that
// interrupts it); cli_finish collects it.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

inline const std::string CLI_PROGRAM = ZEVO_BINARY_DIR "/zevo47";

struct CliRun {
    int status = -1;   // the exit status, or 128 + signal
    std::string out, err;
};

struct CliChild {
    pid_t pid = -1;
    int out = -1, err = -1;
    CliRun run;
};

// Starts zevo47 with args in directory cwd (config: the directory for
// XDG_CONFIG_HOME; empty: cwd). err_fd, when given, is its standard error
// (a pseudo-terminal's slave, for the progress line) instead of a pipe.
inline CliChild cli_start(const std::vector<std::string>& args, const std::string& cwd, const std::string& config = "",
                          int err_fd = -1) {
    CliChild c;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return c;
    c.pid = fork();
    if (c.pid == 0) {
        dup2(out[1], 1);
        dup2(err_fd >= 0 ? err_fd : err[1], 2);
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        setenv("XDG_CONFIG_HOME", (config.empty() ? cwd : config).c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        std::vector<char*> argv{const_cast<char*>(CLI_PROGRAM.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    c.out = out[0];
    c.err = err[0];
    return c;
}

// Reads what the child has written so far without waiting; true at the end of both.
inline bool cli_drain(CliChild* c, int timeout_ms) {
    pollfd p[2] = {{c->out, POLLIN, 0}, {c->err, POLLIN, 0}};
    if (poll(p, 2, timeout_ms) <= 0) return false;
    char buf[4096];
    bool ended = true;
    for (int i = 0; i < 2; ++i) {
        int fd = i == 0 ? c->out : c->err;
        if (fd < 0) continue;
        if (p[i].revents == 0) {
            ended = false;
            continue;
        }
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            (i == 0 ? c->run.out : c->run.err).append(buf, static_cast<size_t>(n));
            ended = false;
        } else {
            close(fd);
            (i == 0 ? c->out : c->err) = -1;
        }
    }
    return ended && c->out < 0 && c->err < 0;
}

// Waits until seen() is true of what the child wrote (up to timeout_ms); true when it was.
inline bool cli_wait_output(CliChild* c, const std::function<bool(const CliRun&)>& seen, int timeout_ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!seen(c->run)) {
        if (std::chrono::steady_clock::now() > until || (c->out < 0 && c->err < 0)) return seen(c->run);
        cli_drain(c, 50);
    }
    return true;
}

// Collects the child (killing it after timeout_ms) and gives its run.
inline CliRun cli_finish(CliChild* c, int timeout_ms = 60000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (c->out >= 0 || c->err >= 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(c->pid, SIGKILL);
            until += std::chrono::hours(1);
        }
        cli_drain(c, 100);
    }
    int st = 0;
    waitpid(c->pid, &st, 0);
    c->run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return c->run;
}

inline CliRun cli_run(const std::vector<std::string>& args, const std::string& cwd, const std::string& config = "") {
    CliChild c = cli_start(args, cwd, config);
    return cli_finish(&c);
}

// A command whose standard error is a terminal (a pseudo-terminal the test
// reads), for what it shows only there: its progress lines.
struct CliTtyChild {
    CliChild child;
    int tty = -1;       // the terminal's other end
    std::string shown;  // what it showed so far
};

// Starts zevo47 with standard error on a new pseudo-terminal.
inline CliTtyChild cli_start_on_tty(const std::vector<std::string>& args, const std::string& cwd) {
    CliTtyChild c;
    int slave = -1;
    if (openpty(&c.tty, &slave, nullptr, nullptr, nullptr) != 0) return c;
    c.child = cli_start(args, cwd, "", slave);
    close(slave);
    return c;
}

// Reads the terminal until it has shown text (true) or timeout_ms passed with nothing new.
inline bool cli_tty_wait(CliTtyChild* c, const std::string& text, int timeout_ms = 10000) {
    char buf[4096];
    while (c->shown.find(text) == std::string::npos) {
        pollfd p{c->tty, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return false;
        ssize_t n = read(c->tty, buf, sizeof buf);
        if (n <= 0) return false;
        c->shown.append(buf, static_cast<size_t>(n));
    }
    return true;
}

// Collects it; the run's err is all the terminal showed.
inline CliRun cli_finish_on_tty(CliTtyChild* c) {
    CliRun r = cli_finish(&c->child);
    cli_tty_wait(c, std::string(1, '\0'), 200);   // what is left to read
    close(c->tty);
    r.err = c->shown;
    return r;
}
