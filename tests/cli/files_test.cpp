// The command line's file commands run as the real program: usage errors,
// help, list (plain and JSON read back), export, import, comment, group and
// ungroup, with each --on-exists, and that a refused command writes
// nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "cli_run.h"
#include "core/export.h"
#include "core/result.h"
#include "support/scripted_peer.h"
#include "support/varfile_fixture.h"

namespace {

// A small JSON reader for what list --json writes: objects, arrays,
// strings, numbers and true/false/null.
struct Json {
    enum Type { NUL, BOOL, NUMBER, STRING, ARRAY, OBJECT } type = NUL;
    bool b = false;
    double n = 0;
    std::string s;
    std::vector<Json> items;
    std::map<std::string, Json> fields;
    // at() throws on a key that is not there, so a field missing from the output ends the test
    // instead of passing as an empty value.
    const Json& operator[](const std::string& k) const { return fields.at(k); }
};

// A recursive descent reader. Each method starts at i and leaves i just past what it took, and ok
// once false is not set back, so one check at the end covers the whole text. The text is held by
// reference and must outlive the reader.
struct JsonReader {
    const std::string& t;
    size_t i = 0;
    bool ok = true;
    void blank() {
        while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    }
    // Takes c if it is the next character after blanks. On a mismatch the blanks are gone but the
    // character stays, so a caller can try another.
    bool take(char c) {
        blank();
        if (i < t.size() && t[i] == c) return ++i, true;
        return false;
    }
    std::string string() {
        std::string out;
        if (!take('"')) return ok = false, out;
        while (i < t.size() && t[i] != '"') {
            if (t[i] == '\\' && i + 1 < t.size()) {
                ++i;
                if (t[i] == 'u') {
                    out += static_cast<char>(std::stoi(t.substr(i + 1, 4), nullptr, 16));
                    i += 4;
                } else {
                    out += t[i];
                }
            } else {
                out += t[i];
            }
            ++i;
        }
        // The text ran out before the closing quote. The step past the quote then leaves i one
        // beyond the end, which the bounds checks in blank, take and value still handle.
        if (i >= t.size()) ok = false;
        ++i;
        return out;
    }
    // Picks the kind of value by its first character and calls itself for members and elements. An
    // empty object or array returns early, since the loops insist on at least one entry.
    Json value() {
        Json v;
        blank();
        if (i >= t.size()) return ok = false, v;
        char c = t[i];
        if (c == '{') {
            ++i;
            v.type = Json::OBJECT;
            if (take('}')) return v;
            do {
                std::string k = string();
                if (!take(':')) ok = false;
                v.fields[k] = value();
            } while (ok && take(','));
            if (!take('}')) ok = false;
        } else if (c == '[') {
            ++i;
            v.type = Json::ARRAY;
            if (take(']')) return v;
            do v.items.push_back(value());
            while (ok && take(','));
            if (!take(']')) ok = false;
        } else if (c == '"') {
            v.type = Json::STRING;
            v.s = string();
        } else if (t.compare(i, 4, "true") == 0 || t.compare(i, 5, "false") == 0) {
            v.type = Json::BOOL;
            v.b = t[i] == 't';
            i += v.b ? 4 : 5;
        } else if (t.compare(i, 4, "null") == 0) {
            i += 4;
        } else {
            size_t used = 0;
            v.type = Json::NUMBER;
            // stod reports how many characters it used: for 97 followed by a comma that is 2. With
            // no number at all it throws, so a stray character ends the test by an exception and
            // not through ok.
            v.n = std::stod(t.substr(i), &used);
            i += used;
        }
        return v;
    }
};

// The whole text must be one value: *ok is false if anything but blanks follows it, so a stray
// message after the JSON is caught.
Json parse_json(const std::string& text, bool* ok) {
    JsonReader r{text};
    Json v = r.value();
    r.blank();
    *ok = r.ok && r.i == text.size();
    return v;
}

// Each line of text as one JSON value (a line that is none fails the test).
std::vector<Json> json_lines(const std::string& text) {
    std::vector<Json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        bool ok = false;
        out.push_back(parse_json(line, &ok));
        EXPECT_TRUE(ok) << line;
    }
    return out;
}

// Each test has a directory of its own, and relative names in a command's arguments mean files in
// it.
struct CliFiles : ::testing::Test {
    FxDir dir;
    CliRun run(const std::vector<std::string>& args) { return cli_run(args, dir.path()); }
    std::string text_of(const std::string& name) {
        Bytes b = dir.read(name);
        return std::string(b.begin(), b.end());
    }
};

TEST_F(CliFiles, UsageErrorsExitTwoAndWriteNothing) {
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    dir.write("DATA.TXT", {'1', ' ', '2'});
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"send", "--bogus", "A.47N"}, "unknown option --bogus"},
        {{"send"}, "missing operand"},
        {{"comment", "A.47N"}, "missing operand"},
        {{"export", "A.47N", "B.47N"}, "extra operand"},
        {{"receive", "--on-exists", "maybe"}, "--on-exists takes"},
        {{"receive", "--group", "G.47G", "--print"}, "exclude each other"},
        {{"receive", "--group", "G.47G", "--dir", "."}, "exclude each other"},
        {{"receive", "--group", "G.TXT"}, ".47G"},
        {{"receive", "--wait", "soon"}, "--wait takes"},
        {{"receive", "--screens", "gif"}, "--screens takes"},
        {{"receive", "--print", "--screens", "png"}, "--screens is for files; --print prints screen images"},
        {{"screen", "SHOT.GIF"}, ".png"},
        {{"screen", "--scale", "0", "SHOT.PNG"}, "--scale takes"},
        {{"screen", "--scale", "3", "SHOT.TIF"}, "for .png files only"},
        {{"import", "DATA.TXT"}, "--as"},
        {{"import", "DATA.TXT", "--as", "tree"}, "--as takes"},
        {{"import", "DATA.TXT", "--as", "list", "--rows", "2"}, "for a matrix only"},
        {{"import", "DATA.TXT", "--as", "matrix", "--rows", "2"}, "--cols"},
        {{"import", "DATA.TXT", "--as", "matrix", "--rows", "256", "--cols", "1"}, "--rows takes"},
        {{"import", "DATA.TXT", "--as", "matrix", "--rows", "60", "--cols", "50"}, "too large"},
        {{"import", "DATA.TXT", "--as", "list", "--name", "TOOLONGNAME"}, "1 to 8"},
        {{"comment", "A.47N", std::string(43, 'x')}, "at most 42"},
        {{"comment", "A.47N", "caf\xc3\xa9"}, "printable ASCII"},
        {{"group", "OUT.TXT", "A.47N"}, ".47G"},
        {{"group", "NINECHARS.47G", "A.47N"}, "NINECHARS.47G: a group file's name is a letter first, then letters, digits and apostrophes, at most 8, then .47G"},
        {{"print", "--printer", "xx", "A.47N"}, "--printer takes"},
        {{"list", "-q", "--json=yes"}, "takes no value"},
    };
    for (const Case& c : cases) {
        CliRun r = run(c.args);
        std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(r.status, 2) << what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << what << "\n" << r.err;
        EXPECT_NE(r.err.find("Try 'zevo47 " + c.args[0] + " --help'"), std::string::npos) << what << "\n" << r.err;
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.47N", "DATA.TXT"})) << what;
    }
}

TEST_F(CliFiles, HelpForEveryCommandAndTheProgram) {
    const char* const commands[] = {"send", "receive", "screen", "list", "show", "export",
                                    "import", "print", "comment", "group", "ungroup", "ports"};
    CliRun all = run({"--help"});
    EXPECT_EQ(all.status, 0);
    for (const char* c : commands) {
        CliRun r = run({c, "--help"});
        EXPECT_EQ(r.status, 0) << c;
        // rfind with position 0 can match at the start alone, so this asks that the help begins
        // with the usage line.
        EXPECT_EQ(r.out.rfind(std::string("Usage: zevo47 ") + c, 0), 0u) << r.out;
        EXPECT_NE(r.out.find("Exit status"), std::string::npos) << c;
        // The line start, the two spaces and the blank after the name tie the match to the
        // command's own entry; the word print inside a sentence, for example, does not count.
        EXPECT_NE(all.out.find(std::string("\n  ") + c + " "), std::string::npos) << c << " missing in\n" << all.out;
    }
    // The full-screen options stay where they were.
    EXPECT_NE(all.out.find("--com1=DEVICE"), std::string::npos);
}

TEST_F(CliFiles, ListPlainAndJsonReadBack) {
    dir.write("L1.47L", fx_single(4, "L1", fx_data(4, 32), "List of numbers"));
    dir.write("G.47G", fx_group({fx_entry(0, "X", fx_bytes(10)), fx_entry(12, "S", {2, 0, 'h', 'i'}), fx_entry(23, "R", fx_bytes(20))}));
    dir.write("BAD.47N", fx_break(fx_single(0, "Y", fx_bytes(10)), FX_BAD_CHECKSUM));
    dir.write("\xC1" "T.47N", fx_single(0, "\xC1" "T", fx_bytes(10), "theta"));
    dir.write("NOTES.TXT", {'x'});

    CliRun plain = run({"list"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find("L1.47L LIST 99 List of numbers\n"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("BAD.47N invalid: checksum does not match\n"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("G.47G GROUP"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("\n  X REAL\n  S STRNG\n"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find("NOTES"), std::string::npos) << plain.out;

    CliRun js = run({"list", "--json", "."});
    ASSERT_EQ(js.status, 0) << js.err;
    // One object a line: a result for each file, then the summary.
    std::vector<Json> lines = json_lines(js.out);
    ASSERT_EQ(lines.size(), 5u) << js.out;
    std::map<std::string, const Json*> by_file;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const Json& o = lines[i];
        EXPECT_EQ(o["type"].s, "result");
        EXPECT_EQ(o["path"].s, o["file"].s);
        EXPECT_EQ(o["bytes"].n, o["size"].n);
        by_file[o["file"].s] = &o;
    }
    ASSERT_EQ(by_file.size(), 4u) << js.out;
    const Json& summary = lines.back();
    EXPECT_EQ(summary["type"].s, "summary");
    EXPECT_EQ(summary["results"].n, 4);
    EXPECT_EQ(summary["counts"]["Invalid File"].n, 1);
    EXPECT_EQ(summary["exit"].n, 0);   // an invalid file is listed, which is no failure
    const Json& list = *by_file.at("./L1.47L");
    EXPECT_EQ(list["kind"].s, "LIST");
    EXPECT_EQ(list["size"].n, 99);
    EXPECT_EQ(list["comment"].s, "List of numbers");
    EXPECT_TRUE(list["valid"].b);
    ASSERT_EQ(list["variables"].items.size(), 1u);
    EXPECT_EQ(list["variables"].items[0]["name"].s, "L1");
    const Json& group = *by_file.at("./G.47G");
    ASSERT_EQ(group["variables"].items.size(), 3u);
    EXPECT_EQ(group["variables"].items[2]["name"].s, "Func");   // a range by its fixed name
    EXPECT_EQ(group["variables"].items[2]["kind"].s, "RANGE");
    const Json& bad = *by_file.at("./BAD.47N");
    EXPECT_FALSE(bad["valid"].b);
    EXPECT_EQ(bad["status"].s, "Invalid File");
    EXPECT_EQ(bad["reason"].s, "checksum does not match");
    // A calculator character of a variable's name goes through the map; a
    // file name that is no UTF-8 is never given raw: its string holds
    // U+FFFD for the byte, and its bytes come in base64 beside it.
    const Json& theta = *by_file.at("./\uFFFDT.47N");
    EXPECT_EQ(theta["variables"].items[0]["name"].s, "\u03B8T");
    EXPECT_EQ(theta["file_base64"].s, "Li/BVC40N04=");   // "./\xC1T.47N"
    EXPECT_EQ(theta["path_base64"].s, "Li/BVC40N04=");
    EXPECT_EQ(js.out.find('\xC1'), std::string::npos);
    EXPECT_NE(plain.out.find("\u03B8T.47N REAL 77 theta\n"), std::string::npos) << plain.out;

    CliRun missing = run({"list", "NOPE"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("NOPE: No such file or directory"), std::string::npos) << missing.err;
}

// A folder's files in name order, one entry each as it is read: a link
// to a file counts as the file; a directory, a FIFO or a link to nothing
// of a variable file's name is no file and is left out.
TEST_F(CliFiles, ListTakesTheFolderInNameOrderAndOnlyItsFiles) {
    dir.write("B.47L", fx_single(4, "B", fx_data(4, 32)));
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    ASSERT_EQ(symlink("B.47L", (dir.path() + "/C.47L").c_str()), 0);
    ASSERT_EQ(symlink("NONE.47L", (dir.path() + "/GONE.47L").c_str()), 0);
    ASSERT_EQ(mkdir((dir.path() + "/D.47L").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((dir.path() + "/F.47N").c_str(), 0600), 0);
    CliRun plain = run({"list", "."});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "./A.47N REAL 76 Fixture file\n./B.47L LIST 98 Fixture file\n./C.47L LIST 98 Fixture file\n");
}

// A message names a path whose bytes are no text (an escape sequence, a
// byte that is no UTF-8) through the character set's map: no raw byte
// reaches the terminal, whether the file is missing or not a variable file.
TEST_F(CliFiles, MessagesNeverCarryARawByteOfAName) {
    // 0x1B begins a terminal escape sequence and 0xFF occurs nowhere in UTF-8. Just junk is
    // written to the directory, so one run meets a file that is absent and the other a file that
    // is no variable file.
    const std::string missing = "A\x1B[7mB\xFF.47L", junk = "J\x1B[7mK\xFF.47L";
    dir.write(junk, {'j', 'u', 'n', 'k'});
    for (const char* command : {"show", "export", "send"}) {
        for (const std::string& name : {missing, junk}) {
            SCOPED_TRACE(std::string(command) + " " + name);
            CliRun r = run({command, name});
            EXPECT_NE(r.status, 0);
            EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find('\xFF'), std::string::npos) << r.err;
            // The printable part of the sequence must still be there, which shows that the message
            // names the file and that the two checks above did not pass on an empty text.
            EXPECT_NE(r.err.find("[7m"), std::string::npos) << r.err;
        }
    }
}

// The export text of a variable file as the rules make it, for comparing.
std::string export_text_of(const Bytes& file) {
    // Calls the renderer in this process, so the program's output can be compared with the text it
    // gives for the same data section.
    std::string out;
    // The string to append to comes in through ctx, so the lambda captures nothing and can serve
    // as a plain function pointer.
    auto sink = [](void* ctx, const uint8_t* data, uint16_t n) -> int16_t {
        static_cast<std::string*>(ctx)->append(reinterpret_cast<const char*>(data), n);
        return RES_OK;
    };
    Bytes section = fx_section(file);
    EXPECT_EQ(export_render(section.data(), static_cast<uint16_t>(section.size()), sink, &out), RES_OK);
    return out;
}

TEST_F(CliFiles, ImportThenExportRoundTrip) {
    std::ofstream(dir.path() + "/NUMS.TXT") << "1 2.5\r\n-3 // a comment\r\n4E2\r\n";
    CliRun imp = run({"import", "NUMS.TXT", "--as", "list", "--name", "nl", "-o", "."});
    ASSERT_EQ(imp.status, 0) << imp.err;
    EXPECT_EQ(imp.out, "NL LIST Done ./NL.47L\n");
    ASSERT_TRUE(dir.exists("NL.47L"));
    std::string want = export_text_of(dir.read("NL.47L"));
    EXPECT_NE(want.find("2.5"), std::string::npos) << want;

    CliRun exp = run({"export", "NL.47L", "-o", "out.txt"});
    ASSERT_EQ(exp.status, 0) << exp.err;
    EXPECT_EQ(exp.out, "NL LIST Done out.txt\n");
    EXPECT_EQ(text_of("out.txt"), want);
    CliRun to_stdout = run({"export", "NL.47L", "-o", "-"});
    EXPECT_EQ(to_stdout.status, 0);
    EXPECT_EQ(to_stdout.out, want);

    // An existing output: each --on-exists.
    std::ofstream(dir.path() + "/old.txt") << "keep me";
    struct Case {
        const char* mode;
        int status;
        const char* out;
        const char* file;
        const char* old_text;
    } cases[] = {
        {"fail", 1, "NL LIST Not Accepted old.txt\n", nullptr, "keep me"},
        {"skip", 1, "NL LIST Skipped old.txt\n", nullptr, "keep me"},
        {"rename", 0, "NL LIST Done old1.txt\n", "old1.txt", "keep me"},
        {"overwrite", 0, "NL LIST Done old.txt\n", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        CliRun r = run({"export", "NL.47L", "-o", "old.txt", "--on-exists", c.mode});
        EXPECT_EQ(r.status, c.status) << c.mode << r.err;
        EXPECT_EQ(r.out, c.out) << c.mode;
        if (c.file) {
            EXPECT_EQ(text_of(c.file), want) << c.mode;
        }
        EXPECT_EQ(text_of("old.txt"), c.old_text ? c.old_text : want) << c.mode;
    }
}

// A list whose count word says 9 elements while its data hold 2 (length and
// checksum right) is invalid for every command that reads it, with the
// reason, and nothing is written from it.
TEST_F(CliFiles, CountsThatDisagreeWithTheDataMakeAFileInvalidEverywhere) {
    const Bytes nine_of_two = fx_entry(4, "L9", Bytes{9, 0} + fx_bytes(20));
    dir.write("L9.47L", fx_file(nine_of_two));
    dir.write("G9.47G", fx_group({fx_entry(0, "X", fx_bytes(10)), nine_of_two}));
    dir.write("X.47N", fx_single(0, "X", fx_bytes(10)));
    mkdir((dir.path() + "/OUT").c_str(), 0755);
    const std::string why = "L9: a count of 9 elements needs 92 data bytes, it has 22";
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"list", "L9.47L"}, "L9.47L invalid: " + why},
        {{"list", "G9.47G"}, "G9.47G invalid: " + why},
        {{"show", "L9.47L"}, "L9.47L: " + why},
        {{"export", "L9.47L", "-o", "OUT/L9.TXT"}, "L9.47L: " + why},
        {{"group", "OUT/G.47G", "X.47N", "L9.47L"}, "L9.47L: " + why},
        {{"ungroup", "--dir", "OUT", "G9.47G"}, "G9.47G: " + why},
        {{"comment", "L9.47L", "new"}, "L9.47L: " + why},
    };
    const Bytes before = dir.read("L9.47L");
    for (const Case& c : cases) {
        CliRun r = run(c.args);
        EXPECT_EQ(r.status, c.args[0] == "list" ? 0 : 1) << c.args[0] << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << c.args[0] << "\n" << r.out << r.err;
        EXPECT_TRUE(dir.names("OUT").empty()) << c.args[0];
    }
    EXPECT_EQ(dir.read("L9.47L"), before);
}

// A variable's file keeps its name within the calculator's 8 characters
// (the variable gets the new name); a file of this system keeps its whole
// name with the number after it.
TEST_F(CliFiles, RenameKeepsAVariablesNameWithinEightCharacters) {
    std::ofstream(dir.path() + "/N.TXT") << "1 2";
    ASSERT_EQ(run({"import", "N.TXT", "--as", "list", "--name", "N", "-o", "."}).status, 0);
    // The stem gives way to the number: COPYDISP, COPYDIS1 .. COPYDIS9, COPYDI10.
    for (const char* f : {"COPYDISP", "COPYDIS1", "COPYDIS2", "COPYDIS3", "COPYDIS4", "COPYDIS5", "COPYDIS6",
                          "COPYDIS7", "COPYDIS8", "COPYDIS9"}) {
        ASSERT_EQ(run({"import", "N.TXT", "--as", "list", "--name", f, "-o", "."}).status, 0) << f;
        std::ofstream(dir.path() + "/" + f + ".TXT") << "x";
    }
    CliRun r = run({"import", "N.TXT", "--as", "list", "--name", "COPYDISP", "-o", ".", "--on-exists", "rename"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "COPYDI10 LIST Done ./COPYDI10.47L\n");
    CliRun listed = run({"list", "--json", "COPYDI10.47L"});
    EXPECT_NE(listed.out.find("\"variables\": [{\"name\": \"COPYDI10\""), std::string::npos) << listed.out;
    r = run({"export", "N.47L", "-o", "COPYDISP.TXT", "--on-exists", "rename"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(dir.exists("COPYDISP1.TXT"));
    EXPECT_EQ(dir.read("COPYDIS1.TXT"), (Bytes{'x'}));
    // Found without regard to case, as the data directory's names are.
    std::ofstream(dir.path() + "/lower.txt") << "x";
    r = run({"export", "N.47L", "-o", "LOWER.TXT"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("LOWER.TXT: exists"), std::string::npos) << r.err;
}

TEST_F(CliFiles, ImportRefusals) {
    std::ofstream(dir.path() + "/BAD.TXT") << "1 2\r\n3 x 4\r\n";
    std::ofstream(dir.path() + "/M.TXT") << "1 2 3 4 5 6";
    mkdir((dir.path() + "/SUB").c_str(), 0755);
    std::ofstream(dir.path() + "/CON.TXT") << "7 8";   // a DOS device's name is an ordinary text file here
    std::ofstream(dir.path() + "/HW.TXT") << "Hello, world\n";
    std::ofstream(dir.path() + "/HWQ.TXT") << "\"Hello, world\"\n";
    std::ofstream(dir.path() + "/HWJ.TXT") << "{\"name\": \"HW\", \"kind\": \"string\", \"value\": \"Hello, world\"}\n";
    std::ofstream(dir.path() + "/P.TXT") << "Disp 1\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;
        const char* stored;   // a file that must appear, or nullptr
    } cases[] = {
        {{"import", "BAD.TXT", "--as", "vector", "-o", "."}, 1, "BAD.TXT:2:3: \"x\": expected a number", nullptr},
        {{"import", "NONE.TXT", "--as", "list", "-o", "."}, 1, "NONE.TXT: No such file or directory", nullptr},
        {{"import", "SUB", "--as", "list", "-o", "."}, 1, "SUB: Is a directory", nullptr},
        {{"import", "M.TXT", "--as", "matrix", "--rows", "2", "--cols", "3", "-o", "."}, 0, "", "M.47M"},
        {{"import", "CON.TXT", "--as", "vector", "--name", "V", "-o", "."}, 0, "", "V.47V"},
        // A name is typed as a text file holds it: its calculator characters by their glyphs or spellings.
        {{"import", "P.TXT", "--as", "program", "--name", "\u03B8A"}, 1, "zevo47 import: \u03B8A: the name cannot name a file", nullptr},
        {{"import", "P.TXT", "--as", "program", "--name", "A\\theta"}, 1, "zevo47 import: A\u03B8: the name cannot name a file", nullptr},
        {{"import", "P.TXT", "--as", "program", "--name", "A\u20AC"}, 2, "--name A\u20AC: \"\u20AC\": expected a character of the calculator", nullptr},
        {{"import", "P.TXT", "--as", "program", "--name", "\u03B8\u03B8\u03B8\u03B8\u03B8"}, 1, "the name cannot name a file", nullptr},
        // What to do next is said.
        {{"import", "HW.TXT", "--as", "string"}, 1, "zevo47 import: HW.TXT:1:8: \"world\": expected one cell holding the string (a text with a comma or a line end is quoted: \"Hello, world\"); or as JSON (--format json): {\"name\": \"HW\", \"kind\": \"string\", \"value\": \"Hello, world\"}\n", nullptr},
        // and what it says works.
        {{"import", "HWQ.TXT", "--as", "string"}, 0, "", "HWQ.47S"},
        {{"import", "HWJ.TXT", "--as", "string", "--format", "json"}, 0, "", "HW.47S"},
        {{"import", "-", "--name", "Q"}, 2, "--as list|vector|matrix|real|complex|constant|string|program|equation|picture is needed, or --format json|png", nullptr},
    };
    for (const Case& c : cases) {
        size_t before = dir.names().size();
        CliRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(dir.names().size(), before + (c.stored ? 1 : 0)) << c.args[1];   // a refusal writes nothing
        if (c.stored) {
            EXPECT_TRUE(dir.exists(c.stored)) << r.out << r.err;
        }
    }
}

// A variable named after its file: a name cut to 8 characters is said,
// and a refusal names the rule broken and shows the name as the file's
// name gives it (not cut, not in capitals).
TEST_F(CliFiles, ImportSaysHowAFileNameBecameTheVariablesName) {
    const std::string rule = "; a variable's name is a letter first, then letters, digits and apostrophes, at most 8";
    struct Case {
        std::string file;
        int status;
        std::string err;
        const char* stored;   // the file that must appear, or nullptr
        std::string out;      // the result line's end
    } cases[] = {
        {"measurements.csv", 0,
         "zevo47 import: measurements.csv: the variable's name is MEASUREM, the file's name cut to 8 characters "
         "(--name NAME gives another)\n",
         "MEASUREM.47L", "MEASUREM LIST Done ./MEASUREM.47L\n"},
        {"short.csv", 0, "", "SHORT.47L", "SHORT LIST Done ./SHORT.47L\n"},
        // A refused name names no path: nothing was written.
        {"data-2024.csv", 1,
         "zevo47 import: data-2024: the name cannot name a file: '-' is no letter, digit or apostrophe" + rule + "; skipped\n",
         nullptr, "DATA-202 LIST Skipped\n"},
        {"caf\u00E9.csv", 1,
         "zevo47 import: caf\u00E9: the name cannot name a file: '\u00E9' is no letter, digit or apostrophe" + rule +
             "; skipped\n",
         nullptr, " LIST Skipped\n"},
        {"2024.csv", 1, "zevo47 import: 2024: the name does not start with a letter" + rule + "; skipped\n", nullptr,
         "2024 LIST Skipped\n"},
        {"ab'c.csv", 1,
         "zevo47 import: ab'c: the name cannot name a file: an apostrophe stands only in Q' and, for an equation, in "
         "Q'1 to Q'9; skipped\n",
         nullptr, "AB'C LIST Skipped\n"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir.path() + "/" + c.file) << "1\n2\n";
        size_t before = dir.names().size();
        CliRun r = run({"import", c.file, "--as", "list"});
        EXPECT_EQ(r.status, c.status) << c.file;
        EXPECT_EQ(r.err, c.err) << c.file;
        EXPECT_TRUE(r.out.size() >= c.out.size() && r.out.compare(r.out.size() - c.out.size(), c.out.size(), c.out) == 0)
            << c.file << ": " << r.out;
        EXPECT_EQ(dir.names().size(), before + (c.stored ? 1 : 0)) << c.file;
        if (c.stored) {
            EXPECT_TRUE(dir.exists(c.stored)) << c.file << r.out;
        }
    }
    // A name of calculator characters that no file name holds: the JSON path is null.
    std::ofstream(dir.path() + "/P.TXT") << "Disp 1\n";
    CliRun r = run({"--json", "import", "P.TXT", "--as", "program", "--name", "\u03B8A"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("{\"type\": \"result\", \"command\": \"import\", \"name\": \"\u03B8A\", \"kind\": \"PRGM\", "
                          "\"status\": \"Skipped\", \"code\": -9, \"path\": null, \"bytes\": null}\n", 0), 0u) << r.out;
}

TEST_F(CliFiles, CommentRewritesOnlyTheComment) {
    Bytes file = fx_single(4, "L1", fx_data(4, 30));
    dir.write("L1.47L", file);
    dir.write("WRONG.47N", fx_single(4, "W", fx_data(4, 30)));   // a list under a real's extension
    CliRun r = run({"comment", "L1.47L", "Lab 3, run 2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "L1.47L LIST Done\n");
    Bytes now = dir.read("L1.47L");
    std::string field(now.begin() + 11, now.begin() + 53);
    EXPECT_EQ(field, "Lab 3, run 2" + std::string(30, ' '));
    EXPECT_EQ(Bytes(now.begin() + 53, now.end()), Bytes(file.begin() + 53, file.end()));
    // list shows the comment without the blanks that pad its field.
    EXPECT_EQ(run({"list", "L1.47L"}).out, "L1.47L LIST " + std::to_string(now.size()) + " Lab 3, run 2\n");
    std::vector<Json> lines = json_lines(run({"list", "--json", "L1.47L"}).out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["comment"].s, "Lab 3, run 2");
    CliRun wrong = run({"comment", "WRONG.47N", "x"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("WRONG.47N: the extension does not match"), std::string::npos) << wrong.err;
}

TEST_F(CliFiles, GroupAndUngroupWithEachOnExists) {
    Bytes a = fx_entry(0, "A", fx_bytes(10)), s = fx_entry(12, "S", {2, 0, 'h', 'i'});
    dir.write("A.47N", fx_file(a));
    dir.write("S.47S", fx_file(s));
    mkdir((dir.path() + "/OUT").c_str(), 0755);
    CliRun g = run({"group", "OUT/BOTH.47G", "A.47N", "S.47S"});
    ASSERT_EQ(g.status, 0) << g.err;
    EXPECT_EQ(g.out, "A REAL Done A.47N\nS STRNG Done S.47S\nOUT/BOTH.47G GROUP Done\n");
    EXPECT_EQ(fx_section(dir.read("OUT/BOTH.47G")), a + s);

    CliRun twice = run({"group", "OUT/T.47G", "A.47N", "./A.47N"});
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find("named twice"), std::string::npos) << twice.err;
    CliRun nested = run({"group", "OUT/T.47G", "OUT/BOTH.47G"});
    EXPECT_EQ(nested.status, 1);
    EXPECT_NE(nested.err.find("cannot go into a group"), std::string::npos) << nested.err;

    // Ungroup into a folder that already holds A: each --on-exists.
    Bytes old_a = fx_single(0, "A", fx_bytes(10, 99));
    struct Case {
        const char* mode;
        int status;
        const char* out;
        const char* renamed;
        bool replaced;
    } cases[] = {
        {"fail", 1, "A REAL Skipped U_fail/A.47N\nS STRNG Done U_fail/S.47S\n", nullptr, false},
        {"skip", 1, "A REAL Skipped U_skip/A.47N\nS STRNG Done U_skip/S.47S\n", nullptr, false},   // skipped: not done
        {"rename", 0, "A1 REAL Done U_rename/A1.47N\nS STRNG Done U_rename/S.47S\n", "A1.47N", false},
        {"overwrite", 0, "A REAL Done U_overwrite/A.47N\nS STRNG Done U_overwrite/S.47S\n", nullptr, true},
    };
    for (const Case& c : cases) {
        std::string sub = std::string("U_") + c.mode;
        mkdir((dir.path() + "/" + sub).c_str(), 0755);
        dir.write(sub + "/A.47N", old_a);
        CliRun u = run({"ungroup", "--dir", sub, "--on-exists", c.mode, "OUT/BOTH.47G"});
        EXPECT_EQ(u.status, c.status) << c.mode << u.err;
        EXPECT_EQ(u.out, c.out) << c.mode << u.err;
        EXPECT_EQ(fx_section(dir.read(sub + "/S.47S")), s) << c.mode;
        EXPECT_EQ(dir.read(sub + "/A.47N") == old_a, !c.replaced) << c.mode;
        if (c.replaced) {
            EXPECT_EQ(fx_section(dir.read(sub + "/A.47N")), a);
        }
        if (c.renamed) {
            EXPECT_EQ(fx_section(dir.read(sub + "/" + c.renamed)), fx_entry(0, "A1", fx_bytes(10)));
        }
        if (std::string(c.mode) == "fail") {
            EXPECT_NE(u.err.find("A.47N: a file of that name exists"), std::string::npos) << u.err;
        }
    }
}

// A result names the file as it is on disk, with its size: a file of
// other letter case that was replaced keeps its spelling, and a new file's
// name is in capitals whatever case it was given in.
TEST_F(CliFiles, AResultNamesTheFileAsItIsOnDisk) {
    Bytes a = fx_entry(0, "A", fx_bytes(10));
    dir.write("G.47G", fx_group({fx_entry(4, "L1", fx_data(4, 22)), a}));
    dir.write("A.47N", fx_file(a));
    dir.write("COUNT.47P", fx_single(18, "COUNT", {4, 0, 0, 'C', 'l', 'S'}));
    mkdir((dir.path() + "/low").c_str(), 0755);
    for (const char* old : {"low/l1.47l", "low/a.47n", "low/count.txt"}) dir.write(old, Bytes{'o', 'l', 'd'});
    std::ofstream(dir.path() + "/N.TXT") << "1 2 3";
    struct Case {
        std::vector<std::string> args;
        std::string path;   // the path the result names, which is on disk
    } cases[] = {
        {{"import", "N.TXT", "--as", "list", "--name", "L1", "-o", "low"}, "low/l1.47l"},
        {{"ungroup", "--dir", "low", "G.47G"}, "low/a.47n"},
        {{"export", "COUNT.47P", "-o", "low/COUNT.TXT"}, "low/count.txt"},
        {{"group", "low/both.47g", "A.47N"}, "low/BOTH.47G"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--on-exists", "overwrite", "--json"});
        CliRun r = run(args);
        EXPECT_EQ(r.status, 0) << c.args[0] << r.err;
        std::vector<Json> lines = json_lines(r.out);
        ASSERT_GE(lines.size(), 2u) << r.out;
        const Json& result = lines[lines.size() - 2];   // the file's line comes last
        EXPECT_EQ(result["path"].s, c.path) << r.out;
        ASSERT_TRUE(dir.exists(c.path)) << c.args[0];
        EXPECT_EQ(result["bytes"].n, static_cast<double>(dir.read(c.path).size())) << r.out;
    }
    EXPECT_EQ(dir.names("low"), (std::vector<std::string>{"BOTH.47G", "a.47n", "count.txt", "l1.47l"}));
}

// Like ls and cp, the commands work in the current directory unless told
// otherwise, whatever data directory the full-screen program's settings
// keep (here another folder, then one that is gone); a folder that is named
// and missing is said, and nothing is written.
TEST_F(CliFiles, CommandsWorkInTheCurrentDirectory) {
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    dir.write("G.47G", fx_group({fx_entry(0, "X", fx_bytes(10))}));
    std::ofstream(dir.path() + "/N.TXT") << "1 2";
    mkdir((dir.path() + "/OTHER").c_str(), 0755);
    for (const std::string& data_dir : {dir.path() + "/OTHER", std::string("/nonexistent/zevo47")}) {
        SCOPED_TRACE(data_dir);
        Bytes rec(77, 0);   // the settings record: tag, port, printer type, data directory
        std::memcpy(rec.data(), "KELPSET", 7);
        rec[8] = 1;
        std::memcpy(rec.data() + 10, data_dir.c_str(), data_dir.size());
        dir.write("SET", rec);
        CliRun list = run({"--settings=SET", "list"});
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_EQ(list.out.rfind("A.47N REAL ", 0), 0u) << list.out;
        CliRun imp = run({"import", "--settings=SET", "N.TXT", "--as", "list", "--name", "NL", "--on-exists", "overwrite"});
        EXPECT_EQ(imp.status, 0) << imp.err;
        EXPECT_EQ(imp.out, "NL LIST Done ./NL.47L\n");
        CliRun ungroup = run({"ungroup", "--settings=SET", "G.47G", "--on-exists", "overwrite"});
        EXPECT_EQ(ungroup.status, 0) << ungroup.err;
        EXPECT_EQ(ungroup.out, "X REAL Done ./X.47N\n");
        EXPECT_TRUE(dir.exists("NL.47L") && dir.exists("X.47N"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() + "/OTHER"));
    // An empty folder lists nothing, and standard error says which folder it was.
    CliRun empty = run({"list", "OTHER"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, "zevo47 list: no variable files in OTHER\n");
    CliRun here = cli_run({"list"}, dir.path() + "/OTHER", dir.path());
    EXPECT_EQ(here.err, "zevo47 list: no variable files in " + dir.path() + "/OTHER\n");
    // A named folder that is not there: said, with nothing written.
    const std::vector<std::string> before = dir.names();
    struct Case {
        std::vector<std::string> args;
    } missing[] = {{{"ungroup", "--dir", "NOPE", "G.47G"}}, {{"import", "N.TXT", "--as", "list", "-o", "NOPE"}},
                   {{"export", "A.47N", "-o", "NOPE/A.TXT"}}, {{"group", "NOPE/G2.47G", "A.47N"}}};
    for (const Case& c : missing) {
        CliRun r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_NE(r.err.find("NOPE: No such file or directory"), std::string::npos) << c.args[0] << ": " << r.err;
        EXPECT_EQ(dir.names(), before) << c.args[0];
    }
}

TEST_F(CliFiles, RefusalsThatLoseNothing) {
    Bytes list = fx_single(4, "L1", Bytes{2, 0} + Bytes(20, 0));   // a list of two numbers: it exports
    dir.write("L1.47L", list);
    dir.write("F.47R", fx_single(23, "Func", fx_bytes(20)));
    dir.write("G.47G", fx_group({fx_entry(23, "Func", fx_bytes(20)), fx_entry(0, "A", fx_bytes(10))}));
    std::ofstream(dir.path() + "/NOTSET") << "not a settings file";
    std::ofstream(dir.path() + "/N.TXT") << "1 2";
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"export", "L1.47L", "-o", "./L1.47L", "--on-exists", "overwrite"}, 1, "the output is the file being exported"},
        {{"list", "--settings=NOTSET", "L1.47L"}, 2, "NOTSET is not a settings file"},
        {{"list", "--settings=" + dir.path() + "/none", "L1.47L"}, 2, "none: No such file or directory"},
        {{"send", "--port", dir.path() + "/none", "F.47R", "G.47G"}, 1, "G.47G: one range of each kind"},
        {{"import", "N.TXT", "--as", "list", "--name", "..", "-o", "."}, 2, "does not start with a point"},
    };
    for (const Case& c : cases) {
        CliRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1] << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(dir.read("L1.47L"), list);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"F.47R", "G.47G", "L1.47L", "N.TXT", "NOTSET"}));
    // A directory where a variable's file would go: said, with the path as the user wrote it.
    mkdir((dir.path() + "/UD").c_str(), 0755);
    mkdir((dir.path() + "/UD/A.47N").c_str(), 0755);
    CliRun u = run({"ungroup", "--dir", "UD", "G.47G"});
    EXPECT_EQ(u.status, 1);
    // A line names the file as it is on disk (names land in capitals); one
    // that wrote nothing names none, the message does.
    EXPECT_EQ(u.out, "Func RANGE Done UD/FUNC.47R\nA REAL Cannot open file\n");
    EXPECT_TRUE(dir.exists("UD/FUNC.47R"));
    EXPECT_NE(u.err.find("UD/A.47N: Is a directory"), std::string::npos) << u.err;
    // Help that cannot be written is not a success.
    int status = std::system(("cd " + dir.path() + " && " + CLI_PROGRAM + " send --help >/dev/full 2>/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST_F(CliFiles, PortsSaysOfEachDeviceWhetherItOpens) {
    CliRun r = run({"ports"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  ", 0) == 0) continue;   // what is known of the device above
        EXPECT_EQ(line.rfind("/dev/", 0), 0u) << line;
        bool available = line.size() > 10 && line.compare(line.size() - 10, 10, " available") == 0;
        EXPECT_TRUE(available || line.find(" unavailable: ") != std::string::npos) << line;
    }
    if (r.out.empty()) {
        EXPECT_NE(r.err.find("no serial devices found"), std::string::npos) << r.err;
    }
}

}  // namespace
