// The texts the command line writes, in the process: what a terminal is
// shown of an output (UTF-8 text as it is, calculator codes through the
// character set's map, never a control byte), names and paths in JSON
// exactly as they are, and a full disk said once for one file.
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_command.h"
#include "core/result.h"

namespace {

struct StreamCase {
    bool utf8;
    std::string in, shown;
};

const StreamCase STREAM_CASES[] = {
    // UTF-8 text (a program's text, CSV, JSON): its characters as they are.
    {true, "0\u2192A\nsin x+x\u00B2/4\n", "0\u2192A\nsin x+x\u00B2/4\n"},
    {true, "{\"value\": \"A\u1D07[2JB\"}\r\n", "{\"value\": \"A\u1D07[2JB\"}\r\n"},
    {true, "\u65E5\u672C\t\U0001F600\n", "\u65E5\u672C\t\U0001F600\n"},
    // ... but no control byte, C0 or C1, and no stray byte reaches the terminal raw.
    {true, "A\x1B[2J", "A\u1D07[2J"},
    {true, "a\xC2\x9B" "2J", "a\u03BB\u00CD" "2J"},
    {true, "x\xFFy\rz", "x y\u00B7z"},
    {true, "\xE2\x86", "\u25CF\u2086"},
    // Calculator codes (the text layout): ASCII kept, every other code mapped.
    {false, "\"A\x1C\xC4\"\r\n", "\"A\u2192\u03C0\"\r\n"},
    {false, "\x1B[2J\t\n", "\u1D07[2J\t\n"},
    {false, "0\xE2\x86\x92" "A", "0\u25CF\u2086\u00C8" "A"},
};

TEST(CliTerminalText, AnOutputReachesATerminalAsItIsMeantToBeRead) {
    for (const StreamCase& c : STREAM_CASES) {
        std::string carry;
        EXPECT_EQ(cli_terminal_stream(c.in.data(), c.in.size(), c.utf8, &carry, true), c.shown) << c.in;
        // The same when the text comes in two pieces, cut anywhere: a
        // character or a CR LF cut in two waits for its rest.
        for (size_t cut = 0; cut <= c.in.size(); ++cut) {
            std::string rest;
            std::string shown = cli_terminal_stream(c.in.data(), cut, c.utf8, &rest, false);
            shown += cli_terminal_stream(c.in.data() + cut, c.in.size() - cut, c.utf8, &rest, true);
            EXPECT_EQ(shown, c.shown) << c.in << " cut at " << cut;
            EXPECT_EQ(rest, "");
        }
    }
}

TEST(CliTerminalText, JsonCarriesNamesExactly) {
    struct Case {
        std::string value, member;
    } cases[] = {
        {"caf\u00E9 \"x\"\\.47L", ", \"path\": \"caf\u00E9 \\\"x\\\"\\\\.47L\""},
        {"tab\tx/new\nline.47L", ", \"path\": \"tab\\tx/new\\nline.47L\""},
        {"esc\x1B[2J\xC2\x9B.47L", ", \"path\": \"esc\\u001b[2J\\u009b.47L\""},
        // No UTF-8: U+FFFD in the string, the bytes themselves in base64.
        {"bad\xFF\xFE.47L", ", \"path\": \"bad\uFFFD\uFFFD.47L\", \"path_base64\": \"YmFk//4uNDdM\""},
        {"\xC1T", ", \"path\": \"\uFFFDT\", \"path_base64\": \"wVQ=\""},
        {"\xED\xA0\x80", ", \"path\": \"\uFFFD\uFFFD\uFFFD\", \"path_base64\": \"7aCA\""},   // a surrogate is no UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(cli_json_name_member("path", c.value), c.member) << c.value;
}

TEST(CliTerminalText, AFullDiskIsSaidOnceForOneFile) {
    CliCommand command{"receive", "", "", "", nullptr, 0, 0, 0, false, nullptr};
    CliContext ctx{};
    ctx.command = &command;
    ctx.json = true;   // results as JSON lines on standard output
    for (const char* name : {"L2", "ABC"}) {
        CliResult r;
        r.name = name;
        r.code = RES_DISK_FULL;
        r.path = "full/ABC.47G";
        cli_result(ctx, r);
    }
    EXPECT_EQ(ctx.tally.messages, (std::vector<std::string>{"full/ABC.47G: No space left on device"}));
    CliResult other;
    other.name = "X";
    other.code = RES_DISK_FULL;
    other.path = "full/X.47N";
    cli_result(ctx, other);
    EXPECT_EQ(ctx.tally.messages.size(), 2u);
    EXPECT_EQ(ctx.status, CLI_NOT_DONE);
}

}  // namespace

namespace {

// A location made absolute is spelled as typed where a path starts, and
// only there (the same file from the start directory).
TEST(CliTerminalText, ALocationIsSpelledAsTyped) {
    CliArgs args;
    args.located = {{"/home/u/lab/../tty", "../tty"}, {"/home/u/lab/p.prn", "p.prn"}};
    EXPECT_EQ(args.as_typed("/home/u/lab/../tty: no such device"), "../tty: no such device");
    EXPECT_EQ(args.as_typed("'/home/u/lab/p.prn' and /home/u/lab/p.prn.1"), "'p.prn' and p.prn.1");
    EXPECT_EQ(args.as_typed("/mnt/home/u/lab/../tty"), "/mnt/home/u/lab/../tty");
}

}  // namespace
