// The real zevo47 binary: command line, exit status and what it prints,
// and (in a tmux pane) the main menu, Utilities, System Setup and Exit.
#include <gtest/gtest.h>

#include "support/missing_tool.h"
#include "support/tmux_driver.h"
#include "support/wait_for.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string g_binary = ZEVO_BINARY_DIR "/zevo47";

struct Outcome {
    int status = -1;   // exit status, or -1 when it did not exit normally
    std::string out, err;
};

// Reads fd to its end.
std::string drain(int fd) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    close(fd);
    return text;
}

// Runs the binary with args, standard input from /dev/null (not a terminal);
// standard output into out_file when one is named, in the directory dir_fd
// when one is given.
Outcome run_plain(const std::vector<std::string>& args, const char* out_file = nullptr, int dir_fd = -1) {
    Outcome o;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return o;
    pid_t pid = fork();
    if (pid == 0) {
        if (dir_fd >= 0 && fchdir(dir_fd) != 0) _exit(126);
        int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, 0);
        dup2(out_file ? open(out_file, O_WRONLY) : out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(g_binary.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(g_binary.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    o.err = drain(err[0]);
    o.out = drain(out[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    if (WIFEXITED(st)) o.status = WEXITSTATUS(st);
    return o;
}

// The text as one shell word.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Each test has a scratch directory of its own (root, resolved); the program
// keeps its settings there and finds no serial device behind any port, so
// no run touches the machine's own settings or serial lines.
class Binary : public ::testing::Test {
protected:
    std::string root, settings;

    void SetUp() override {
        ASSERT_EQ(access(g_binary.c_str(), X_OK), 0) << "build the zevo47 target first: " << g_binary;
        char tmpl[] = "/tmp/zevo47-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        char real[PATH_MAX];
        ASSERT_NE(realpath(tmpl, real), nullptr);
        root = real;
        settings = root + "/settings";
    }
    void TearDown() override {
        if (!root.empty()) (void)!std::system(("rm -rf " + quote(root)).c_str());
    }
    // The options that keep a run inside root.
    std::vector<std::string> isolated() const {
        std::vector<std::string> args = {"--settings=" + settings};
        for (int port = 1; port <= 4; ++port) args.push_back("--com" + std::to_string(port) + "=" + root + "/no-tty");
        return args;
    }
    // The device block that the isolating options leave before the record.
    std::string devices_block() const {
        std::string lines;
        for (int port = 1; port <= 4; ++port) lines += "COM" + std::to_string(port) + "=" + root + "/no-tty\n";
        char trailer[32];
        std::snprintf(trailer, sizeof trailer, "ZEVO47-DEVICES %05zu\n", lines.size());
        return lines + trailer;
    }
    // Runs the binary with args and then the isolating options.
    Outcome run(std::vector<std::string> args) const {
        for (const std::string& a : isolated()) args.push_back(a);
        return run_plain(args);
    }
};

TEST_F(Binary, VersionAndHelp) {
    Outcome v = run({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.substr(0, 12), "ZEVO-47 1.1\n");
    EXPECT_EQ(v.out.size(), 12u + 51u) << v.out;

    Outcome h = run({"c2", "--help"});
    EXPECT_EQ(h.status, 0);
    for (const char* word : {"--com1=DEVICE", "--lpt1=TARGET", "--settings=FILE", "--demo", "--version", "c1 ... c4"}) {
        EXPECT_NE(h.out.find(word), std::string::npos) << word;
    }
}

TEST_F(Binary, ShortHelpAndVersionGoToStandardOutputAndAWriteErrorFails) {
    struct Case {
        std::vector<std::string> args;
        const char* starts;
    };
    const Case cases[] = {{{"-V"}, "ZEVO-47 1.1\n"}, {{"c2", "--version"}, "ZEVO-47 1.1\n"},
                          {{"-h"}, "Usage: zevo47"}, {{"--help", "lj"}, "Usage: zevo47"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        Outcome o = run(c.args);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out.rfind(c.starts, 0), 0u) << o.out;
        EXPECT_EQ(o.err, "");
        Outcome full = run_plain(c.args, "/dev/full");
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, "zevo47: cannot write to standard output: No space left on device\n");
    }
}

TEST_F(Binary, SettingsFileThatIsNoSettingsFileIsRefusedAndKept) {
    const std::string text(300, 'H');
    FILE* f = std::fopen(settings.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    Outcome o = run({"c2"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "zevo47: " + settings + " is not a settings file (it is not empty and does not end in a "
                     "settings record): name a settings file, an empty file or a new one\n");
    struct stat st {};
    ASSERT_EQ(stat(settings.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 300) << "no record is appended";
}

TEST_F(Binary, StartDirectoryThatCannotBeNamedEndsBeforeAnythingElse) {
    // A directory deeper than the system's path limit, made and entered step by step.
    int dir = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    const std::string part(200, 'd');
    for (int depth = 0; depth < 30; ++depth) {
        ASSERT_EQ(mkdirat(dir, part.c_str(), 0700), 0);
        int next = openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY);
        close(dir);
        ASSERT_GE(next, 0);
        dir = next;
    }
    Outcome o = run_plain({"--settings=" + settings, "--com1=" + root + "/no-tty"}, nullptr, dir);
    // Also with --demo: nothing of the demonstration is made either.
    const std::string tmp = root + "/tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    setenv("TMPDIR", tmp.c_str(), 1);
    Outcome demo = run_plain({"--demo", "--settings=" + settings}, nullptr, dir);
    unsetenv("TMPDIR");
    close(dir);
    for (const Outcome* r : {&o, &demo}) {
        EXPECT_EQ(r->status, 1);
        EXPECT_EQ(r->out, "");
        EXPECT_EQ(r->err, "zevo47: the current directory cannot be named: File name too long\n");
    }
    EXPECT_NE(access(settings.c_str(), F_OK), 0) << "no settings were written";
    EXPECT_EQ(rmdir(tmp.c_str()), 0) << "no demonstration directory was made";
}

TEST_F(Binary, CommandLineMistakeIsRefused) {
    Outcome o = run({"c1", "--com9=/dev/null"});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("--com9=/dev/null"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
}

TEST_F(Binary, NoTerminalGetsTheMessageAndStatus255) {
    Outcome o = run({"c3"});
    EXPECT_EQ(o.status, 255);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "zevo47: standard input is not a terminal: the program draws its screen and reads its keys "
                     "on a terminal\n");
    EXPECT_NE(access(settings.c_str(), F_OK), 0) << "nothing may be written before the terminal check";
}

}  // namespace

// ---------------------------------------------------------------------------
// The program in a tmux pane of its own tmux server.

namespace {

// A pane of the tmux driver, driven the way a person would: the program
// empties its keyboard before every key, as on the PC, so each key is sent
// only once the previous one has been answered on the screen.
struct Pane {
    TmuxSession session;

    bool start(const std::string& command, int cols = 80, int rows = 25) {
        return tmux_start_shell(&session, command, cols, rows, {"LC_ALL=C.UTF-8"});
    }
    std::string capture() { return tmux_capture(session); }
    bool wait_for(const std::string& text) { return tmux_wait_for(session, text); }
    // Sends one tmux key name and waits for what it shows.
    bool press(const char* key, const std::string& shows) {
        tmux_keys(session, {key}, 0);
        return wait_for(shows);
    }
    // Types text into a field that starts at screen column col, each
    // character once the cursor shows that the one before it was taken.
    bool type(const std::string& text, int col) {
        for (size_t i = 0; i < text.size(); ++i) {
            tmux_text(session, text.substr(i, 1), 0);
            const std::string want = std::to_string(col + static_cast<int>(i) + 1);
            if (!::wait_for(5000, [&] { return tmux_format(session, "#{cursor_x}") == want; })) return false;
        }
        return true;
    }
};

std::string slurp(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "";
    std::string bytes;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

// The words the terminal's modes end with when they are back to normal.
const char g_cooked[] = "icanon echo END";

class InTmux : public Binary {
protected:
    std::string start_dir, data_dir;
    Pane pane;

    void SetUp() override {
        Binary::SetUp();
        if (HasFatalFailure()) return;
        REQUIRE_TOOL(tmux_available(), "tmux");
        setenv("LC_ALL", "C.UTF-8", 1);   // the tmux server shows the calculator's frame glyphs
        start_dir = root + "/start";
        data_dir = root + "/Calc/Data";
        ASSERT_EQ(mkdir(start_dir.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((root + "/Calc").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(data_dir.c_str(), 0700), 0);
    }
    // The program (its pid in root/pid) with no serial device behind any
    // port; then its exit status and the terminal's modes. The status is
    // also what the command gives back to the driver.
    // env: "NAME=value ..." exported to the program.
    std::string command(const std::string& args, const std::string& env = "") {
        std::string run = (env.empty() ? "" : "export " + env + "; ") + "echo $$ > " + quote(root + "/pid") + "; exec " + quote(g_binary);
        for (const std::string& option : isolated()) run += " " + quote(option);
        run += " " + args;
        return "cd " + quote(start_dir) + " && sh -c " + quote(run) +
               "; st=$?; echo \"EXIT=$st\"; stty -a | tr ' ' '\\n' | grep -x -e echo -e -echo -e icanon -e -icanon | tr '\\n' ' '; echo END; (exit $st)";
    }
    pid_t program_pid() {
        std::string text = slurp(root + "/pid");
        return text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
    }
};

TEST_F(InTmux, WalkTheMenusChangeTheSettingsAndFindThemAgain) {
    ASSERT_TRUE(pane.start(command("")));
    ASSERT_TRUE(pane.wait_for("F10-Exit")) << pane.capture();

    ASSERT_TRUE(pane.press("F5", "System Setup")) << pane.capture();
    EXPECT_NE(pane.capture().find("Export to ASCII File"), std::string::npos);
    ASSERT_TRUE(pane.press("Right", " Yes")) << pane.capture();
    EXPECT_EQ(pane.capture().find("Modify File Comment"), std::string::npos) << "Utilities closes";
    ASSERT_TRUE(pane.press("Left", "Modify File Comment")) << pane.capture();

    ASSERT_TRUE(pane.press("s", "Your Settings:")) << pane.capture();
    EXPECT_NE(pane.capture().find(start_dir), std::string::npos) << pane.capture();
    ASSERT_TRUE(pane.press("l", "LASERJET")) << pane.capture();
    ASSERT_TRUE(pane.press("3", "COM PORT #3 is unavailable.")) << pane.capture();
    ASSERT_TRUE(pane.press("Enter", "COM1")) << pane.capture();
    ASSERT_TRUE(pane.wait_for("Use Serial Port COM3")) << pane.capture();
    ASSERT_TRUE(pane.press("p", "Please enter the pathname in the space below.")) << pane.capture();
    ASSERT_TRUE(pane.type(data_dir, 7)) << pane.capture();   // longer than the path it replaces
    ASSERT_TRUE(pane.press("Enter", "Use Serial Port COM4")) << pane.capture();
    EXPECT_NE(pane.capture().find("     " + data_dir), std::string::npos) << pane.capture();
    ASSERT_TRUE(pane.press("Escape", "F1-Send")) << pane.capture();
    ASSERT_TRUE(pane.press("F10", " No ")) << pane.capture();
    ASSERT_TRUE(pane.press("y", "END")) << pane.capture();
    std::string out = pane.capture();
    EXPECT_NE(out.find("ZEVO-47 1.1\nCopyright (c) 2026, the ZEVO-47 link program team.\nEXIT=0"), std::string::npos) << out;
    EXPECT_NE(out.find(g_cooked), std::string::npos) << "the terminal is back in its normal mode: " << out;

    // The record ends the file; the devices given on the command line lie before it.
    const std::string file = slurp(settings);
    ASSERT_EQ(file.size(), devices_block().size() + 77u);
    EXPECT_EQ(file.substr(0, file.size() - 77), devices_block());
    const std::string record = file.substr(file.size() - 77);
    EXPECT_EQ(record.substr(0, 8), std::string("KELPSET\0", 8));
    EXPECT_EQ(record[8], 1);
    EXPECT_EQ(record[9], 1);
    EXPECT_STREQ(record.c_str() + 10, data_dir.c_str());

    // The next start finds them again, and leaves the unchanged record alone.
    ASSERT_TRUE(pane.start(command("")));
    ASSERT_TRUE(pane.wait_for("F10-Exit")) << pane.capture();
    ASSERT_TRUE(pane.press("u", "System Setup")) << pane.capture();
    ASSERT_TRUE(pane.press("s", "LASERJET")) << pane.capture();
    EXPECT_NE(pane.capture().find(data_dir), std::string::npos) << pane.capture();
    ASSERT_TRUE(pane.press("x", "F1-Send")) << pane.capture();
    ASSERT_TRUE(pane.press("x", " No ")) << pane.capture();
    ASSERT_TRUE(pane.press("y", "END")) << pane.capture();
    EXPECT_NE(pane.capture().find("EXIT=0"), std::string::npos) << pane.capture();
    EXPECT_EQ(slurp(settings), file);
}

// The settings record as the program writes it: port, printer, then the
// path with zeros to the field's end.
std::string record_of(char port, char printer, const std::string& dir) {
    std::string record = std::string("KELPSET\0", 8) + port + printer + dir;
    record.resize(77, '\0');
    return record;
}

TEST_F(InTmux, ASavedDataDirectoryThatIsMissingIsSaidUsedNotAndKept) {
    // A folder on a stick that is not plugged in today; the printer word
    // changes a setting, so the record is written at exit.
    const std::string usb = root + "/usb", err = root + "/err";
    {
        FILE* f = std::fopen(settings.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string bytes = devices_block() + record_of(1, 1, usb);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ASSERT_TRUE(pane.start(command("ep 2>" + quote(err))));
    ASSERT_TRUE(pane.wait_for("F10-Exit")) << pane.capture();
    const std::string said = slurp(err);   // then the line of the COM1 that is no device
    EXPECT_EQ(said.substr(0, said.find('\n') + 1),
              "zevo47: data directory " + usb + ": No such file or directory; using " + start_dir + " for this run\n");
    ASSERT_TRUE(pane.press("F5", "System Setup")) << pane.capture();
    ASSERT_TRUE(pane.press("s", "Your Settings:")) << pane.capture();
    EXPECT_NE(pane.capture().find("     " + start_dir), std::string::npos) << pane.capture();
    ASSERT_TRUE(pane.press("Escape", "F1-Send")) << pane.capture();
    ASSERT_TRUE(pane.press("F10", " No ")) << pane.capture();
    ASSERT_TRUE(pane.press("y", "END")) << pane.capture();
    EXPECT_NE(pane.capture().find("EXIT=0"), std::string::npos) << pane.capture();
    EXPECT_EQ(slurp(settings), devices_block() + record_of(1, 0, usb));

    // Another folder set in System Setup is the one kept from then on.
    ASSERT_TRUE(pane.start(command("2>" + quote(err))));
    ASSERT_TRUE(pane.wait_for("F10-Exit")) << pane.capture();
    ASSERT_TRUE(pane.press("F5", "System Setup")) << pane.capture();
    ASSERT_TRUE(pane.press("s", "Your Settings:")) << pane.capture();
    ASSERT_TRUE(pane.press("p", "Please enter the pathname in the space below.")) << pane.capture();
    ASSERT_TRUE(pane.type(data_dir, 7)) << pane.capture();
    ASSERT_TRUE(pane.press("Enter", "Use Serial Port COM4")) << pane.capture();
    ASSERT_TRUE(pane.press("Escape", "F1-Send")) << pane.capture();
    ASSERT_TRUE(pane.press("F10", " No ")) << pane.capture();
    ASSERT_TRUE(pane.press("y", "END")) << pane.capture();
    EXPECT_NE(pane.capture().find("EXIT=0"), std::string::npos) << pane.capture();
    EXPECT_EQ(slurp(settings), devices_block() + record_of(1, 0, data_dir));
}

TEST_F(InTmux, SettingsThatCannotBeSavedAreSaidAndTheStatusIsOne) {
    // A settings file in a folder that does not exist; the printer word
    // changes a setting. Ended by Exit, and by SIGTERM (its own status).
    settings = root + "/none/settings";
    const std::string err = root + "/err";
    const std::string said = "zevo47: the settings were not saved: " + settings + ": No such file or directory\n";
    for (bool by_signal : {false, true}) {
        SCOPED_TRACE(by_signal ? "SIGTERM" : "Exit");
        ASSERT_TRUE(pane.start(command("lj 2>" + quote(err))));
        ASSERT_TRUE(pane.wait_for("F10-Exit")) << pane.capture();
        if (by_signal) {
            pid_t pid = program_pid();
            ASSERT_GT(pid, 0);
            ASSERT_EQ(kill(pid, SIGTERM), 0);
        } else {
            ASSERT_TRUE(pane.press("F10", " No ")) << pane.capture();
            tmux_keys(pane.session, {"y"});
        }
        ASSERT_TRUE(pane.wait_for("END")) << pane.capture();
        EXPECT_NE(pane.capture().find(by_signal ? "EXIT=143" : "EXIT=1\n"), std::string::npos) << pane.capture();
        const std::string text = slurp(err);   // after the line of the COM1 that is no device
        ASSERT_GE(text.size(), said.size()) << text;
        EXPECT_EQ(text.substr(text.size() - said.size()), said);
    }
}

TEST_F(InTmux, ArrowsWalkEveryPullDownRoundTheBar) {
    ASSERT_TRUE(pane.start(command("")));
    ASSERT_TRUE(pane.wait_for("F10-Exit")) << pane.capture();
    // Ctrl-C, Ctrl-Z and Ctrl-backslash neither stop nor suspend the program.
    // A program that ended or stopped would not answer F1.
    tmux_keys(pane.session, {"C-c", "C-z", "C-\\"});
    ASSERT_TRUE(pane.press("F1", "\u2554Send")) << pane.capture();
    EXPECT_EQ(pane.capture().find("EXIT="), std::string::npos) << pane.capture();
    const char* const round[] = {"\u2554Receive", "\u2554CopyDisplay", "\u2554Print", "\u2554Utilities", "\u2554Exit", "\u2554Send"};
    for (const char* title : round) ASSERT_TRUE(pane.press("Right", title)) << title << "\n" << pane.capture();
    ASSERT_TRUE(pane.press("Left", "\u2554Exit")) << pane.capture();
    ASSERT_TRUE(pane.press("Left", "\u2554Utilities")) << pane.capture();
    ASSERT_TRUE(pane.press("Escape", "F5-Util")) << pane.capture();
    ASSERT_TRUE(pane.press("x", "\u2554Exit")) << pane.capture();
    ASSERT_TRUE(pane.press("y", "END")) << pane.capture();
    EXPECT_NE(pane.capture().find("EXIT=0"), std::string::npos) << pane.capture();
}

TEST_F(InTmux, TerminationSignalRestoresTheTerminalAndKeepsTheSettings) {
    struct Case {
        int sig;
        const char* status;   // the shell's status of a program ended by sig
    };
    for (const Case& c : {Case{SIGTERM, "EXIT=143"}, Case{SIGHUP, "EXIT=129"}}) {
        unlink(settings.c_str());
        ASSERT_TRUE(pane.start(command("lj")));
        ASSERT_TRUE(pane.wait_for("F10-Exit")) << pane.capture();
        ASSERT_TRUE(pane.press("F5", "System Setup")) << pane.capture();
        pid_t pid = program_pid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, c.sig), 0);
        ASSERT_TRUE(pane.wait_for("END")) << pane.capture();
        const std::string out = pane.capture();
        EXPECT_NE(out.find(c.status), std::string::npos) << out;
        EXPECT_NE(out.find(g_cooked), std::string::npos) << out;
        const std::string file = slurp(settings);
        ASSERT_EQ(file.size(), devices_block().size() + 77u) << c.status;
        const std::string record = file.substr(file.size() - 77);
        EXPECT_EQ(record[9], 1);
        EXPECT_STREQ(record.c_str() + 10, start_dir.c_str());
    }
}

TEST_F(InTmux, TerminalThatCannotStartLeavesTheSettingsAlone) {
    std::string record = std::string("KELPSET\0", 8) + '\3' + '\1' + data_dir;
    record.resize(77, '\0');
    FILE* f = std::fopen(settings.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(record.data(), 1, record.size(), f);
    std::fclose(f);
    // ncurses keeps a little memory after a failed start; that is not this program's leak.
    ASSERT_TRUE(pane.start(command("", "TERM=no-such-terminal ASAN_OPTIONS=detect_leaks=0")));
    ASSERT_TRUE(pane.wait_for("END")) << pane.capture();
    const std::string out = pane.capture();
    EXPECT_NE(out.find("is unknown"), std::string::npos) << out;
    EXPECT_NE(out.find("EXIT=255"), std::string::npos) << out;
    EXPECT_EQ(slurp(settings), record);
}

TEST_F(InTmux, SmallTerminalGetsTheMessageAndStatus255) {
    ASSERT_TRUE(pane.start(command(""), 79, 25));
    ASSERT_TRUE(pane.wait_for("END")) << pane.capture();
    const std::string out = pane.capture();
    EXPECT_NE(out.find("the terminal is 79 x 25 characters: the program needs at least 80 x 24"), std::string::npos)
        << out;
    EXPECT_NE(out.find("EXIT=255"), std::string::npos) << out;
    EXPECT_NE(access(settings.c_str(), F_OK), 0);
}

}  // namespace
