// The command line's Unix habits, with the real program in a shell or on a
// terminal: a closed pipe ends it quietly, "-" is standard input or output,
// bytes that are no text are mapped only for a terminal, messages give the
// system's reason, and a spooler's own words reach standard error.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "support/varfile_fixture.h"

namespace {

struct CliUnix : ::testing::Test {
    FxDir dir;

    CliRun shell(const std::string& script) { return cli_shell(script, dir.path()); }

    // Runs the program with its standard output on a pseudo-terminal; out
    // is what the terminal showed, err the standard error (a pipe).
    CliRun on_terminal(const std::vector<std::string>& args) {
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return CliRun{};
        int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        CliChild c = cli_start(args, dir.path(), "", -1, nullptr, slave);
        close(slave);
        std::string shown;
        char buf[4096];
        pollfd p{master, POLLIN, 0};
        // To the end: EIO once the program, the terminal's last user, has gone.
        for (ssize_t n; poll(&p, 1, 20000) > 0 && (n = read(master, buf, sizeof buf)) > 0;)
            shown.append(buf, static_cast<size_t>(n));
        close(master);
        CliRun r = cli_finish(&c);
        r.out = shown;
        return r;
    }
};

// A reader that goes away ends the command as it ends ls: by SIGPIPE,
// without a word on standard error (the listing is far longer than a pipe holds).
TEST_F(CliUnix, AClosedPipeEndsTheCommandQuietly) {
    for (int i = 0; i < 400; ++i) dir.write("F" + std::to_string(1000 + i) + ".47N", fx_single(0, "F", fx_bytes(10)));
    CliRun r = shell("\"$Z\" list --json | head -1 >/dev/null\necho \"${PIPESTATUS[0]}\"\n");
    EXPECT_EQ(r.out, "141\n") << r.err;   // 128 + SIGPIPE
    EXPECT_EQ(r.err, "");
}

// "-" reads standard input where a file is natural: show and import.
TEST_F(CliUnix, DashReadsStandardInput) {
    dir.write("L1.47L", fx_single(4, "L1", fx_data(4, 22)));
    CliRun from_file = shell("\"$Z\" show L1.47L\n");
    CliRun show = shell("\"$Z\" show - < L1.47L\n");
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(show.out, from_file.out);
    EXPECT_NE(show.out.find("L1"), std::string::npos) << show.out;
    CliRun junk = shell("echo junk | \"$Z\" show -\n");
    EXPECT_EQ(junk.status, 1);
    EXPECT_NE(junk.err.find("standard input: "), std::string::npos) << junk.err;
    CliRun imp = shell("printf '1 2 3' | \"$Z\" import - --as list --name L3\n");
    EXPECT_EQ(imp.status, 0) << imp.err;
    EXPECT_EQ(imp.out, "L3 LIST Done ./L3.47L\n");
    EXPECT_TRUE(dir.exists("L3.47L"));
    CliRun unnamed = shell("printf '1' | \"$Z\" import - --as list\n");
    EXPECT_EQ(unnamed.status, 2);
    EXPECT_NE(unnamed.err.find("import - needs --name NAME"), std::string::npos) << unnamed.err;
}

// Started with standard input or output closed, the program takes no file
// of its own for them: reading or writing them fails as on a closed
// descriptor, and says so once.
TEST_F(CliUnix, ClosedStandardDescriptorsStayClosedToThePrograms) {
    dir.write("L1.47L", fx_single(4, "L1", fx_data(4, 22)));
    struct Case {
        const char* script;
        const char* err;
    } cases[] = {
        {"\"$Z\" import - --as list --name Z <&-", "zevo47 import: standard input: Bad file descriptor\n"},
        {"\"$Z\" show - <&-", "zevo47 show: standard input: Bad file descriptor\n"},
        {"\"$Z\" export L1.47L -o - >&-", "zevo47 export: standard output: Bad file descriptor\n"},
        {"\"$Z\" export L1.47L -o out.txt <&- >&-", "zevo47 export: cannot write to standard output: Bad file descriptor\n"},
    };
    for (const Case& c : cases) {
        CliRun r = shell(std::string(c.script) + "\n");
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_EQ(r.err, c.err) << c.script;
    }
    // The file written holds the export and nothing else.
    CliRun text = shell("\"$Z\" export L1.47L -o -\n");
    Bytes out = dir.read("out.txt");
    EXPECT_EQ(std::string(out.begin(), out.end()), text.out);
    EXPECT_FALSE(dir.exists("Z.47L"));
}

// A file named on purpose may be a pipe (a FIFO, `<(...)`), as cat and jq
// read them: every command that reads files reads it as it reads "-",
// whole into memory first, and standard input once. What is so read has no
// name, so no extension to match: its contents say what it is.
TEST_F(CliUnix, APipeIsReadAsStandardInputIs) {
    dir.write("L1.47L", fx_single(4, "L1", fx_data(4, 22)));
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    dir.write("S.47S", fx_single(12, "S", {2, 0, 'h', 'i'}));
    dir.write("G.47G", fx_group({fx_entry(0, "X", fx_bytes(10)), fx_entry(12, "T", {2, 0, 'o', 'k'})}));
    mkdir((dir.path() + "/u").c_str(), 0755);
    struct Case {
        std::string script;   // one command line
        int status;
        std::string out, err;   // out whole; err found in standard error
    } cases[] = {
        {"\"$Z\" import <(seq 3) --as list --name PS", 0, "PS LIST Done ./PS.47L\n", ""},
        {"\"$Z\" show <(cat S.47S) | head -1", 0, "S        \"hi\"\n", ""},
        {"\"$Z\" export <(cat S.47S) --format csv -o -", 0, "hi\r\n", ""},
        {"\"$Z\" list - < A.47N", 0, "- REAL 76 Fixture file\n", ""},
        {"\"$Z\" ungroup --dir u - < G.47G", 0, "X REAL Done u/X.47N\nT STRNG Done u/T.47S\n", ""},
        {"\"$Z\" group B.47G <(cat A.47N) - < S.47S", 0, "A REAL Done /dev/fd/63\nS STRNG Done -\nB.47G GROUP Done\n", ""},
        {"mkfifo fifo; cat L1.47L > fifo & \"$Z\" print --lpt1 p.prn fifo", 0, "fifo LIST Done\n", ""},
        // The files are taken (the link is what is missing).
        {"\"$Z\" send --port none - <(cat A.47N) < L1.47L", 3, "", "none: no such device"},
        {"\"$Z\" export - < G.47G", 2, "", "export - needs -o OUT"},
        {"\"$Z\" export - -o - < G.47G", 1, "- GROUP Not Accepted\n", "standard input: a GROUP file is not exported"},
        {"\"$Z\" show - - < S.47S", 2, "", "standard input (-) can be read once only"},
        {"\"$Z\" send --port none - - < S.47S", 1, "", "standard input: named twice"},
        {"head -c 67108865 /dev/zero | \"$Z\" show -", 1, "", "standard input: more than 64 MiB"},
        // A file that is rewritten, and an output, must be files.
        {"\"$Z\" comment <(cat A.47N) hello", 1, "/dev/fd/63 Cannot open file\n", "/dev/fd/63: not a regular file"},
        {"\"$Z\" export A.47N -o fifo --on-exists overwrite", 1, "A REAL Not Accepted fifo\n", "fifo: is a FIFO, not a regular file"},
    };
    for (const Case& c : cases) {
        CliRun r = shell(c.script + "\n");
        EXPECT_EQ(r.status, c.status) << c.script << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.script;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.script << "\n" << r.err;
    }
    EXPECT_TRUE(dir.exists("u/T.47S"));
    Bytes both = fx_section(dir.read("A.47N")), s = fx_section(dir.read("S.47S"));
    both.insert(both.end(), s.begin(), s.end());
    EXPECT_EQ(fx_section(dir.read("B.47G")), both);
}

// A calculator string with an escape sequence: a file or pipe gets the
// data as they are, a terminal sees each byte that is no text through the
// character set's map (the small E, never an escape).
TEST_F(CliUnix, ExportToStandardOutputMapsOnlyForATerminal) {
    const Bytes text = {4, 0, 0x1B, '[', '2', 'J'};
    dir.write("S.47S", fx_single(12, "S", text));
    CliRun piped = shell("\"$Z\" export S.47S -o - | od -An -tx1\n");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_NE(piped.out.find("1b 5b 32 4a"), std::string::npos) << piped.out;
    CliRun shown = on_terminal({"export", "S.47S", "-o", "-"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out.find('\x1B'), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("[2J"), std::string::npos) << shown.out;
    // An image never goes to a terminal, and standard output under --json holds the results.
    CliRun image = on_terminal({"screen", "--port", dir.path() + "/none", "-"});
    EXPECT_EQ(image.status, 1);
    EXPECT_NE(image.err.find("standard output is a terminal"), std::string::npos) << image.err;
    CliRun json = shell("\"$Z\" export --json S.47S -o - | cat\n");
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.err.find("standard output holds the JSON results"), std::string::npos) << json.err;
    EXPECT_NE(json.out.find("\"type\": \"summary\""), std::string::npos) << json.out;
}

// A program's text, CSV and JSON are UTF-8 already: a terminal shows them
// as they are (the store arrow, the square, the exponent mark), as a pipe
// gets them; only the text layout's calculator codes are mapped, and no
// escape byte reaches the terminal either way.
TEST_F(CliUnix, Utf8TextsReachATerminalAsTheyAre) {
    dir.write("S.47S", fx_single(12, "S", {8, 0, 'A', 0x1B, '[', '2', 'J', 'B', 0x1C, 0xC4}));
    ASSERT_EQ(shell("printf '0\u2192A\\nDisp A\u00B2\\n' | \"$Z\" import - --as program --name P\n").status, 0);
    struct {
        std::vector<std::string> args;
        std::string shown;
    } cases[] = {
        {{"P.47P"}, "0\u2192A\r\nDisp A\u00B2\r\n"},   // the terminal's own CR before each LF
        {{"S.47S", "--format", "json"}, "\"value\": \"A\u1D07[2JB\u2192\u03C0\"}"},
        {{"S.47S", "--format", "csv"}, "A\u1D07[2JB\u2192\u03C0\r\r\n"},
        {{"S.47S"}, "\"A\u1D07[2JB\u2192\u03C0\"\r\r\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"export"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", "-"});
        CliRun r = on_terminal(args);
        EXPECT_EQ(r.status, 0) << c.args[0] << r.err;
        EXPECT_NE(r.out.find(c.shown), std::string::npos) << c.args[0] << ": " << r.out;
        EXPECT_EQ(r.out.find('\x1B'), std::string::npos) << c.args[0] << ": " << r.out;
    }
    // Through a pipe the same text, byte for byte.
    CliRun piped = shell("\"$Z\" export P.47P -o - | od -An -c | tr -s ' '\n");
    EXPECT_EQ(piped.out, " 0 342 206 222 A \\n D i s p A 302 262 \\n\n") << piped.err;
}

// A file that cannot be stored is named with its folder and the system's
// reason, never the full screen's DOS words.
TEST_F(CliUnix, ADiskErrorGivesThePathAndTheSystemsReason) {
    struct stat st;
    if (stat("/sys/kernel", &st) != 0) GTEST_SKIP() << "no /sys/kernel to refuse a file";
    std::ofstream(dir.path() + "/N.TXT") << "1 2";
    CliRun r = shell("\"$Z\" import N.TXT --as list -o /sys/kernel\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("zevo47 import: /sys/kernel/N.47L: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Disk."), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Write Protected"), std::string::npos) << r.err;
}

// What a spooler says (its request id, its complaint) reaches standard error.
TEST_F(CliUnix, ASpoolersOwnMessagesReachStandardError) {
    dir.write("L1.47L", fx_single(4, "L1", fx_data(4, 22)));
    CliRun ok = shell("\"$Z\" print --lpt1 '|echo request id is lp-7; cat >/dev/null' L1.47L\n");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "L1.47L LIST Done\n");
    EXPECT_NE(ok.err.find("request id is lp-7"), std::string::npos) << ok.err;
    CliRun failed = shell("\"$Z\" print --lpt1 '|cat >/dev/null; echo lp: no such printer >&2; exit 1' L1.47L\n");
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("lp: no such printer"), std::string::npos) << failed.err;
}

}  // namespace
