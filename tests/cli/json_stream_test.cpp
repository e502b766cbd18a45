// A shell script drives the real program against the simulated calculator
// and reads every result as JSON lines with jq: send, screen, receive and
// list, each result with its name, kind, status word and code, path and
// size, and the summary with the counts and the exit status; and every
// command's JSON lines checked against the one layout they share.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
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
    // A receive under --json into in/ while the calculator sends X.
    CliRun receive_x() {
        int tty;
        CliChild c = cli_start_on_tty({"receive", "--json", "--port", sim.link, "--dir", "in", "--wait", "20"}, dir.path(),
                                      "Waiting for the calculator", &tty);
        sim.tell("send X");
        return cli_finish_on_tty(&c, tty);
    }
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
    CliRun received = receive_x();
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

// The keys of a JSON line's object, in order (its own, not those of the
// objects inside it), or {"<bad layout: WHY>"} when the line is not laid
// out as every JSON line is: one object, one blank after each colon and
// comma outside strings, and no other blank there.
std::vector<std::string> json_line_keys(const std::string& line) {
    std::vector<std::string> keys;
    if (line.size() < 2 || line.front() != '{' || line.back() != '}') return {"<bad layout: no object>"};
    int depth = 0;
    bool in_string = false, key_next = true;
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (in_string) {
            if (c == '\\') text += line[++i];
            else if (c == '"') in_string = false;
            else text += c;
            continue;
        }
        char next = i + 1 < line.size() ? line[i + 1] : '\0';
        char after = i + 2 < line.size() ? line[i + 2] : '\0';
        switch (c) {
        case '"':
            in_string = true;
            text.clear();
            break;
        case ':':
            if (next != ' ' || after == ' ') return {"<bad layout: after ':' at " + std::to_string(i) + ">"};
            if (depth == 1 && key_next) keys.push_back(text);
            key_next = false;
            break;
        case ',':
            if (next != ' ' || after == ' ') return {"<bad layout: after ',' at " + std::to_string(i) + ">"};
            key_next = true;
            break;
        case ' ':
            if (i == 0 || (line[i - 1] != ':' && line[i - 1] != ',')) return {"<bad layout: blank at " + std::to_string(i) + ">"};
            break;
        case '{': case '[': ++depth; key_next = c == '{'; break;
        case '}': case ']': --depth; break;
        default:
            if (std::isspace(static_cast<unsigned char>(c))) return {"<bad layout: white space>"};
        }
    }
    return keys;
}

// Every command's JSON lines have one layout and their keys in one order:
// each result (the name's and path's base64 apart, a command's own keys
// after them), the summary, a help; a usage error and a word that is no
// command end with the summary too.
TEST_F(CliJsonStream, EveryCommandWritesOneLayout) {
    FxDir calc;
    calc.write("X.47N", fx_single(0, "X", fx_bytes(10, 7)));
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    dir.write("DATA.TXT", {'1', ' ', '2', '\n'});
    mkdir((dir.path() + "/in").c_str(), 0755);
    ASSERT_TRUE(sim.start("cli-json", SIM_STORE | SIM_CONTROL, {"--load", calc.path()})) << "vx47sim did not start";
    const std::vector<std::string> result = {"type", "command", "name", "kind", "status", "code", "path", "bytes"};
    const std::vector<std::string> summary = {"type", "command", "results", "done", "counts", "messages", "exit"};
    const std::vector<std::string> help = {"type", "command", "text"};
    const std::vector<std::vector<std::string>> runs = {
        {"list", "A.47N"},
        {"show", "A.47N"},
        {"send", "--port", sim.link, "A.47N"},
        {"screen", "--port", sim.link, "shot.png"},
        {"screen", "--port", sim.link, "--every", "1", "--count", "2", "s.tif"},
        {"import", "DATA.TXT", "--as", "list", "--name", "D"},
        {"export", "A.47N", "-o", "a.txt"},
        {"print", "--lpt1", "job.prn", "A.47N"},
        {"group", "G.47G", "A.47N"},
        {"ungroup", "--dir", "in", "G.47G"},
        {"comment", "A.47N", "hi"},
        {"ports", "/dev/null"},
        {"help", "send"},
        {"send", "--help"},
        {"list", "--bogus"},
        {"frob"},
    };
    for (std::vector<std::string> args : runs) {
        const std::string shown = args[0] + (args.size() > 1 ? " " + args.back() : "");
        args.insert(args.begin(), "--json");
        CliRun r = cli_run(args, dir.path());
        std::vector<std::string> lines;
        for (size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(r.out.substr(at, end - at));
        ASSERT_FALSE(lines.empty()) << shown << r.err;
        for (const std::string& line : lines) {
            std::vector<std::string> keys = json_line_keys(line);
            keys.erase(std::remove_if(keys.begin(), keys.end(),
                                      [](const std::string& k) { return k.size() > 7 && k.substr(k.size() - 7) == "_base64"; }),
                       keys.end());
            const std::string type = line.substr(0, line.find(',') == std::string::npos ? 0 : line.find(','));
            const std::vector<std::string>& want = type == "{\"type\": \"result\"" ? result
                                                   : type == "{\"type\": \"help\""  ? help
                                                                                    : summary;
            // A result's own keys follow the common ones.
            if (&want == &result && keys.size() > want.size()) keys.resize(want.size());
            EXPECT_EQ(keys, want) << shown << ": " << line;
        }
        EXPECT_EQ(json_line_keys(lines.back()), summary) << shown << ": the last line is the summary";
    }
    // A receive's lines too, and the numbered files of screen --every are
    // named as the files a receive names in a folder: the folder joined with the name.
    CliRun received = receive_x();
    EXPECT_EQ(received.status, 0) << received.err;
    ASSERT_NE(received.out.find('\n'), std::string::npos) << received.out;
    EXPECT_EQ(json_line_keys(received.out.substr(0, received.out.find('\n'))), result) << received.out;
    CliRun every = cli_run({"--json", "screen", "--port", sim.link, "--every", "1", "--count", "1", "in/e.tif"}, dir.path());
    EXPECT_NE(every.out.find("\"path\": \"in/e-001.tif\""), std::string::npos) << every.out;
    CliRun here = cli_run({"screen", "--port", sim.link, "--every", "1", "--count", "1", "e.tif"}, dir.path());
    EXPECT_EQ(here.out, "./e-001.tif TIFF Done\n") << here.err;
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
