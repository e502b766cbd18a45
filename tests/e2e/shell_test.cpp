// The real zevo47 binary: command line, exit status and what it prints,
// and (in a tmux pane) the main menu, Utilities, System Setup and Exit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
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

// Runs the binary with args, standard input from /dev/null (not a terminal).
Outcome run_plain(const std::vector<std::string>& args) {
    Outcome o;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return o;
    pid_t pid = fork();
    if (pid == 0) {
        int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, 0);
        dup2(out[1], 1);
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

class Binary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(access(g_binary.c_str(), X_OK), 0) << "build the zevo47 target first: " << g_binary;
    }
};

TEST_F(Binary, VersionAndHelp) {
    Outcome v = run_plain({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.substr(0, 12), "ZEVO-47 1.1\n");
    EXPECT_EQ(v.out.size(), 12u + 51u) << v.out;

    Outcome h = run_plain({"c2", "--help"});
    EXPECT_EQ(h.status, 0);
    for (const char* word : {"--com1=DEVICE", "--lpt1=TARGET", "--settings=FILE", "--demo", "--version", "c1 ... c4"}) {
        EXPECT_NE(h.out.find(word), std::string::npos) << word;
    }
}

TEST_F(Binary, CommandLineMistakeIsRefused) {
    Outcome o = run_plain({"c1", "--com9=/dev/null"});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("--com9=/dev/null"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
}

TEST_F(Binary, NoTerminalGetsTheMessageAndStatus255) {
    char tmpl[] = "/tmp/zevo47-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string settings = std::string(tmpl) + "/settings";
    Outcome o = run_plain({"c3", "--settings=" + settings});
    EXPECT_EQ(o.status, 255);
    EXPECT_NE(o.out, "");
    EXPECT_EQ(o.out.back(), '\n');
    EXPECT_EQ(o.out.find("ZEVO-47 1.1"), std::string::npos) << o.out;
    EXPECT_NE(access(settings.c_str(), F_OK), 0) << "nothing may be written before the terminal check";
    rmdir(tmpl);
}

}  // namespace
