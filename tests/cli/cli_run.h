// cli_run.h: the real zevo47 program run as a command, for the command
// line's tests: its arguments, its directory, its standard output and
// error and its exit status.
//
// The child gets a settings place of its own (XDG_CONFIG_HOME inside the
// test's directory), so no user's settings are read, and a standard input
// that is empty (or a file of the test's). cli_start runs it in the background (for a test that
// interrupts it); cli_finish collects it.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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
// before_exec, when given, runs in the test with the child's PID before the
// child starts the program (the child waits for it).
// out_fd, when given, is its standard output (a pseudo-terminal's slave) instead of a pipe.
// stdin_path, when given, is the file its standard input reads.
inline CliChild cli_start(const std::vector<std::string>& args, const std::string& cwd, const std::string& config = "",
                          int err_fd = -1, const std::function<void(pid_t)>& before_exec = nullptr, int out_fd = -1,
                          const std::string& stdin_path = "") {
    CliChild c;
    int out[2], err[2], go[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0) return c;
    c.pid = fork();
    if (c.pid == 0) {
        char byte;
        if (before_exec && read(go[0], &byte, 1) != 1) _exit(125);
        dup2(out_fd >= 0 ? out_fd : out[1], 1);
        dup2(err_fd >= 0 ? err_fd : err[1], 2);
        int in = open(stdin_path.empty() ? "/dev/null" : stdin_path.c_str(), O_RDONLY);
        dup2(in, 0);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        setenv("XDG_CONFIG_HOME", (config.empty() ? cwd : config).c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        std::vector<char*> argv{const_cast<char*>(CLI_PROGRAM.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (before_exec) before_exec(c.pid);
    if (write(go[1], "g", 1) != 1) kill(c.pid, SIGKILL);
    close(go[0]);
    close(go[1]);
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

inline CliRun cli_run(const std::vector<std::string>& args, const std::string& cwd, const std::string& config = "",
                      const std::string& stdin_path = "") {
    CliChild c = cli_start(args, cwd, config, -1, nullptr, -1, stdin_path);
    return cli_finish(&c);
}

// Appends what the terminal shows within timeout_ms to *seen; false when nothing came.
inline bool cli_read_tty(int tty, std::string* seen, int timeout_ms) {
    pollfd p{tty, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[4096];
    ssize_t n = read(tty, buf, sizeof buf);
    if (n <= 0) return false;
    seen->append(buf, static_cast<size_t>(n));
    return true;
}

// Starts zevo47 with its standard error on a pseudo-terminal (the progress
// line shows there; its master goes to *tty) and waits up to 10 s until the
// terminal shows text (a receive: "Waiting for the calculator"). *seen, when
// given, gets what it showed; before_exec as for cli_start.
inline CliChild cli_start_on_tty(const std::vector<std::string>& args, const std::string& cwd, const std::string& text,
                                 int* tty, std::string* seen = nullptr,
                                 const std::function<void(pid_t)>& before_exec = nullptr) {
    int slave = -1;
    *tty = -1;
    if (openpty(tty, &slave, nullptr, nullptr, nullptr) != 0) return CliChild{};
    CliChild c = cli_start(args, cwd, "", slave, before_exec);
    close(slave);
    std::string shown;
    while (shown.find(text) == std::string::npos && cli_read_tty(*tty, &shown, 10000)) {
    }
    if (seen) *seen = shown;
    return c;
}

// Collects a child started so (killing it after timeout_ms); its run's err
// is what the terminal showed after the start.
inline CliRun cli_finish_on_tty(CliChild* c, int tty, int timeout_ms = 60000) {
    CliRun r = cli_finish(c, timeout_ms);
    std::string seen;
    while (cli_read_tty(tty, &seen, 200)) {
    }
    close(tty);
    r.err = seen;
    return r;
}

// Runs a bash script in directory cwd, with $Z the program and XDG_CONFIG_HOME
// the directory itself, standard input empty; its standard output and error
// and the script's exit status.
inline CliRun cli_shell(const std::string& script, const std::string& cwd) {
    auto slurp = [](const std::string& path) {
        std::string text;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[4096];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
            std::fclose(f);
        }
        return text;
    };
    if (FILE* f = std::fopen((cwd + "/.script").c_str(), "w")) {
        std::fputs(script.c_str(), f);
        std::fclose(f);
    }
    std::string command = "cd '" + cwd + "' && XDG_CONFIG_HOME=. LC_ALL=C.UTF-8 Z='" + CLI_PROGRAM +
                          "' bash .script >.out 2>.err </dev/null";
    CliRun r;
    int st = std::system(command.c_str());
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = slurp(cwd + "/.out");
    r.err = slurp(cwd + "/.err");
    return r;
}
