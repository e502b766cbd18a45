// export and import as the real program runs them: the forms written for
// each kind, what is refused (groups among them), the round trip of every
// demo file through each format it has (the whole file by JSON and PNG),
// the messages of a bad text (file, line, column, text, what was
// expected), the limits, standard input and the comment import is given.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli_run.h"
#include "support/varfile_fixture.h"

namespace {

namespace fs = std::filesystem;

struct CliText : ::testing::Test {
    FxDir dir;
    void SetUp() override {
        std::string cmd = std::string(ZEVO_BINARY_DIR "/tools/demo/vx47demo --make ") + dir.path() + " >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    CliRun run(const std::vector<std::string>& args, const std::string& stdin_path = "") {
        return cli_run(args, dir.path(), "", stdin_path);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir.path() + "/" + name) << text; }
    // A file by its path (absolute, or in the directory).
    Bytes read(const std::string& path) {
        std::ifstream in(path[0] == '/' ? path : dir.path() + "/" + path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(CliText, ExportWritesEachKindInItsForms) {
    const std::string count = "ClLCD\n0\u2192A\nLbl TOP\nA+1\u2192A\nDisp A\nIf A<5\nGoto TOP\nsin (\u03C0/4)\u2192B\nDisp \"DONE\"\n";
    struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"COUNT.47P"}, count},
        {{"COUNT.47P", "--ascii"}, "ClLCD\n0\\->A\nLbl TOP\nA+1\\->A\nDisp A\nIf A<5\nGoto TOP\nsin (\\pi/4)\\->B\nDisp \"DONE\"\n"},
        {{"NOTES.47P"}, "REMEMBER: CHARGE THE BATTERIES\n"},
        {{"EQ.47E", "--format", "text"}, "sin x+x\u00B2/4\n"},
        {{"EQ.47E", "--newline", "crlf"}, "sin x+x\u00B2/4\r\n"},
        {{"MAT.47M", "--format", "csv"}, "1,2\r\n3,4\r\n"},
        {{"MAT.47M", "--format", "csv", "--newline", "lf"}, "1,2\n3,4\n"},
        {{"A.47N", "--format", "csv"}, "3.1415926535898\r\n"},
        {{"A.47N"}, "\r\n//A\r\n           3.14159265359\r\n"},
        {{"A.47N", "--newline", "lf"}, "\n//A\n           3.14159265359\n"},
        {{"L1.47L", "--format", "json"},
         "{\"name\": \"L1\", \"kind\": \"list\", \"complex\": false, \"comment\": \"List file dated 11/08/93, 11:42\", "
         "\"value\": [1, 2.5, -3]}\n"},
        {{"S.47S", "--format", "csv"}, "HELLO WORLD\r\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"export"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", "-"});
        CliRun r = run(args);
        EXPECT_EQ(r.status, 0) << c.args[0] << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[0];
    }
    // Without -o the file is named after the input, with the format's extension.
    CliRun r = run({"export", "MAT.47M", "--format", "json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(dir.exists("MAT.JSON"));
    EXPECT_EQ(r.out.rfind("MAT MATRX Done ./MAT.JSON", 0), 0u) << r.out;
    dir.write("m2.47M", read("MAT.47M"));
    r = run({"export", "m2.47M", "--format", "csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.path() + "/m2.csv"));
}

// A good file that export does not take (its kind, or the format asked)
// is refused as such, never called broken, and its line names the variable.
TEST_F(CliText, ExportRefusesWhatItDoesNotWriteAndWritesNothing) {
    struct {
        std::vector<std::string> args;
        const char* says;
        const char* line;
    } cases[] = {
        {{"DEMO.47G"}, "DEMO.47G: a GROUP file is not exported", "DEMO GROUP Not Accepted DEMO.47G\n"},
        {{"BACKUP.47B"}, "a BCKUP file is not exported", "BACKUP BCKUP Not Accepted BACKUP.47B\n"},
        {{"GFUNC.47D"}, "a GDB variable is not exported", "GFUNC GDB Not Accepted GFUNC.47D\n"},
        {{"COUNT.47P", "--format", "csv"}, "a PRGM variable is exported as text only", "COUNT PRGM Not Accepted COUNT.47P\n"},
        {{"FUNC.47R", "--format", "json"}, "a RANGE variable is exported as text only", "Func RANGE Not Accepted FUNC.47R\n"},
        {{"A.47N", "--format", "png"}, "a REAL variable is exported as text, CSV or JSON", "A REAL Not Accepted A.47N\n"},
        {{"PIC1.47I", "--format", "csv"}, "a PIC variable is exported as PNG only", "PIC1 PIC Not Accepted PIC1.47I\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"export"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", "OUT"});
        CliRun r = run(args);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, c.line);
        EXPECT_FALSE(dir.exists("OUT")) << c.args[0];
    }
    // A file that is no variable file is what is invalid.
    dir.write("JUNK.47N", Bytes{'j', 'u', 'n', 'k'});
    CliRun junk = run({"export", "JUNK.47N", "-o", "OUT"});
    EXPECT_EQ(junk.status, 1);
    EXPECT_EQ(junk.out, "JUNK.47N REAL Invalid File\n");
}

// An option that the format written has no use for is a usage error that
// says what the option is for, and nothing is written; the format the kind
// gives counts as one asked for, and a format asked for is judged before
// the file is read.
TEST_F(CliText, ExportRefusesAnOptionTheFormatHasNoUseFor) {
    struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"L1.47L", "--scale", "2"}, "--scale is for PNG (a picture or screen image), not the ASCII layout of a LIST variable"},
        {{"COUNT.47P", "--scale", "2"}, "--scale is for PNG (a picture or screen image), not the text of a PRGM variable"},
        {{"MAT.47M", "--format", "csv", "--scale", "2"}, "--scale is for PNG (a picture or screen image), not CSV"},
        {{"L1.47L", "--format", "json", "--newline", "crlf"}, "--newline is for text and CSV, not JSON"},
        {{"PIC1.47I", "--newline", "crlf"}, "--newline is for text and CSV, not PNG"},
        {{"PIC1.47I", "--ascii"}, "--ascii is for a program's or equation's text, CSV and JSON, not PNG"},
        {{"S.47S", "--ascii"}, "--ascii is for a program's or equation's text, CSV and JSON, not the ASCII layout of a "
                               "STRNG variable"},
        {{"NONE.47L", "--format", "json", "--newline", "lf"}, "--newline is for text and CSV, not JSON"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"export"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", "OUT"});
        CliRun r = run(args);
        EXPECT_EQ(r.status, 2) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(r.err.rfind(std::string("zevo47 export: ") + c.says + "\nUsage: zevo47 export ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(dir.exists("OUT")) << c.args[0] << " " << c.args[1];
    }
    // Where the options apply they are taken.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"PIC1.47I", "--scale", "3"},
                                               {"EQ.47E", "--ascii", "--newline", "crlf"},
                                               {"L1.47L", "--format", "csv", "--ascii", "--newline", "lf"},
                                               {"S.47S", "--format", "json", "--ascii"}}) {
        std::vector<std::string> full{"export"};
        full.insert(full.end(), args.begin(), args.end());
        full.insert(full.end(), {"-o", "-"});
        CliRun r = run(full);
        EXPECT_EQ(r.status, 0) << args[0] << r.err;
        EXPECT_FALSE(r.out.empty()) << args[0];
    }
}

// The variable's data section of a file.
Bytes section_of(const Bytes& file) { return fx_section(file); }

// Every demo file that has a text form comes back byte for byte through it:
// numbers and strings by CSV and by JSON, programs and equations by their
// text (plain text as plain text, tokens through the tokenizer). JSON
// carries the file's comment, so the whole file comes back; CSV and the
// text do not, and the file gets the default comment.
TEST_F(CliText, EveryDemoFileComesBackThroughEachFormat) {
    struct Kind {
        char letter;
        const char* as;
    };
    const Kind kinds[] = {{'N', "real"}, {'C', "complex"}, {'K', "constant"}, {'L', "list"},
                          {'V', "vector"}, {'M', "matrix"}, {'S', "string"}, {'P', "program"}, {'E', "equation"}};
    fs::create_directory(dir.path() + "/back");
    int seen = 0;
    for (const auto& f : fs::recursive_directory_iterator(dir.path())) {
        std::string ext = f.path().extension().string(), file = f.path().string();
        if (ext.size() != 4 || ext.compare(0, 3, ".47") != 0 || f.path().parent_path().filename() == "back") continue;
        const Kind* kind = nullptr;
        for (const Kind& k : kinds)
            if (ext[3] == k.letter) kind = &k;
        if (!kind) continue;
        Bytes original = read(file);
        ASSERT_GT(original.size(), 70u) << file;
        std::string name(original.begin() + 61, original.begin() + 61 + original[60]);
        bool complex = original[59] % 2 && original[59] < 10;
        std::vector<std::vector<std::string>> ways;
        if (kind->letter == 'P' || kind->letter == 'E') {
            bool tokens = kind->letter == 'P' && original[61 + original[60] + 4] != 0;   // not plain text
            ways.push_back({"text", "--as", kind->as});
            if (tokens) ways.back().push_back("--tokens");
        } else {
            ways.push_back({"csv", "--as", kind->as});
            if (complex && kind->letter != 'C') ways.back().push_back("--complex");
            ways.push_back({"json"});
        }
        for (std::vector<std::string>& way : ways) {
            SCOPED_TRACE(file + " as " + way[0]);
            std::string text = dir.path() + "/back/out." + way[0];
            CliRun e = run({"export", file, "--format", way[0], "-o", text, "--on-exists", "overwrite"});
            ASSERT_EQ(e.status, 0) << e.err;
            std::vector<std::string> args{"import", text, "--format", way[0], "-o", "back", "--on-exists", "overwrite"};
            args.insert(args.end(), way.begin() + 1, way.end());
            if (way[0] != "json") args.insert(args.end(), {"--name", name});
            CliRun i = run(args);
            ASSERT_EQ(i.status, 0) << i.err << i.out;
            Bytes back = read(dir.path() + "/back/" + f.path().filename().string());
            ++seen;
            if (way[0] == "json") {
                ASSERT_EQ(back, original);
                continue;
            }
            ASSERT_EQ(section_of(back), section_of(original));
            std::string kind_dated = fx_comment(original).substr(0, fx_comment(original).find("dated ") + 6);
            EXPECT_EQ(fx_comment(back).rfind(kind_dated, 0), 0u) << fx_comment(back);   // "List file dated " today
        }
    }
    EXPECT_EQ(seen, 19 * 2 + 5);   // 19 number and string files, COUNT NOTES HELLO EQ FX
}

TEST_F(CliText, ABadTextSaysWhereAndWhatWasExpected) {
    write("P.txt", "Disp 1\n\u20AC 2\n");
    write("T.txt", "A+#\n");
    write("M.csv", "1,2\n3\n");
    write("N.csv", "1,2,x\n");
    write("R.csv", "1E1000\n");
    write("J.json", "{\"name\": \"A\", \"kind\": \"list\", \"value\": [1, \"2\"]}");
    write("K.json", "{\"name\": \"A\", \"kind\": \"list\"}");
    write("J2.json", "{\"name\": \"A\", \"kind\": \"list\", \"value\": [1]}");
    write("C.json", "{\"name\": \"A\", \"kind\": \"real\", \"comment\": \"" + std::string(43, '-') + "\", \"value\": 1}");
    write("L.txt", "1 2\n3 a\n");
    // line: the result line, with the kind asked (JSON not read to its kind has none).
    struct {
        std::vector<std::string> args;
        const char* says;
        const char* line;
    } cases[] = {
        {{"P.txt", "--as", "program"}, "P.txt:2:1: \"\u20AC\": expected a character of the calculator",
         "P PRGM Syntax error P.txt\n"},
        {{"T.txt", "--as", "program", "--tokens"}, "T.txt:1:3: \"#\": expected a command, a name, a number or a string",
         "T PRGM Syntax error T.txt\n"},
        {{"M.csv", "--as", "matrix"}, "M.csv:2:1: \"3\": expected 2 cells on every line", "M MATRX Syntax error M.csv\n"},
        {{"N.csv", "--as", "list"}, "N.csv:1:5: \"x\": expected a number the calculator holds", "N LIST Syntax error N.csv\n"},
        {{"R.csv", "--as", "real"}, "R.csv:1:1: \"1E1000\": expected a number the calculator holds",
         "R REAL Syntax error R.csv\n"},
        {{"J.json"}, "J.json:1:44: \"\"2\"\": expected a number", "J.json Syntax error\n"},
        {{"K.json"}, "K.json:1:1: ", "K.json Syntax error\n"},
        {{"J.json", "--as", "list"}, "J.json:1:44: \"\"2\"\": expected a number", "J.json LIST Syntax error\n"},
        {{"J2.json", "--as", "matrix"}, "J2.json: a matrix as --as says, not a list; nothing stored",
         "J2.json MATRX Invalid File\n"},
        {{"C.json", "--comment", "mine"}, "C.json:1:42: \"\"-----------------------...\": "
                                           "expected a comment of at most 42 characters", "C.json Syntax error\n"},
        {{"L.txt", "--as", "list"}, "L.txt:2:3: \"a\": expected a number, a separator", "L LIST Syntax error L.txt\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"import"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", "new"});
        fs::create_directory(dir.path() + "/new");
        CliRun r = run(args);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, c.line) << c.args[0];
        EXPECT_TRUE(fs::is_empty(dir.path() + "/new")) << c.args[0];
    }
    // Under --json a kind that is not known is null.
    CliRun json = run({"import", "--json", "K.json", "-o", "new"});
    EXPECT_EQ(json.out.rfind("{\"type\": \"result\", \"command\": \"import\", \"name\": \"K.json\", \"kind\": null, ", 0), 0u)
        << json.out;
}

TEST_F(CliText, LimitsRefuseTheNewFormatsAndTheTextFormatSaysWhatItLeft) {
    std::string many;
    for (int i = 0; i < 2801; ++i) many += std::to_string(i) + "\n";
    write("MANY.csv", many);
    write("LONG.txt", std::string(43000, 'A') + "\n");
    write("V300.txt", many.substr(0, many.find("300\n")));
    write("V255.txt", many.substr(0, many.find("255\n")) + "// the end\n");
    CliRun r = run({"import", "MANY.csv", "--as", "list", "-o", "."});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("MANY.csv: too large: a list holds at most 2800 numbers; nothing stored"), std::string::npos) << r.err;
    EXPECT_FALSE(dir.exists("MANY.47L"));
    r = run({"import", "LONG.txt", "--as", "program", "--name", "P", "-o", "."});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("too large: a program whose name has 1 character holds at most 42931 bytes (this text makes 43001)"),
              std::string::npos) << r.err;
    EXPECT_FALSE(dir.exists("P.47P"));
    // The text of numbers stops at the vector's 255 and says so; it is stored.
    r = run({"import", "V300.txt", "--as", "vector", "-o", "."});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("V300.txt: took the first 255 numbers, as many as the VECTR holds; the rest of the file was left"),
              std::string::npos) << r.err;
    EXPECT_TRUE(dir.exists("V300.47V"));
    r = run({"import", "V255.txt", "--as", "vector", "-o", "."});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Too few values for the kind: what it holds.
    write("TWO.csv", "1,2\n");
    write("NONE.csv", "");
    r = run({"import", "TWO.csv", "--as", "real", "-o", "."});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("TWO.csv: too large: a real value is one number"), std::string::npos) << r.err;
    r = run({"import", "NONE.csv", "--as", "vector", "-o", "."});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("NONE.csv: a vector holds 1 to 255 elements; nothing stored"), std::string::npos) << r.err;
    EXPECT_FALSE(dir.exists("TWO.47N") || dir.exists("NONE.47V"));
}

// What a text of numbers left out is said on standard error and in the
// summary's messages: an unpaired last number of complex numbers, numbers
// past the variable's limit. The variable is stored (exit 0) unless none
// was left for it.
TEST_F(CliText, WhatATextOfNumbersLeftIsSaidAndInTheMessages) {
    std::string many;
    for (int i = 1; i <= 300; ++i) many += std::to_string(i) + " ";
    struct {
        const char* file;
        std::string text;
        std::vector<std::string> args;
        int status;
        const char* note;   // nullptr: none
    } cases[] = {
        {"ODD.TXT", "1 2 3\n", {"--as", "list", "--complex"}, 0,
         "ODD.TXT: an odd count of numbers (3) for --complex: the last one, 3, was left"},
        {"PAIRS.txt", "1,2\n3,4\n-5.25e1\n", {"--as", "vector", "--complex"}, 0,
         "PAIRS.txt: an odd count of numbers (5) for --complex: the last one, -5.25e1, was left"},
        {"SQUARE.txt", "1 2 3", {"--as", "matrix", "--complex", "--rows", "2", "--cols", "2"}, 0,
         "SQUARE.txt: an odd count of numbers (3) for --complex: the last one, 3, was left"},
        {"ONE.txt", "7\n", {"--as", "vector", "--complex"}, 1,
         "ONE.txt: an odd count of numbers (1) for --complex: the last one, 7, was left"},
        {"EVEN.txt", "1 2 3 4\n", {"--as", "list", "--complex"}, 0, nullptr},
        {"V300.txt", many, {"--as", "vector"}, 0,
         "V300.txt: took the first 255 numbers, as many as the VECTR holds; the rest of the file was left"},
    };
    for (const auto& c : cases) {
        write(c.file, c.text);
        std::vector<std::string> args{"--json", "import", c.file, "-o", "."};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CliRun r = run(args);
        EXPECT_EQ(r.status, c.status) << c.file << r.err;
        std::string summary = r.out.substr(r.out.rfind("{\"type\""));
        if (!c.note) {
            EXPECT_EQ(r.err, "") << c.file;
            continue;
        }
        EXPECT_EQ(r.err.rfind("zevo47 import: " + std::string(c.note) + "\n", 0), 0u) << c.file << r.err;
        EXPECT_NE(summary.find("\"" + std::string(c.note) + "\""), std::string::npos) << c.file << summary;
    }
    EXPECT_TRUE(dir.exists("ODD.47L") && dir.exists("PAIRS.47V") && dir.exists("SQUARE.47M"));
    EXPECT_FALSE(dir.exists("ONE.47V"));
}

TEST_F(CliText, StandardInputIsReadForDash) {
    write("prog.txt", "Disp \"HI\"\n");
    CliRun r = run({"import", "-", "--as", "program", "--name", "hi", "-o", "."}, dir.path() + "/prog.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(section_of(read("HI.47P")), fx_entry(18, "HI", Bytes{10, 0, 0, 'D', 'i', 's', 'p', ' ', '"', 'H', 'I', '"'}));
    r = run({"import", "-", "--as", "program", "-o", "."}, dir.path() + "/prog.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("import - needs --name NAME"), std::string::npos) << r.err;
}

// A PNG of the picture's pixels at k times the size (libpng's own simplified writer).
Bytes drawing_of(const Bytes& picture, int k, int width = 128, int height = 63) {
    Bytes gray;
    for (int y = 0; y < height * k; ++y)
        for (int x = 0; x < width * k; ++x) {
            int px = x / k, py = y / k;
            bool dark = px < 128 && py < 63 && (picture[py * 16 + px / 8] >> (7 - px % 8) & 1);
            gray.push_back(dark ? 30 : 220);
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width * k);
    image.height = static_cast<png_uint_32>(height * k);
    image.format = PNG_FORMAT_GRAY;
    png_alloc_size_t size = gray.size() * 2 + 1024;
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, gray.data(), 0, nullptr));
    out.resize(size);
    return out;
}

// The pixels of a PNG (greyscale, one byte a pixel) by libpng's simplified reader.
Bytes gray_pixels(const Bytes& png, png_uint_32* width, png_uint_32* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    image.format = PNG_FORMAT_GRAY;
    Bytes px(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return {};
    *width = image.width;
    *height = image.height;
    return px;
}

TEST_F(CliText, APictureExportsAsPngAndComesBack) {
    for (const char* pic : {"PIC1.47I", "CALC/PIC2.47I"}) {
        for (const char* scale : {"1", "3"}) {
            SCOPED_TRACE(std::string(pic) + " at " + scale);
            Bytes original = read(pic);
            CliRun e = run({"export", pic, "--scale", scale, "-o", "pic.png", "--on-exists", "overwrite"});
            ASSERT_EQ(e.status, 0) << e.err;
            png_uint_32 w = 0, h = 0;
            Bytes px = gray_pixels(read("pic.png"), &w, &h);
            int k = std::atoi(scale);
            ASSERT_EQ(w, 128u * k);
            ASSERT_EQ(h, 63u * k);
            const uint8_t* bits = original.data() + 61 + original[60] + 4;
            for (int y = 0; y < 63 * k; ++y)
                for (int x = 0; x < 128 * k; ++x) {
                    bool dark = bits[(y / k) * 16 + (x / k) / 8] >> (7 - (x / k) % 8) & 1;
                    ASSERT_EQ(px[y * w + x], dark ? 0 : 255) << x << "," << y;
                }
            std::string name(original.begin() + 61, original.begin() + 61 + original[60]);
            fs::create_directory(dir.path() + "/back");
            CliRun i = run({"import", "pic.png", "--name", name, "-o", "back", "--on-exists", "overwrite"});
            ASSERT_EQ(i.status, 0) << i.err;
            EXPECT_EQ(read("back/" + name + ".47I"), original);
        }
    }
}

TEST_F(CliText, APngDrawingBecomesAPicture) {
    Bytes pic1 = read("PIC1.47I");
    Bytes picture(pic1.begin() + 61 + 4 + 2 + 2, pic1.begin() + 61 + 4 + 2 + 2 + 1008);
    Bytes png = drawing_of(picture, 3);
    dir.write("drawing.png", png);
    fs::create_directory(dir.path() + "/new");
    CliRun r = run({"import", "drawing.png", "--name", "PIC1", "-o", "new"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(section_of(read("new/PIC1.47I")), section_of(pic1));
    dir.write("wide.png", drawing_of(picture, 1, 130, 63));
    r = run({"import", "wide.png", "--as", "picture", "-o", "new"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("wide.png: a picture is 128 x 63 pixels"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("not 130 x 63; nothing stored"), std::string::npos) << r.err;
    EXPECT_FALSE(dir.exists("new/WIDE.47I"));
    // A PNG is a picture also when it cannot be read: its result says PIC.
    write("fake.png", "not a png at all");
    r = run({"import", "wide.png", "-o", "new"});
    EXPECT_EQ(r.out, "WIDE PIC Invalid File wide.png\n") << r.err;
    r = run({"import", "--json", "fake.png", "-o", "new"});
    EXPECT_EQ(r.out.rfind("{\"type\": \"result\", \"command\": \"import\", \"name\": \"FAKE\", \"kind\": \"PIC\", ", 0), 0u)
        << r.out;
}

// import --comment gives the file the comment a script names, from every
// format (over the one a JSON object or a PNG carries), by the rule of
// `zevo47 comment`: the same field and the same refusals. JSON without a
// comment, as older exports wrote it, gets the default one.
TEST_F(CliText, ImportTakesTheCommentItIsGiven) {
    write("l.txt", "1 2 3\n");
    write("n.csv", "2.5\n");
    write("p.txt", "Disp 1\n");
    write("old.json", "{\"name\": \"OLD\", \"kind\": \"real\", \"value\": 1}");
    ASSERT_EQ(run({"export", "MAT.47M", "--format", "json", "-o", "m.json"}).status, 0);
    ASSERT_EQ(run({"export", "PIC1.47I", "-o", "p.png"}).status, 0);
    fs::create_directory(dir.path() + "/new");
    const std::string lab = "Lab 3, group B" + std::string(28, ' ');
    struct {
        std::vector<std::string> args;
        const char* file;
    } cases[] = {
        {{"l.txt", "--as", "list"}, "L.47L"},
        {{"n.csv", "--as", "real"}, "N.47N"},
        {{"p.txt", "--as", "program"}, "P.47P"},
        {{"p.txt", "--as", "program", "--tokens", "--name", "PT"}, "PT.47P"},
        {{"m.json"}, "MAT.47M"},
        {{"p.png", "--name", "PIC1"}, "PIC1.47I"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"import"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--comment", "Lab 3, group B", "-o", "new"});
        CliRun r = run(args);
        ASSERT_EQ(r.status, 0) << c.file << r.err;
        Bytes back = read("new/" + std::string(c.file));
        ASSERT_GT(back.size(), 57u) << c.file;
        EXPECT_EQ(std::string(back.begin() + 11, back.begin() + 53), lab) << c.file;
    }
    // Only the comment differs from the exported file's.
    Bytes mat = read("MAT.47M"), back = read("new/MAT.47M");
    std::copy(mat.begin() + 11, mat.begin() + 53, back.begin() + 11);
    EXPECT_EQ(back, mat);
    CliRun r = run({"import", "old.json", "-o", "new"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fx_comment(read("new/OLD.47N")).rfind("Real file dated ", 0), 0u);
    // A comment that the field does not take: a usage error, and nothing stored.
    for (const std::string& bad : {std::string(43, 'x'), std::string("caf\u00E9"), std::string("tab\there")}) {
        CliRun c = run({"comment", "MAT.47M", bad});
        CliRun i = run({"import", "n.csv", "--as", "real", "--name", "BAD", "--comment", bad, "-o", "new"});
        EXPECT_EQ(c.status, 2);
        EXPECT_EQ(i.status, 2);
        std::string rule = c.err.substr(c.err.find(": ") + 2, c.err.find('\n') - c.err.find(": ") - 2);
        EXPECT_NE(i.err.find("zevo47 import: --comment: " + rule + "\n"), std::string::npos) << i.err << c.err;
        EXPECT_FALSE(dir.exists("new/BAD.47N"));
    }
    EXPECT_EQ(read("MAT.47M"), mat);
}

}  // namespace
