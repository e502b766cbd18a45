// cli_folder_test.cpp: the real program's commands against what a folder
// may hold: a file of another mode and owner that a command overwrites, a
// symbolic link, FIFO or device at an output name, and the temporary files
// of a command killed while it wrote. The link commands run against
// vx47sim on a pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "support/scripted_peer.h"
#include "support/sim_process.h"
#include "support/varfile_fixture.h"

namespace {

const uid_t kOtherUid = 4242;
const gid_t kOtherGid = 4343;

// A list of two reals: a count word, then the two numbers.
Bytes two_reals(uint8_t seed) { return Bytes{2, 0} + fx_bytes(20, seed); }

struct CliFolder : ::testing::Test {
    FxDir dir;
    SimProcess sim;
    FxDir calc;   // what the simulated calculator holds
    mode_t old_umask = 0;

    void SetUp() override {
        ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built";
        old_umask = umask(022);
        mkdir((dir.path() + "/OUT").c_str(), 0755);
        dir.write("L1.47L", fx_single(4, "L1", two_reals(1)));
        dir.write("X.47N", fx_single(0, "X", fx_bytes(10, 2)));
        dir.write("G.47G", fx_group({fx_entry(4, "L1", two_reals(3)), fx_entry(0, "X", fx_bytes(10, 4))}));
        std::ofstream(dir.path() + "/T.TXT") << "1 2 3";
        calc.write("X.47N", fx_single(0, "X", fx_bytes(10, 5)));
        Bytes lcd(1024, 0x5A);
        calc.write("SCREEN.RAW", lcd);
        ASSERT_TRUE(sim.start("cli-folder", SIM_STORE | SIM_CONTROL,
                              {"--load", calc.path(), "--screen", calc.path() + "/SCREEN.RAW"}))
            << "vx47sim did not start";
    }
    void TearDown() override { umask(old_umask); }

    // Runs a command in the test's folder; a receive waits for the
    // calculator, which then sends what the control line says.
    CliRun run(const std::vector<std::string>& args, const std::string& calculator_does = "") {
        if (args[0] != "receive") return cli_run(args, dir.path());
        std::vector<std::string> with_port = args;
        with_port.insert(with_port.begin() + 1, {"--port", sim.link, "--wait", "20"});
        int tty;
        std::string seen;
        CliChild c = cli_start_on_tty(with_port, dir.path(), "Waiting for the calculator", &tty, &seen);
        EXPECT_NE(seen.find("Waiting for the calculator"), std::string::npos) << seen;
        sim.tell(calculator_does);
        return cli_finish_on_tty(&c, tty);
    }
    std::string path(const std::string& name) const { return dir.path() + "/" + name; }
};

// One command that replaces (or rewrites) a file of the folder OUT.
struct Replacing {
    const char* what;
    std::vector<std::string> args;
    const char* file;              // in the test's folder
    const char* calculator_does;   // for a receive
};

TEST_F(CliFolder, OverwriteKeepsTheModeOwnerAndGroupOfTheFileItReplaces) {
    const bool root = geteuid() == 0;
    const Replacing cases[] = {
        {"receive", {"receive", "--dir", "OUT", "--on-exists", "overwrite"}, "OUT/X.47N", "send X"},
        {"import", {"import", "T.TXT", "--as", "list", "--name", "L1", "-o", "OUT", "--on-exists", "overwrite"},
         "OUT/L1.47L", ""},
        {"group", {"group", "--on-exists", "overwrite", "OUT/ALL.47G", "L1.47L", "X.47N"}, "OUT/ALL.47G", ""},
        {"ungroup", {"ungroup", "--dir", "OUT", "--on-exists", "overwrite", "G.47G"}, "OUT/L1.47L", ""},
        {"screen", {"screen", "--port", sim.link, "--on-exists", "overwrite", "OUT/S.TIF"}, "OUT/S.TIF", ""},
        {"export", {"export", "L1.47L", "-o", "OUT/L1.TXT", "--on-exists", "overwrite"}, "OUT/L1.TXT", ""},
        {"comment", {"comment", "OUT/X.47N", "rewritten"}, "OUT/X.47N", ""},
    };
    for (const Replacing& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"OUT/X.47N", "OUT/L1.47L", "OUT/ALL.47G", "OUT/S.TIF", "OUT/L1.TXT"}) {
            std::remove(path(name).c_str());
            // A valid file where a variable file goes (comment rewrites it), else a few bytes.
            dir.write(name, std::string(name).find(".47") != std::string::npos ? fx_single(0, "X", fx_bytes(10, 9))
                                                                               : Bytes{'o', 'l', 'd'});
        }
        const Bytes old = dir.read(c.file);
        ASSERT_EQ(chmod(path(c.file).c_str(), 0600), 0);
        if (root) {
            ASSERT_EQ(chown(path(c.file).c_str(), kOtherUid, kOtherGid), 0);
        }
        CliRun r = run(c.args, c.calculator_does);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(dir.read(c.file), old) << "not replaced";
        struct stat st;
        ASSERT_EQ(stat(path(c.file).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        if (root) {
            EXPECT_EQ(st.st_uid, kOtherUid);
            EXPECT_EQ(st.st_gid, kOtherGid);
        }
    }
    // A new file takes the mode the umask leaves, as any new file does.
    CliRun r = run({"export", "X.47N", "-o", "OUT/NEW.TXT"});
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(stat(path("OUT/NEW.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_uid, geteuid());
}

// Every writer, whatever --on-exists says: what is no regular file at its
// output name once links are followed is named and left as it is (a
// link written through would make its missing file; a rename would hide
// that the name is taken by something else).
TEST_F(CliFolder, WhatStandsAtAnOutputNameIsNamedAndLeftAlone) {
    struct Thing {
        const char* what;
        std::function<int(const std::string&)> make;
        mode_t type;   // what lstat finds there
        const char* says;
    } things[] = {
        {"a link to a missing file", [](const std::string& p) { return symlink("MISSING", p.c_str()); }, S_IFLNK,
         "is a symbolic link to a missing file, not a regular file"},
        {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0644); }, S_IFIFO,
         "is a FIFO, not a regular file"},
        {"a link to a device", [](const std::string& p) { return symlink("/dev/null", p.c_str()); }, S_IFLNK,
         "is a character device, not a regular file"},
        {"a directory", [](const std::string& p) { return mkdir(p.c_str(), 0755); }, S_IFDIR, "Is a directory"},
    };
    struct Writer {
        const char* what;
        std::vector<std::string> args;
        std::string out;               // the output name, in the test's folder
        const char* calculator_does;   // for a receive
        std::vector<std::string> made; // what it stores beside it in OUT
    } writers[] = {
        {"export", {"export", "X.47N", "-o", "OUT/X.TXT"}, "OUT/X.TXT", "", {}},
        {"screen", {"screen", "--port", sim.link, "OUT/S.TIF"}, "OUT/S.TIF", "", {}},
        {"receive", {"receive", "--dir", "OUT"}, "OUT/X.47N", "send X", {}},
        {"import", {"import", "T.TXT", "--as", "list", "--name", "L1", "-o", "OUT"}, "OUT/L1.47L", "", {}},
        {"group", {"group", "OUT/ALL.47G", "L1.47L", "X.47N"}, "OUT/ALL.47G", "", {}},
        {"ungroup", {"ungroup", "--dir", "OUT", "G.47G"}, "OUT/L1.47L", "", {"X.47N"}},
    };
    for (const Writer& w : writers) {
        for (const Thing& t : things) {
            for (const char* mode : {"fail", "skip", "overwrite", "rename"}) {
                SCOPED_TRACE(std::string(w.what) + ", " + t.what + ", --on-exists " + mode);
                for (const std::string& n : dir.names("OUT")) std::filesystem::remove(path("OUT/" + n));
                ASSERT_EQ(t.make(path(w.out)), 0);
                std::vector<std::string> args = w.args;
                args.insert(args.begin() + 1, {"--on-exists", mode});
                CliRun r = run(args, w.calculator_does);
                EXPECT_EQ(r.status, 1) << r.out << r.err;
                EXPECT_NE(r.err.find(w.out + ": " + t.says), std::string::npos) << r.err;
                struct stat st;
                ASSERT_EQ(lstat(path(w.out).c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & S_IFMT, t.type);
                std::vector<std::string> names = w.made;
                names.push_back(w.out.substr(4));
                std::sort(names.begin(), names.end());
                EXPECT_EQ(dir.names("OUT"), names);   // nothing else made, nothing left
            }
        }
    }
    for (const SimLoggedPacket& p : sim.packets())
        EXPECT_FALSE(p.from_pc && p.bytes.size() >= 2 && p.bytes[1] == 0x6D) << "the calculator was asked for a screen";
}

// A print target file on a disk that fills during the job (the file size
// limit of the process) keeps nothing of that job, and the command says so.
TEST_F(CliFolder, APrintTargetFileKeepsNoPartOfAJobThatFailed) {
    const Bytes older = {'o', 'l', 'd', 'e', 'r', ' ', 'j', 'o', 'b', '\n'};
    dir.write("OUT.PRN", older);
    dir.write("BIG.47L", fx_single(4, "BIG", fx_data(4, 402)));   // a listing of 40 numbers
    struct sigaction ignore{}, was{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &was);   // a write past the limit then fails, as on a full disk
    auto limit = [&](pid_t pid) {
        rlimit at{older.size() + 100, older.size() + 100};
        ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, &at, nullptr), 0);
    };
    CliChild c = cli_start({"print", "--lpt1", "OUT.PRN", "BIG.47L"}, dir.path(), "", -1, limit);
    CliRun r = cli_finish(&c, 20000);
    sigaction(SIGXFSZ, &was, nullptr);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out.rfind("BIG.47L LIST Printer error", 0), 0u) << r.out;
    EXPECT_NE(r.err.find("OUT.PRN: the job's output was lost"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("none of it is kept"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("OUT.PRN"), older);
    // Without the limit the same job goes on after the older one.
    CliRun again = run({"print", "--lpt1", "OUT.PRN", "BIG.47L"});
    EXPECT_EQ(again.status, 0) << again.err;
    Bytes both = dir.read("OUT.PRN");
    EXPECT_GT(both.size(), older.size() + 100);
    EXPECT_TRUE(std::equal(older.begin(), older.end(), both.begin()));
}

// A print target file that the job makes, on a disk that fills during the
// job: the message names the file and the system's reason, says nothing of
// a printer, and the file the job made is gone again.
TEST_F(CliFolder, APrintTargetFileTheJobMadeIsRemovedWhenTheJobFails) {
    dir.write("BIG.47L", fx_single(4, "BIG", fx_data(4, 402)));   // a listing of 40 numbers
    struct sigaction ignore{}, was{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &was);   // a write past the limit then fails, as on a full disk
    auto limit = [&](pid_t pid) {
        rlimit at{100, 100};
        ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, &at, nullptr), 0);
    };
    CliChild c = cli_start({"print", "--lpt1", "NEW.PRN", "BIG.47L"}, dir.path(), "", -1, limit);
    CliRun r = cli_finish(&c, 20000);
    sigaction(SIGXFSZ, &was, nullptr);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("NEW.PRN: " + std::string(std::strerror(EFBIG))), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("NEW.PRN: the job's output was lost; none of it is kept"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("printer"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("spooler"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("printing failed"), std::string::npos) << r.err;
    EXPECT_FALSE(dir.exists("NEW.PRN"));
}

// The temporary file of a dead process in the folder, by its name and bytes.
struct LeftOver {
    std::string name;
    Bytes bytes;
};

// Starts `zevo47 ungroup` of a large group into OUT and kills it at a
// random moment after its first file is stored, until a kill leaves a
// temporary file; gives it (an empty name when no kill of many did).
LeftOver kill_while_writing(CliFolder& t) {
    std::vector<Bytes> entries;
    for (int i = 0; i < 90; ++i) {
        Bytes text = {0x40, 0x01};   // a string of 320 characters
        text = text + fx_bytes(320, static_cast<uint8_t>(i));
        entries.push_back(fx_entry(12, "S" + std::to_string(i), text));
    }
    t.dir.write("BIG.47G", fx_group(entries));
    std::mt19937 random(47);
    for (int attempt = 0; attempt < 60; ++attempt) {
        for (const std::string& n : t.dir.names("OUT")) std::remove(t.path("OUT/" + n).c_str());
        CliChild c = cli_start({"ungroup", "--dir", "OUT", "BIG.47G"}, t.dir.path());
        auto stored = [](const CliRun& r) { return r.out.find(" Done ") != std::string::npos; };
        bool started = cli_wait_output(&c, stored, 20000);
        long delay_us = std::uniform_int_distribution<long>(0, 30000)(random);
        timespec ts{0, delay_us * 1000};
        nanosleep(&ts, nullptr);   // the chosen moment of the kill, not a wait for an outcome
        kill(c.pid, SIGKILL);
        cli_finish(&c);
        if (!started) break;
        for (const std::string& n : t.dir.names("OUT"))
            if (n.rfind(".zevo47-" + std::to_string(c.pid) + "-", 0) == 0) return {n, t.dir.read("OUT/" + n)};
    }
    return {};
}

TEST_F(CliFolder, TheNextCommandInAFolderRemovesTheTemporaryFilesOfAKilledOne) {
    const LeftOver left = kill_while_writing(*this);
    ASSERT_FALSE(left.name.empty()) << "no kill landed while a file was written";
    // Kept: the temporary file of a running process (this test) and a FIFO of a dead one's name.
    const std::string live = ".zevo47-" + std::to_string(getpid()) + "-7.tmp";
    const std::string fifo = left.name.substr(0, left.name.size() - 4) + "9.tmp";
    const Replacing cases[] = {
        {"list", {"list", "OUT"}, "", ""},
        {"receive", {"receive", "--dir", "OUT", "--on-exists", "rename"}, "", "send X"},
        {"import", {"import", "T.TXT", "--as", "list", "--name", "NEW", "-o", "OUT"}, "", ""},
        {"group", {"group", "OUT/NEW.47G", "L1.47L"}, "", ""},
        {"ungroup", {"ungroup", "--dir", "OUT", "--on-exists", "rename", "G.47G"}, "", ""},
        {"screen", {"screen", "--port", sim.link, "--on-exists", "rename", "OUT/S.TIF"}, "", ""},
        {"export", {"export", "X.47N", "-o", "OUT/NEW.TXT", "--on-exists", "rename"}, "", ""},
        {"comment", {"comment", "OUT/S0.47S", "rewritten"}, "", ""},
    };
    for (const Replacing& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("OUT/" + left.name, left.bytes);
        dir.write("OUT/" + live, Bytes{'x'});
        std::remove(path("OUT/" + fifo).c_str());
        ASSERT_EQ(mkfifo(path("OUT/" + fifo).c_str(), 0644), 0);
        CliRun r = run(c.args, c.calculator_does);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_FALSE(dir.exists("OUT/" + left.name));
        EXPECT_TRUE(dir.exists("OUT/" + live));
        EXPECT_TRUE(dir.exists("OUT/" + fifo));
    }
}

}  // namespace
