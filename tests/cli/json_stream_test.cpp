// A shell script drives the real program against the simulated calculator
// and reads every result as JSON lines with jq: send, screen, receive and
// list, each result with its name, kind, status word and code, path and
// size, and the summary with the counts and the exit status.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli_run.h"
#include "support/missing_tool.h"
#include "support/sim_process.h"
#include "support/varfile_fixture.h"

namespace {

struct CliJsonStream : ::testing::Test {
    FxDir dir;
    SimProcess sim;
    void SetUp() override {
        REQUIRE_TOOL(std::system("jq --version >/dev/null 2>&1") == 0, "jq");
        ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built";
    }
    // Runs script with $LINK the simulator's line.
    CliRun script(const std::string& body) { return cli_shell("LINK='" + sim.link + "'\n" + body, dir.path()); }
};

// Each result line a jq filter picks: name, kind, status, code, path, bytes.
const char* const ROWS = "jq -c 'select(.type == \"result\") | [.name, .kind, .status, .code, .path, .bytes]'";
const char* const SUMMARY = "jq -c 'select(.type == \"summary\") | [.command, .results, .done, .counts, .exit]'";

TEST_F(CliJsonStream, AScriptReadsEveryResultOfSendScreenReceiveAndList) {
    FxDir calc;
    calc.write("X.47N", fx_single(0, "X", fx_bytes(10, 7)));
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    dir.write("L1.47L", fx_single(4, "L1", fx_data(4, 22)));
    mkdir((dir.path() + "/in").c_str(), 0755);
    ASSERT_TRUE(sim.start("cli-json", SIM_STORE | SIM_CONTROL, {"--load", calc.path(), "--answer", "L1=skip"}))
        << "vx47sim did not start";
    std::string rows = ROWS, summary = SUMMARY;
    CliRun r = script("\"$Z\" send --json --port \"$LINK\" A.47N L1.47L > send.json; echo \"send $?\"\n" + rows +
                      " send.json\n" + summary + " send.json\n" +
                      "\"$Z\" screen --json --port \"$LINK\" shot.png > screen.json; echo \"screen $?\"\n" + rows +
                      " screen.json\n"
                      "\"$Z\" --json list A.47N | " + rows + "\n" +
                      "\"$Z\" list --json NOPE | " + summary + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(stat((dir.path() + "/shot.png").c_str(), &st), 0);
    EXPECT_EQ(r.out, "send 1\n"
                     "[\"A\",\"REAL\",\"Done\",0,\"A.47N\",76]\n"
                     "[\"L1\",\"LIST\",\"Skipped\",-9,\"L1.47L\"," + std::to_string(dir.read("L1.47L").size()) + "]\n"
                     "[\"send\",2,1,{\"Done\":1,\"Skipped\":1},1]\n"
                     "screen 0\n"
                     "[\"shot.png\",\"PNG\",\"Done\",0,\"shot.png\"," + std::to_string(st.st_size) + "]\n"
                     "[\"A.47N\",\"REAL\",\"Done\",0,\"A.47N\",76]\n"
                     "[\"list\",0,0,{},1]\n")
        << r.err;

    // A receive as the calculator sends: its result and summary, read the same way.
    int tty;
    CliChild c = cli_start_on_tty({"receive", "--json", "--port", sim.link, "--dir", "in", "--wait", "20"}, dir.path(),
                                  "Waiting for the calculator", &tty);
    sim.tell("send X");
    CliRun received = cli_finish_on_tty(&c, tty);
    EXPECT_EQ(received.status, 0) << received.err;
    FILE* f = std::fopen((dir.path() + "/receive.json").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(received.out.c_str(), f);
    std::fclose(f);
    CliRun read = script(rows + " receive.json\n" + summary + " receive.json\n");
    EXPECT_EQ(read.out, "[\"X\",\"REAL\",\"Done\",0,\"in/X.47N\"," + std::to_string(dir.read("in/X.47N").size()) + "]\n"
                        "[\"receive\",1,1,{\"Done\":1},0]\n")
        << received.out << read.err;
}

// show under --json: each file's listing is the text of its result, so the
// stream stays JSON lines; the text is what show writes plainly.
TEST(CliJsonShow, EachListingIsTheTextOfItsResult) {
    FxDir dir;
    dir.write("L1.47L", fx_single(4, "L1", fx_data(4, 22)));
    dir.write("S.47S", fx_single(12, "S", {2, 0, 'h', 'i'}));
    CliRun plain = cli_run({"show", "L1.47L", "S.47S"}, dir.path());
    ASSERT_EQ(plain.status, 0) << plain.err;
    CliRun r = cli_shell("\"$Z\" show --json L1.47L S.47S | jq -j 'select(.type == \"result\") | .text'\n"
                         "\"$Z\" show --json L1.47L S.47S | jq -c 'select(.type == \"result\") | [.name, .kind, .status]'\n",
                         dir.path());
    EXPECT_EQ(r.out, plain.out + "[\"L1.47L\",\"LIST\",\"Done\"]\n[\"S.47S\",\"STRNG\",\"Done\"]\n") << r.err;
}

// A help under --json is JSON lines too: one object whose text is the help
// as it is written plainly, then the summary.
TEST(CliJsonHelp, TheHelpIsTheTextOfAnObjectThenTheSummary) {
    REQUIRE_TOOL(std::system("jq --version >/dev/null 2>&1") == 0, "jq");
    FxDir dir;
    struct Case {
        std::string args, plain;    // plain: the same help without --json
        const char* about;          // the help object's command (JSON)
        const char* summary;
    } cases[] = {
        {"--json help", "help", "null", "[\"help\",0]"},
        {"help --json send", "help send", "\"send\"", "[\"help\",0]"},
        {"send --help --json", "send --help", "\"send\"", "[\"send\",0]"},
        {"--json list -h", "list -h", "\"list\"", "[\"list\",0]"},
    };
    for (const Case& c : cases) {
        CliRun r = cli_shell("\"$Z\" " + c.args + " > help.json; echo \"exit $?\"\n"
                             "jq -j 'select(.type == \"help\") | .text' help.json\n"
                             "jq -c 'select(.type == \"help\") | .command' help.json\n"
                             "jq -c 'select(.type == \"summary\") | [.command, .exit]' help.json\n"
                             "jq -c -s 'map(.type)' help.json\n",
                             dir.path());
        CliRun plain = cli_shell("\"$Z\" " + c.plain + "\n", dir.path());
        ASSERT_EQ(plain.out.rfind("Usage: zevo47 ", 0), 0u) << c.plain << plain.out;
        EXPECT_EQ(r.out, "exit 0\n" + plain.out + c.about + "\n" + c.summary + "\n[\"help\",\"summary\"]\n")
            << c.args << r.err;
    }
}

}  // namespace

// JSON is for scripts: every path and name it gives is the file's, exactly
// (a tab, a newline, an escape JSON-escaped; the bytes of a name that is no
// UTF-8 in base64 beside it), so a script reads it back with jq and opens
// the file, where the plain lines show look-alike glyphs to people.
TEST(CliJsonNames, AScriptOpensEveryPathItReadsBack) {
    REQUIRE_TOOL(std::system("jq --version >/dev/null 2>&1") == 0, "jq");
    FxDir dir;
    const Bytes list = fx_single(4, "L1", fx_data(4, 22));
    for (const char* name : {"tab\tx.47L", "new\nline.47L", "esc\x1B[2J.47L", "bad\xFF\xFE.47L", "caf\u00E9.47L"})
        dir.write(name, list);
    mkdir((dir.path() + "/in\tbox").c_str(), 0755);
    mkdir((dir.path() + "/g").c_str(), 0755);
    dir.write("g/G.47G", fx_group({fx_entry(0, "A", fx_bytes(10))}));
    // Each result's path as its bytes: from path_base64 where it is given, else from path.
    const std::string opened =
        " | jq -c 'select(.type == \"result\")' | while IFS= read -r line; do\n"
        "  if b=$(jq -er .path_base64 <<<\"$line\"); then p=$(base64 -d <<<\"$b\"; echo x)\n"
        "  else p=$(jq -j .path <<<\"$line\"; echo x); fi\n"
        "  p=${p%x}; [ -f \"$p\" ] && { [ -z \"$WANT\" ] || cmp -s \"$p\" \"$WANT\"; } && echo opened || echo \"missing: $line\"\n"
        "done\n";
    CliRun r = cli_shell("WANT=\"tab\tx.47L\"\n\"$Z\" --json list" + opened + "\"$Z\" list | grep -c $'[\\t\\e]'\n" +
                         "WANT=\n\"$Z\" ungroup --json --dir in$'\\t'box g/G.47G" + opened,
                         dir.path());
    EXPECT_EQ(r.out, "opened\nopened\nopened\nopened\nopened\n0\nopened\n") << r.err;
    // The plain lines for people: look-alike glyphs, never the control characters.
    CliRun plain = cli_run({"list"}, dir.path());
    EXPECT_NE(plain.out.find("tab\u2032x.47L LIST"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("esc\u1D07[2J.47L LIST"), std::string::npos) << plain.out;
}
