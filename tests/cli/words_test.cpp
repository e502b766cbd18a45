// The command line's words and options as the real program reads them:
// which first word is a command, what a mistyped one gives, help, the
// options before the command word, and the forms of an option.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "support/varfile_fixture.h"

namespace {

struct CliWords : ::testing::Test {
    FxDir dir;
    CliRun run(const std::vector<std::string>& args) { return cli_run(args, dir.path()); }
};

// A word that is no command is a usage error with the command meant, on
// standard error alone; nothing starts the full-screen program.
TEST_F(CliWords, AMistypedCommandIsAUsageErrorWithAHint) {
    struct Case {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"lsit"}, "zevo47: 'lsit' is not a command; did you mean 'list'?\n"},
        {{"-q", "--settings=x", "lsit"}, "zevo47: 'lsit' is not a command; did you mean 'list'?\n"},
        {{"sned", "A.47N"}, "zevo47: 'sned' is not a command; did you mean 'send'?\n"},
        {{"LIST"}, "zevo47: 'LIST' is not a command; did you mean 'list'?\n"},
        {{"recv"}, "zevo47: 'recv' is not a command; did you mean 'receive'?\n"},
        {{"help", "grop"}, "zevo47: 'grop' is not a command; did you mean 'group'?\n"},
        {{"frobnicate"}, "zevo47: 'frobnicate' is not a command; 'zevo47 help' lists them\n"},
    };
    for (const Case& c : cases) {
        CliRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
    }
}

// Under --json a usage error still ends the stream with its summary: exit
// 2 and the message, on the one line standard output gets; help stays text.
TEST_F(CliWords, UnderJsonAUsageErrorEndsWithTheSummary) {
    std::ofstream(dir.path() + "/NOTSET") << "not a settings file";
    struct Case {
        std::vector<std::string> args;
        const char* summary;
    } cases[] = {
        {{"--json", "send"}, "{\"type\": \"summary\", \"command\": \"send\", \"results\": 0, \"done\": 0, \"counts\": {}, "
                             "\"messages\": [\"missing operand\"], \"exit\": 2}\n"},
        {{"--json", "list", "--bogus"}, "{\"type\": \"summary\", \"command\": \"list\", \"results\": 0, \"done\": 0, "
                                        "\"counts\": {}, \"messages\": [\"unknown option --bogus\"], \"exit\": 2}\n"},
        {{"list", "--bogus", "--json"}, "{\"type\": \"summary\", \"command\": \"list\", \"results\": 0, \"done\": 0, "
                                        "\"counts\": {}, \"messages\": [\"unknown option --bogus\"], \"exit\": 2}\n"},
        {{"--json", "lsit"}, "{\"type\": \"summary\", \"command\": null, \"results\": 0, \"done\": 0, \"counts\": {}, "
                             "\"messages\": [\"'lsit' is not a command; did you mean 'list'?\"], \"exit\": 2}\n"},
        {{"--json", "export", "A.47N", "--format", "xml"},
         "{\"type\": \"summary\", \"command\": \"export\", \"results\": 0, \"done\": 0, \"counts\": {}, "
         "\"messages\": [\"--format takes text, csv, json or png, not 'xml'\"], \"exit\": 2}\n"},
        {{"--json", "--settings=NOTSET", "list"}, "{\"type\": \"summary\", \"command\": \"list\", \"results\": 0, "
                                                  "\"done\": 0, \"counts\": {}, \"messages\": [\"NOTSET is not a settings "
                                                  "file (it is not empty and does not end in a settings record): "
                                                  "name a settings file or an empty file\"], \"exit\": 2}\n"},
    };
    for (const Case& c : cases) {
        CliRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args[1];
        EXPECT_EQ(r.out, c.summary) << c.args[1] << r.err;
    }
    // "--json" as an option's value is that value.
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    CliRun value = run({"export", "A.47N", "-o", "--json"});
    EXPECT_EQ(value.status, 0) << value.err;
    EXPECT_EQ(value.out, "A REAL Done --json\n");
}

// The calculator words, a path and what is no word of letters stay the
// full-screen program's, which ends on a standard input that is no terminal.
TEST_F(CliWords, WhatIsNoCommandWordStartsTheFullScreen) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"c2"}, {"LJ", "lsit"}, {"c22"}, {"./ttyCALC", "list"}, {"-c2"}, {"--", "list"}}) {
        CliRun r = run(args);
        EXPECT_EQ(r.status, 255) << args[0] << r.err;
        EXPECT_NE(r.err.find("terminal"), std::string::npos) << args[0] << r.err;
    }
}

TEST_F(CliWords, HelpOfACommandAndOfTheCommands) {
    CliRun send_help = run({"send", "--help"});
    ASSERT_EQ(send_help.status, 0);
    EXPECT_EQ(send_help.out.rfind("Usage: zevo47 send ", 0), 0u) << send_help.out;
    // The option lines come from the command's table: each option once, with its help.
    for (const char* line : {"\n  --port=DEV ", "\n  -q, --quiet ", "\n  --json ", "\n  -h, --help "})
        EXPECT_NE(send_help.out.find(line), std::string::npos) << line << "\n" << send_help.out;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"help", "send"}, {"-h", "send"}, {"send", "-qh"}, {"-q", "help", "send"}})
        EXPECT_EQ(run(args).out, send_help.out) << args[0] << " " << args[1];
    CliRun all = run({"help"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out.rfind("Usage: zevo47 [OPTION]... COMMAND", 0), 0u) << all.out;
    EXPECT_NE(all.out.find("\n  list     list variable files\n"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("Options before the command word"), std::string::npos) << all.out;
}

// The words of a help text with one blank between them (its lines are
// wrapped and indented).
std::string words_of(const std::string& text) {
    std::string out;
    for (char c : text) {
        bool blank = c == ' ' || c == '\n';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    return out;
}

// Every help says every exit status a command gives, and what runs until
// told to stop says each signal that stops it.
TEST_F(CliWords, HelpNamesEveryExitStatusAndStoppingSignal) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"send", "--help"}, {"help", "import"}, {"help"}, {"--help"}}) {
        std::string words = words_of(run(args).out);
        EXPECT_NE(words.find(" 130 interrupted by Ctrl-C, 143 or 129 ended by SIGTERM or SIGHUP. "), std::string::npos)
            << args[0] << "\n" << words;
    }
    for (const char* command : {"receive", "screen"})
        EXPECT_NE(words_of(run({command, "--help"}).out).find(" until Ctrl-C, SIGTERM or SIGHUP"), std::string::npos)
            << command;
}

// The options all commands share may stand before the command word and
// count as if they stood after it.
// group and receive --group refuse a group file's name by one rule, in one text.
TEST_F(CliWords, AGroupFilesNameIsRefusedByOneRuleInOneText) {
    for (const char* name : {"1AB.47G", "A-B.47G", "A.B.47G", "ABCDEFGHI.47G", "AB.47L", "dir/'A.47G"}) {
        const std::string says = std::string(name) + ": a group file's name is a letter first, then letters, digits and "
                                                     "apostrophes, at most 8, then .47G\n";
        CliRun group = run({"group", name, "X.47N"});
        EXPECT_EQ(group.status, 2) << name;
        EXPECT_EQ(group.err.rfind("zevo47 group: " + says, 0), 0u) << group.err;
        // (a name taken would go on to the port, which is none)
        CliRun receive = run({"receive", "--port", dir.path() + "/NO-PORT", "--group", name});
        EXPECT_EQ(receive.status, 2) << name;
        EXPECT_EQ(receive.err.rfind("zevo47 receive: " + says, 0), 0u) << receive.err;
    }
}

TEST_F(CliWords, SharedOptionsBeforeTheCommandWord) {
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    std::ofstream(dir.path() + "/NOTSET") << "not a settings file";
    CliRun settings = run({"--settings", "NOTSET", "list"});
    EXPECT_EQ(settings.status, 2);
    EXPECT_NE(settings.err.find("NOTSET is not a settings file"), std::string::npos) << settings.err;
    CliRun json = run({"-q", "--json", "list", "A.47N"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out.rfind("{\"type\": \"result\", \"command\": \"list\", \"name\": \"A.47N\"", 0), 0u) << json.out;
    // --com1 before the word names COM1's device for the link command, from the start directory.
    CliRun com = run({"--com1", "NODEV", "send", "c1", "A.47N"});
    EXPECT_EQ(com.status, 3) << com.err;
    EXPECT_NE(com.err.find("zevo47 send: NODEV: "), std::string::npos) << com.err;
    CliRun wrong = run({"--demo", "list"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("unknown option --demo"), std::string::npos) << wrong.err;
}

// A device, printer or settings file named relative is found from the start
// directory, and messages spell it as it was typed.
TEST_F(CliWords, ALocationIsNamedAsItWasTyped) {
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    mkdir((dir.path() + "/sub").c_str(), 0755);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;
    } cases[] = {
        {{"receive", "--port", "../nope", "--wait", "1"}, 3, "zevo47 receive: ../nope: no such device\n"},
        {{"send", "--com2=../nope", "c2", "../A.47N"}, 3, "zevo47 send: ../nope: no such device\n"},
        {{"print", "--lpt1", "../nodir/x.prn", "../A.47N"}, 1,
         "zevo47 print: ../nodir/x.prn: the printer is not ready (No such file or directory)\n"},
        {{"--settings=../none", "list"}, 2, "zevo47 list: ../none: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        CliRun r = cli_run(c.args, dir.path() + "/sub");
        EXPECT_EQ(r.status, c.status) << c.args[0] << r.err;
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
}

// One option in each of its forms, and "--" before an operand that looks
// like an option.
TEST_F(CliWords, TheFormsOfAnOption) {
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    dir.write("-A.47N", fx_single(0, "A", fx_bytes(10)));
    const char* const forms[][2] = {{"-o", "O1.TXT"}, {"-oO2.TXT", nullptr}, {"--output", "O3.TXT"},
                                    {"--output=O4.TXT", nullptr}, {"--out=O5.TXT", nullptr}};
    int n = 0;
    for (const auto& form : forms) {
        std::vector<std::string> args{"export", "-q", form[0]};
        if (form[1]) args.push_back(form[1]);
        args.push_back("A.47N");
        CliRun r = run(args);
        std::string name = "O" + std::to_string(++n) + ".TXT";
        EXPECT_EQ(r.status, 0) << form[0] << r.err;
        EXPECT_EQ(r.out, "A REAL Done " + name + "\n") << form[0];
        EXPECT_TRUE(dir.exists(name)) << form[0];
    }
    CliRun dashes = run({"list", "--", "-A.47N"});
    EXPECT_EQ(dashes.status, 0) << dashes.err;
    EXPECT_EQ(dashes.out.rfind("-A.47N REAL ", 0), 0u) << dashes.out;
    CliRun unknown = run({"list", "-A.47N"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown option -A"), std::string::npos) << unknown.err;
}

// An unknown option is never echoed with its raw bytes: an escape sequence
// goes through the character set's map, for the full-screen program and
// for a command alike.
TEST_F(CliWords, AnUnknownOptionIsNamedWithoutItsRawBytes) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--bogus\x1B[2J\xFF"}, {"list", "--bogus\x1B[2J\xFF"}}) {
        CliRun r = run(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("unknown option --bogus"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\xFF'), std::string::npos) << r.err;
    }
}

}  // namespace
