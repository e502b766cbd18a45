// stale_temp_test.cpp: the temporary files of a run that was killed while
// writing are removed when the data directory is scanned, and nothing else
// is: not the files of a running program, not other names, not what is no
// regular file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/filelist.h"
#include "support/varfile_fixture.h"

namespace {

// The PID of a process that has ended and been reaped.
pid_t dead_pid() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

std::string temp_name(long pid, const char* rest) { return ".zevo47-" + std::to_string(pid) + rest; }

TEST(StaleTemps, TheScanRemovesOnlyTheTempFilesOfEndedRuns) {
    FxDir dir;
    const long dead = dead_pid(), parent = getppid(), self = getpid();
    const Bytes part = fx_bytes(1400);
    const std::vector<std::string> stale = {temp_name(dead, "-0.tmp"), temp_name(dead, "-4294967295.tmp")};
    const std::vector<std::string> kept = {
        temp_name(parent, "-0.tmp"),       // its program still runs
        temp_name(self, "-3.tmp"),         // this program's own
        temp_name(dead, "-0.tmp.x"),       temp_name(dead, "-.tmp"),   temp_name(dead, "-1a.tmp"),
        temp_name(dead, "-0.TMP"),         temp_name(dead, "-4294967296.tmp"),
        ".zevo47-0" + std::to_string(dead) + "-1.tmp",                 // not a name we make
        ".ZEVO47-" + std::to_string(dead) + "-0.tmp", "zevo47-" + std::to_string(dead) + "-0.tmp",
        ".zevo47--1-0.tmp",                ".zevo47-0-0.tmp",          "X.47N",
    };
    for (const auto& n : stale) dir.write(n, part);
    for (const auto& n : kept) dir.write(n, n == "X.47N" ? fx_single(0, "X", fx_bytes(10)) : part);
    // Our name on what is no regular file: a directory, a FIFO, a link to a file.
    const std::string as_dir = temp_name(dead, "-5.tmp"), as_fifo = temp_name(dead, "-6.tmp"),
                      as_link = temp_name(dead, "-7.tmp");
    ASSERT_EQ(mkdir(as_dir.c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(as_fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink("X.47N", as_link.c_str()), 0);

    static FileList list;
    EXPECT_EQ(filelist_scan(CoreContext{nullptr, nullptr, nullptr}, SCAN_MATCHING, &list), 1);
    std::vector<std::string> want = kept;
    want.insert(want.end(), {as_dir, as_fifo, as_link});
    std::sort(want.begin(), want.end());
    EXPECT_EQ(dir.names(), want);
    EXPECT_EQ(dir.read(kept[0]), part);
    EXPECT_EQ(dir.read("X.47N"), fx_single(0, "X", fx_bytes(10)));
}

}  // namespace
