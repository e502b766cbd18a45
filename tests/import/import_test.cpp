// The import's reading loop on texts in memory, and its DOS text file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/calcreal.h"
#include "core/import.h"
#include "core/result.h"
#include "platform/dosfile.h"
#include "support/varfile_fixture.h"
#include "core/varfile.h"
#include "screens/screen_frontend.h"

namespace {

// Runs texts through import_build and checks both the outcome it reports and the entry it leaves
// in the shared buffer built. The import pulls its input one character at a time through an
// ImportSource, a callback with a context: build() supplies a string in memory, build_file() a
// real file in a scratch directory. Each build overwrites built, so stored_values() and the byte
// checks must run before the next one, with the outcome of that same build.
struct TextSource {
    std::string text;
    size_t pos = 0;
};

// The entry being built (a buffer of the test's own).
DataBuffer built;

// The cast through uint8_t keeps a byte of 0x80 or more from coming out as a negative int. Once
// pos reaches the end, every further call gives IMPORT_END again.
int text_next(void* ctx) {
    auto* t = static_cast<TextSource*>(ctx);
    if (t->pos == t->text.size()) return IMPORT_END;
    return static_cast<uint8_t>(t->text[t->pos++]);
}

// The source points into locals of this call, so it is good only while import_build runs; what
// outlives the call is the returned outcome and the entry in built.
ImportOutcome build(const std::string& text, ImportShape shape, const char* name = "DATA") {
    TextSource t{text};
    ImportSource source{text_next, &t};
    ImportOutcome out{};
    import_build(name, &shape, &source, &out, built);
    return out;
}

// The two zeros are the matrix dimensions, which lists and vectors do not use.
constexpr ImportShape LIST{IMPORT_LIST, IMPORT_REAL, 0, 0};
constexpr ImportShape VECTOR{IMPORT_VECTOR, IMPORT_REAL, 0, 0};
constexpr ImportShape CLIST{IMPORT_LIST, IMPORT_COMPLEX, 0, 0};

// The values of the entry built in the DataBuffer, as ASCII number texts.
std::vector<std::string> stored_values(const ImportOutcome& out) {
    std::vector<std::string> texts;
    // The name has no fixed length, so the numbers are found from its length byte: 6 bytes up to
    // the name, the name, the repeated length word, then two bytes of count or dimensions. For
    // DATA that is 6 + 4 + 2 + 2 = 14.
    int n = built[5];
    const uint8_t* p = built + 6 + n + 2 + 2;
    CalcText text;
    // The call moves p on to the next number. out.values counts single numbers, so a complex pair
    // gives two texts.
    for (int i = 0; i < out.values; ++i) texts.push_back(calcreal_read_text(&p, text));
    return texts;
}

using Texts = std::vector<std::string>;

// One slash only separates, while two make the rest of the line a comment. A number too small to
// hold, such as 1E-1000, is read as 0, and -0 loses its sign.
TEST(ImportBuild, ReadsNumbersBetweenSeparators) {
    struct {
        const char* text;
        Texts values;
    } cases[] = {
        {"1 2 3\n", {"1", "2", "3"}},
        {"1,2,3", {"1", "2", "3"}},   // the last number needs no separator after it
        {"{1 2}\n[3,4]\n(5)(6)\n", {"1", "2", "3", "4", "5", "6"}},
        {"1/2\n", {"1", "2"}},
        {"1 // 2 3\n4\n", {"1", "4"}},
        {"1//x y z\n2", {"1", "2"}},
        {"\t-1.5e3\f\"7\"'8'$9\\10\x1A", {"-1500", "7", "8", "9", "10"}},
        {"1E-1000 1e5 .5 -0\n", {"0", "100000", ".5", "0"}},
        {"", {}},
        {"// nothing but a comment\n", {}},
    };
    for (const auto& c : cases) {
        ImportOutcome out = build(c.text, LIST);
        ASSERT_EQ(out.result, RES_OK) << c.text;
        EXPECT_EQ(stored_values(out), c.values) << c.text;
    }
}

// Lines count from 1, and comment lines and blank lines count too. An error in a last line without
// a newline is still found, as --5 shows.
TEST(ImportBuild, SyntaxErrorsNameTheirLine) {
    struct {
        std::string text;
        int line;
    } cases[] = {
        {"1 x\n", 1},
        {"1\n2\nabc\n", 3},
        {"//c\n//d\nq\n", 3},
        {"1.2.3\n", 1},
        {"1E1000\n", 1},
        {"1\n\n--5", 3},
        {"1;2\n", 1},
        {"5\n" + std::string(1001, '1') + "\n", 2},
        {std::string(40000, '\n') + "x", 40001},   // past the range of a 16-bit count
    };
    for (const auto& c : cases) {
        ImportOutcome out = build(c.text, LIST);
        EXPECT_EQ(out.result, RES_SYNTAX) << c.text;
        EXPECT_EQ(out.line, c.line) << c.text;
    }
    // A number of exactly 1000 characters is read.
    ImportOutcome out = build("1" + std::string(999, '0') + "\n", LIST);
    ASSERT_EQ(out.result, RES_OK);
    // A 1 and 999 zeros is 1E999; one power of ten more, 1E1000, is a syntax error above.
    EXPECT_EQ(stored_values(out), Texts{"1E999"});
}

TEST(ImportBuild, EntryLayoutOfAList) {
    ImportOutcome out = build("1.5 -2\n", LIST, "MYDATA");
    ASSERT_EQ(out.result, RES_OK);
    const uint8_t* e = built;
    // The count word and two numbers of ten bytes: 2 + 20 = 22.
    uint16_t d = 2 + 2 * 10;
    EXPECT_EQ(var_word(e), 6 + 4);
    EXPECT_EQ(var_word(e + 2), d);
    EXPECT_EQ(e[4], 4);
    EXPECT_EQ(e[5], 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 6), 6), "MYDATA");
    EXPECT_EQ(var_word(e + 12), d);
    EXPECT_EQ(var_word(e + 14), 2);   // element count
    // The first length word covers 10 bytes (length, type, name length and six letters); the 4 are
    // that word itself and the repeated data length. So 10 + 22 + 4 = 36 bytes.
    EXPECT_EQ(out.entry_length, 10 + d + 4);
    EXPECT_EQ(var_check_entries(e, out.entry_length), RES_OK);
}

TEST(ImportBuild, LimitsPaddingAndComplexPairs) {
    std::string many;
    for (int i = 1; i <= 300; ++i) many += std::to_string(i) + " ";
    ImportOutcome out = build(many, VECTOR);
    ASSERT_EQ(out.result, RES_OK);
    // A vector keeps its element count in one byte, so reading 300 numbers stores the first 255
    // and is no error.
    EXPECT_EQ(out.values, 255);
    EXPECT_EQ(built[4], 2);
    EXPECT_EQ(built[6 + 4 + 2], 0x01);
    EXPECT_EQ(built[6 + 4 + 3], 255);
    EXPECT_EQ(stored_values(out).back(), "255");

    // Complex: an odd value is dropped (the outcome keeps its text, cut
    // as a syntax error's is); every part carries bit 0.
    out = build("1 2 3\n", CLIST);
    ASSERT_EQ(out.result, RES_OK);
    EXPECT_EQ(stored_values(out), (Texts{"1", "2"}));
    // numbers counts what was read, values what was stored: here 3 and 2.
    EXPECT_EQ(out.numbers, 3);
    EXPECT_STREQ(out.dropped, "3");
    EXPECT_EQ(built[4], 5);
    // The count is of complex elements, not of their parts, so two stored numbers make 1.
    EXPECT_EQ(var_word(built + 6 + 4 + 2), 1);
    EXPECT_EQ(built[6 + 4 + 4] & 0x01, 1);
    EXPECT_EQ(built[6 + 4 + 14] & 0x01, 1);

    // A 2 x 2 matrix of three values gets one filler element.
    out = build("1 2 3\n", ImportShape{IMPORT_MATRIX, IMPORT_REAL, 2, 2});
    ASSERT_EQ(out.result, RES_OK);
    EXPECT_EQ(stored_values(out), (Texts{"1", "2", "3", "0"}));
    const uint8_t* size = built + 6 + 4 + 2;
    EXPECT_EQ(size[0], 2);
    EXPECT_EQ(size[1], 2);
    const uint8_t filler[10] = {0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0};
    // The filler follows the two dimension bytes and three numbers of ten bytes.
    EXPECT_EQ(std::memcmp(size + 2 + 30, filler, 10), 0);

    // A 1 x 2 complex matrix takes four values and stops reading there,
    // so the bad text after them is never seen.
    out = build("1 2 3 4 5 x", ImportShape{IMPORT_MATRIX, IMPORT_COMPLEX, 1, 2});
    ASSERT_EQ(out.result, RES_OK);
    EXPECT_EQ(out.values, 4);
    EXPECT_EQ(built[4], 7);
    EXPECT_STREQ(out.dropped, "");
    // The dropped text is 62 characters long; 36 of them are kept and three dots added.
    out = build("1 2 -3" + std::string(60, '0') + "\n", CLIST);
    EXPECT_STREQ(out.dropped, ("-3" + std::string(34, '0') + "...").c_str());
}

// Emptiness is judged after an unpaired number is dropped: a lone 7 leaves a complex list empty,
// which is allowed, but is an error for a complex vector. A matrix with no values is not filled up
// with zeros either.
TEST(ImportBuild, EmptyVectorOrMatrixIsADimensionError) {
    EXPECT_EQ(build("", LIST).result, RES_OK);
    EXPECT_EQ(build("", VECTOR).result, RES_DIMENSION);
    EXPECT_EQ(build("7", CLIST).result, RES_OK);
    EXPECT_EQ(build("7\n", ImportShape{IMPORT_VECTOR, IMPORT_COMPLEX, 0, 0}).result, RES_DIMENSION);
    EXPECT_EQ(build(" \n", ImportShape{IMPORT_MATRIX, IMPORT_REAL, 3, 3}).result, RES_DIMENSION);
}

// The name ends at the first dot and is cut to eight characters, which with the terminator fill
// the nine bytes. A leading dot is kept, so the name is never empty here.
TEST(ImportVarName, FromTheTypedFileName) {
    struct {
        const char* typed;
        const char* name;
    } cases[] = {
        {"MYDATA.TXT", "MYDATA"}, {"ABCDEFGHIJKL", "ABCDEFGH"}, {".TXT", "."}, {"A.B.C", "A"}, {"X", "X"},
    };
    for (const auto& c : cases) {
        char name[9];
        import_var_name(c.typed, name);
        EXPECT_STREQ(name, c.name);
    }
}

// The text file is read in DOS text mode, in its own scratch directory.
class ImportFileTest : public ::testing::Test {
protected:
    FxDir dir;   // a fresh mkdtemp directory, entered for the test and removed after it
    // A planted read failure must not reach a later test, even when an assertion ends this one
    // early.
    void TearDown() override { dosfile_fail_clear(); }
    // Binary mode puts carriage returns and 0x1A on disk just as the case spells them.
    static void write(const char* name, const std::string& bytes) {
        FILE* f = std::fopen(name, "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // When the file does not open, the outcome is only zeros, so callers must look at opened
    // first.
    static ImportOutcome build_file(const char* name, int16_t* opened) {
        ImportFile file;
        ImportOutcome out{};
        *opened = import_file_open(screens_context(), &file, name);
        if (*opened != RES_OK) return out;
        ImportSource source{import_file_next, &file};
        import_build("T", &LIST, &source, &out, built);
        import_file_close(&file);
        return out;
    }
};

// A carriage return with its newline counts as one line, and 0x1A ends the text, so the 3 after it
// is never read. The file is written in capitals and opened in small letters, so the open must
// match names regardless of case.
TEST_F(ImportFileTest, DosTextMode) {
    struct {
        std::string bytes;
        int16_t result;
        int line;
        Texts values;
    } cases[] = {
        {"1\r\n2\r\n\x1A" "3\r\n", RES_OK, 0, {"1", "2"}},
        {"1\r\n2\r\nx\r\n", RES_SYNTAX, 3, {}},
        {"1\r2\n", RES_OK, 0, {"1", "2"}},
        {"4\r", RES_OK, 0, {"4"}},
        {"//a\r\n//b\r\n5 6", RES_OK, 0, {"5", "6"}},
    };
    for (const auto& c : cases) {
        write("DATA.TXT", c.bytes);
        int16_t opened;
        ImportOutcome out = build_file("data.txt", &opened);
        ASSERT_EQ(opened, RES_OK);
        EXPECT_EQ(out.result, c.result);
        if (c.result == RES_SYNTAX) {
            EXPECT_EQ(out.line, c.line);
        } else {
            EXPECT_EQ(stored_values(out), c.values);
        }
    }
}

TEST_F(ImportFileTest, MissingFileAndFailedRead) {
    int16_t opened;
    build_file("NONE.TXT", &opened);
    EXPECT_EQ(opened, RES_CANNOT_OPEN);

    std::string text;
    for (int i = 0; i < 400; ++i) text += "12 ";
    write("BIG.TXT", text);
    dosfile_fail_next(DOSFILE_OP_READ, EINVAL, 700);
    // The open succeeds; the failure shows only in the outcome, and numbers already read do not
    // turn it into a success.
    ImportOutcome out = build_file("BIG.TXT", &opened);
    ASSERT_EQ(opened, RES_OK);
    EXPECT_EQ(out.result, RES_DISK_ERROR);
}

}  // namespace
