// lock_dir_test.cpp: the real program against what every user may put in
// the lock directory (/var/lock) for a line: a FIFO, a directory or a
// symbolic link where the line's lock file goes, and symbolic links where
// a program would put its lock file's temporary name if that were guessable.
// The line is a pseudo-terminal nobody answers on; the program must end
// promptly, name the lock file and what stands there, and leave it alone.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "cli/cli_run.h"
#include "support/varfile_fixture.h"

namespace {

struct LockDir : ::testing::Test {
    FxDir dir;
    int master = -1, slave = -1;
    std::string line, lock;

    void SetUp() override {
        char name[256];
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        line = name;
        std::string below_dev = line.substr(5);   // "pts/7" -> "LCK..pts_7"
        for (char& c : below_dev)
            if (c == '/') c = '_';
        lock = "/var/lock/LCK.." + below_dev;
        std::filesystem::remove_all(lock);
    }
    void TearDown() override {
        std::filesystem::remove_all(lock);
        close(slave);
        close(master);
    }
    // A screen copy over the line, bounded in time (killed after 20 s).
    CliRun screen(const std::function<void(pid_t)>& before_exec = nullptr) {
        CliChild c = cli_start({"screen", "--port", line, "S.TIF"}, dir.path(), "", -1, before_exec);
        return cli_finish(&c, 20000);
    }
    // Whether the program put anything on the line (the screen request) within ms.
    bool line_heard(int ms) {
        pollfd p{master, POLLIN, 0};
        return poll(&p, 1, ms) > 0 && (p.revents & POLLIN);
    }
};

TEST_F(LockDir, WhatIsNoLockFileIsNamedAndLeftAlone) {
    const std::string victim = dir.path() + "/VICTIM";
    dir.write("VICTIM", Bytes{'k', 'e', 'e', 'p'});
    struct Case {
        const char* what;
        std::function<int(const std::string&)> plant;
        const char* type;
        mode_t kind;
    } cases[] = {
        {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0666); }, "a FIFO", S_IFIFO},
        {"a directory", [](const std::string& p) { return mkdir(p.c_str(), 0777); }, "a directory", S_IFDIR},
        {"a symbolic link", [&](const std::string& p) { return symlink(victim.c_str(), p.c_str()); }, "a symbolic link",
         S_IFLNK},
        {"a dangling link", [](const std::string& p) { return symlink("/nonexistent/LCK", p.c_str()); },
         "a symbolic link to a missing file", S_IFLNK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.plant(lock), 0);
        CliRun r = screen();
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find(line + ": the lock file " + lock + " is " + c.type + ", not a lock file"), std::string::npos)
            << r.err;
        struct stat st;
        ASSERT_EQ(lstat(lock.c_str(), &st), 0) << "it was taken away";
        EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
        EXPECT_FALSE(line_heard(0)) << "the line was used without its lock";
        EXPECT_EQ(dir.read("VICTIM"), (Bytes{'k', 'e', 'e', 'p'}));
        EXPECT_FALSE(dir.exists("S.TIF"));
        std::filesystem::remove_all(lock);
    }
}

TEST_F(LockDir, LinksAtTheOldTemporaryNameCannotTakeTheLockAway) {
    const std::string victim = dir.path() + "/VICTIM";
    dir.write("VICTIM", Bytes{'k', 'e', 'e', 'p'});
    std::string planted;
    pid_t child = 0;
    // The name a lock file's temporary would have had from the program's PID alone.
    auto plant = [&](pid_t pid) {
        child = pid;
        planted = lock + "." + std::to_string(pid) + ".tmp";
        ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    };
    CliChild c = cli_start({"screen", "--port", line, "S.TIF"}, dir.path(), "", -1, plant);
    // While the program waits for the calculator's answer it holds the line's lock file.
    EXPECT_TRUE(line_heard(15000)) << "no screen request";
    struct stat st;
    EXPECT_EQ(lstat(lock.c_str(), &st), 0) << "no lock file while the line is in use";
    EXPECT_TRUE(S_ISREG(st.st_mode));
    std::ifstream held(lock);
    long pid = 0;
    held >> pid;
    EXPECT_EQ(pid, child);
    CliRun r = cli_finish(&c, 20000);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("the calculator does not answer"), std::string::npos) << r.err;
    EXPECT_EQ(lstat(planted.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.read("VICTIM"), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_NE(access(lock.c_str(), F_OK), 0) << "the lock file stayed";
    std::remove(planted.c_str());
}

}  // namespace
