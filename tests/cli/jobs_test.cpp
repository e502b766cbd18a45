// jobs_test.cpp: the command line's file jobs (comment, group, ungroup,
// print) run the screens' jobs and say what the screens say: the word for a
// file that cannot be opened, the name prompt's rule for a group's name,
// the Print screen's rule that the first failure ends a print job, and a
// group file that cannot be written (a full disk too) named with its reason.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cli_forked.h"
#include "cli_run.h"
#include "platform/dosfile.h"
#include "support/varfile_fixture.h"

namespace {

struct CliJobs : ::testing::Test {
    FxDir dir;
    CliRun run(const std::vector<std::string>& args) { return cli_run(args, dir.path()); }
    std::string path(const std::string& name) const { return dir.path() + "/" + name; }
};

// What stands where a file is read: nothing, a folder, a FIFO. The line
// says "Cannot open file", as the screens say for a file they cannot open.
TEST_F(CliJobs, AFileThatCannotBeOpenedSaysSo) {
    ASSERT_EQ(mkdir(path("DIR.47G").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(path("FIFO.47L").c_str(), 0644), 0);
    struct Case {
        std::vector<std::string> args;
        const char* says;   // the system's reason on standard error
    } cases[] = {
        {{"comment", "MISSING.47L", "x"}, "MISSING.47L: No such file or directory"},
        {{"ungroup", "MISSING.47G"}, "MISSING.47G: No such file or directory"},
        {{"ungroup", "DIR.47G"}, "DIR.47G: Is a directory"},
        {{"comment", "FIFO.47L", "x"}, "FIFO.47L: not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        CliRun r = run(c.args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.out.find("Cannot open file"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Invalid File"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // A file that is there but no variable file is still invalid.
    dir.write("BAD.47G", Bytes{'x'});
    CliRun bad = run({"ungroup", "BAD.47G"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("Invalid File"), std::string::npos) << bad.out;
}

// A group's name follows the name prompt: a letter first.
TEST_F(CliJobs, AGroupNameStartsWithALetter) {
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    for (const char* name : {"1AB.47G", "'AB.47G", "A-B.47G"}) {
        SCOPED_TRACE(name);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"group", name, "A.47N"}, std::vector<std::string>{"receive", "--group", name}}) {
            CliRun r = run(args);
            EXPECT_EQ(r.status, 2) << args[0] << r.err;
            EXPECT_NE(r.err.find(".47G"), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"A.47N"});
    CliRun good = run({"group", "A1'B.47G", "A.47N"});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_TRUE(dir.exists("A1'B.47G"));
}

// A group file that cannot be written where it is named: the reason is
// said, and no member line says Done, since nothing of them was stored.
TEST_F(CliJobs, AGroupThatCannotBeWrittenSaysWhyAndStoresNoMember) {
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    dir.write("S.47S", fx_single(12, "S", {0x02, 0x00, 'H', 'I'}));
    ASSERT_EQ(mkdir(path("DIR.47G").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(path("FIFO.47G").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/null", path("DEV.47G").c_str()), 0);
    struct Case {
        const char* out;
        const char* says;
    } cases[] = {
        {"DIR.47G", "DIR.47G: Is a directory"},
        {"FIFO.47G", "FIFO.47G: is a FIFO, not a regular file"},
        {"DEV.47G", "DEV.47G: is a character device, not a regular file"},
    };
    for (const Case& c : cases) {
        for (const char* mode : {"fail", "overwrite"}) {
            SCOPED_TRACE(std::string(c.out) + " --on-exists " + mode);
            CliRun r = run({"group", "--on-exists", mode, c.out, "A.47N", "S.47S"});
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            EXPECT_EQ(r.out.find("Done"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("A REAL Cannot open file"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("S STRNG Cannot open file"), std::string::npos) << r.out;
        }
    }
    struct stat st;
    ASSERT_EQ(lstat(path("FIFO.47G").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.47N", "DEV.47G", "DIR.47G", "FIFO.47G", "S.47S"}));
}

// A group onto a full disk: the one message names the group file, which
// was to be written; its members were only read and are not blamed.
TEST_F(CliJobs, AGroupOntoAFullDiskNamesTheGroupFileAlone) {
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    dir.write("S.47S", fx_single(12, "S", {0x02, 0x00, 'H', 'I'}));
    for (const char* json : {"", "--json"}) {
        SCOPED_TRACE(json);
        std::vector<std::string> args = {"group", "OUT.47G", "A.47N", "S.47S"};
        if (json[0]) args.insert(args.begin(), json);
        CliRun r = cli_run_forked(args, dir.path(), [] { dosfile_fail_next(DOSFILE_OP_WRITE, ENOSPC, 0); });
        EXPECT_EQ(r.status, 1) << r.err;
        const std::string full = std::strerror(ENOSPC);
        EXPECT_NE(r.err.find("OUT.47G: " + full), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(full), r.err.rfind(full)) << "one message: " << r.err;
        EXPECT_EQ(r.err.find("A.47N"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("S.47S"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("Done"), std::string::npos) << r.out;
        EXPECT_FALSE(dir.exists("OUT.47G"));
    }
}

// A variable of a group that no file may be named after (a name a person
// could not type, a DOS device's) is not stored, and its line names no
// path: nothing was written, in text and JSON alike.
TEST_F(CliJobs, UngroupRowsThatWroteNothingNameNoPath) {
    std::vector<Bytes> entries;
    for (const char* name : {".", "..", "-rf", "*", "CON", "OK"}) entries.push_back(fx_entry(0, name, fx_bytes(10)));
    dir.write("G.47G", fx_group(entries));
    ASSERT_EQ(mkdir(path("u").c_str(), 0755), 0);
    CliRun r = run({"ungroup", "--dir", "u", "G.47G"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              ". REAL Skipped\n.. REAL Skipped\n-rf REAL Skipped\n* REAL Skipped\nCON REAL Cannot open file\n"
              "OK REAL Done u/OK.47N\n");
    EXPECT_NE(r.err.find("u/CON.47N: the name of a DOS device"), std::string::npos) << r.err;
    EXPECT_EQ(dir.names("u"), std::vector<std::string>{"OK.47N"});
    CliRun json = run({"--json", "ungroup", "--dir", "u", "--on-exists", "overwrite", "G.47G"});
    EXPECT_EQ(json.status, 1) << json.err;
    size_t lines = 0;
    for (size_t at = 0; (at = json.out.find("\"type\": \"result\"", at)) != std::string::npos; ++at, ++lines) {
        size_t end = json.out.find('\n', at);
        std::string line = json.out.substr(at, end - at);
        bool ok = line.find("\"name\": \"OK\"") != std::string::npos;
        EXPECT_NE(line.find(ok ? "\"path\": \"u/OK.47N\"" : "\"path\": null"), std::string::npos) << line;
    }
    EXPECT_EQ(lines, entries.size()) << json.out;
}

// As on the Print screen, the first file that fails ends the job: the range
// whose data are too short for its listing stops it, and the string after
// it is not printed (the printer gets what it gets for A alone).
TEST_F(CliJobs, PrintEndsAtTheFirstFailure) {
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    dir.write("R.47R", fx_single(23, "Func", Bytes{1, 2}));   // valid, but too short to list
    dir.write("S.47S", fx_single(12, "S", {0x02, 0x00, 'H', 'I'}));
    CliRun r = run({"print", "--lpt1", "JOB.PRN", "A.47N", "R.47R", "S.47S"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("A.47N REAL Done"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("R.47R RANGE Invalid File"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("S.47S STRNG Not Accepted"), std::string::npos) << r.out;
    CliRun alone = run({"print", "--lpt1", "ALONE.PRN", "A.47N"});
    EXPECT_EQ(alone.status, 0) << alone.err;
    Bytes job = dir.read("JOB.PRN");
    EXPECT_FALSE(job.empty());
    EXPECT_EQ(job, dir.read("ALONE.PRN"));
}

// --lpt1 - is standard output, as every other - is: the job goes there
// (a pipe or a file, the same bytes as a file target gets) and the result
// lines to standard error; never to a terminal or into the JSON results,
// and no file called - is made (./- names one).
TEST_F(CliJobs, PrintToStandardOutput) {
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    dir.write("S.47S", fx_single(12, "S", {0x02, 0x00, 'H', 'I'}));
    CliRun file = run({"print", "--lpt1", "JOB.PRN", "A.47N", "S.47S"});
    ASSERT_EQ(file.status, 0) << file.err;
    const Bytes job = dir.read("JOB.PRN");
    ASSERT_FALSE(job.empty());
    CliRun piped = run({"print", "--lpt1", "-", "A.47N", "S.47S"});
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(Bytes(piped.out.begin(), piped.out.end()), job);
    EXPECT_EQ(piped.err, "A.47N REAL Done\nS.47S STRNG Done\n");
    // Before the command word too, and into a file the shell opened.
    CliRun shell = cli_shell("$Z --lpt1=- print A.47N S.47S > out.prn", dir.path());
    EXPECT_EQ(shell.status, 0) << shell.err;
    EXPECT_EQ(dir.read("out.prn"), job);
    EXPECT_FALSE(dir.exists("-"));
    CliRun json = run({"--json", "print", "--lpt1=-", "A.47N"});
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.err.find("--lpt1 -: standard output holds the JSON results"), std::string::npos) << json.err;
    EXPECT_NE(json.out.find("\"type\": \"summary\""), std::string::npos) << json.out;
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    CliChild on_tty = cli_start({"print", "--lpt1", "-", "A.47N"}, dir.path(), "", -1, nullptr, slave);
    CliRun tty = cli_finish(&on_tty);
    // What it wrote there is in the terminal's buffer once it has ended (the slave is still open).
    std::string shown;
    cli_read_tty(master, &shown, 0);
    close(slave);
    close(master);
    EXPECT_EQ(tty.status, 1);
    EXPECT_NE(tty.err.find("--lpt1 -: standard output is a terminal"), std::string::npos) << tty.err;
    EXPECT_EQ(shown, "") << "the job reached the terminal";
    CliRun named = run({"print", "--lpt1", "./-", "A.47N"});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_TRUE(dir.exists("-"));
}

// A printer target that fails is said once, with the target and the
// system's reason or how the spooler ended; a failure seen during the job
// ends it at the file it failed on.
TEST_F(CliJobs, APrinterThatFailsIsSaidOnceWithItsReason) {
    struct stat st;
    if (stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode)) GTEST_SKIP() << "no /dev/full";
    dir.write("L1.47L", fx_single(4, "L1", fx_data(4, 22)));
    dir.write("S.47S", fx_single(12, "S", {0x02, 0x00, 'H', 'I'}));
    struct Case {
        const char* target;
        const char* out;
        const char* err;
    } cases[] = {
        {"/dev/full", "L1.47L LIST Printer error\nS.47S STRNG Not Accepted\n",
         "zevo47 print: /dev/full: No space left on device; part of the job may have been printed\n"},
        // A spooler's failure seen only at the job's end cannot be pinned
        // to one file: every file of the job says so.
        {"|cat >/dev/null; exit 3", "L1.47L LIST Printer error\nS.47S STRNG Printer error\n",
         "zevo47 print: |cat >/dev/null; exit 3: the spooler ended with status 3; part of the job may have been "
         "printed\n"},
        {"|cat >/dev/null; kill -TERM $$", "L1.47L LIST Printer error\nS.47S STRNG Printer error\n",
         "zevo47 print: |cat >/dev/null; kill -TERM $$: the spooler was ended by signal 15 (Terminated); part of the "
         "job may have been printed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        CliRun r = run({"print", "--lpt1", c.target, "L1.47L", "S.47S"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

}  // namespace
