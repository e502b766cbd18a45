// Numbers and strings as CSV and JSON: the exact number texts, the forms
// written, the file's comment in JSON, the faults of the readers with
// their places, and the round trips over the demo files and a generated
// set (extreme exponents, negative zero, 14-digit mantissas, the largest
// lists and matrices, comment fields of every form): entry -> text ->
// entry byte for byte by CSV and JSON, and the whole file through export
// and import by JSON.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/calcreal.h"
#include "core/numbers_csv.h"
#include "core/numbers_json.h"
#include "core/numvar.h"
#include "core/comment.h"
#include "demodata.h"
#include "support/text_round_trip.h"
#include "support/varfile_fixture.h"

namespace {

// A CalcReal: flags, exponent e, 14 digits as text.
Bytes real(uint8_t flags, int e, const char* digits) {
    // Byte 0 holds the flags, bytes 1 and 2 the exponent, bytes 3 to 9 the digits, two to a byte.
    Bytes r(10, 0);
    r[0] = flags;
    // The exponent is stored with 0xFC00 added and low byte first: -4 becomes 0xFBFC, stored as
    // 0xFC, 0xFB.
    uint16_t x = static_cast<uint16_t>(0xFC00 + e);
    r[1] = x & 0xFF;
    r[2] = x >> 8;
    // Even positions fill the high half of a byte and odd ones the low half, so "15" gives 0x15 in
    // byte 3. Digits not given stay 0, and an empty text gives a zero that keeps its sign and
    // exponent.
    for (int i = 0; digits[i] && i < 14; ++i) r[3 + i / 2] |= static_cast<uint8_t>((digits[i] - '0') << (i % 2 ? 0 : 4));
    return r;
}

TEST(ExactNumberText, EveryDigitAndTheZerosForms) {
    struct {
        // The values sit at the limits of the two spellings: exponents -6 and 13 are written out
        // in full, -7 and 14 take the E form. A zero keeps its exponent through its spelling:
        // "0.0" stands for exponent -1, and the E forms show one more than is stored, so "-0E1" is
        // exponent 0 and "0E-998" is -999.
        Bytes value;
        const char* text;
    } cases[] = {
        {real(0, 0, "31415926535898"), "3.1415926535898"},
        {real(0x80, 0, "15"), "-1.5"},
        {real(0, 23, "602214076"), "6.02214076E23"},
        {real(0, -4, "12"), "0.00012"},
        {real(0x80, -6, "1"), "-0.000001"},
        {real(0, -7, "12345678901234"), "1.2345678901234E-7"},
        {real(0, 4, "12"), "12000"},
        {real(0, 13, "1"), "10000000000000"},
        {real(0, 14, "1"), "1E14"},
        {real(0x80, 999, "99999999999999"), "-9.9999999999999E999"},
        {real(0, -999, "1"), "1E-999"},
        {real(0, 0, ""), "0"},
        {real(0x80, 0, ""), "-0E1"},
        {real(0, -1, ""), "0.0"},
        {real(0x80, -1, ""), "-0.0"},
        {real(0, -999, ""), "0E-998"},
        {real(0x01, 2, "5"), "500"},   // bit 0 is not part of the text
    };
    for (const auto& c : cases) {
        std::string text;
        ASSERT_TRUE(calcreal_exact_text(c.value.data(), &text)) << c.text;
        EXPECT_EQ(text, c.text);
        CalcReal back;
        ASSERT_EQ(calcreal_parse(text.c_str(), &back), 0) << text;
        Bytes want = c.value;
        // Parsing gives back the sign bit but no other flag, so the value stored with flags 0x01
        // is expected back with 0x00.
        want[0] &= 0x80;
        EXPECT_EQ(Bytes(back.bytes, back.bytes + 10), want) << text;
    }
    Bytes nan = real(0, 0, "1"), nibble = real(0, 0, "1");
    // Clearing the high exponent byte turns 0xFC00 into 0x0000, far outside the exponents used
    // above. The other value gets 0xA in a digit's place, which is no decimal digit.
    nan[2] = 0x00;
    nibble[4] = 0xA0;
    std::string text = "unchanged";
    EXPECT_FALSE(calcreal_exact_text(nan.data(), &text));
    EXPECT_FALSE(calcreal_exact_text(nibble.data(), &text));
    // A refused value must leave the caller's string as it was.
    EXPECT_EQ(text, "unchanged");
}

NumVar numvar_of(const Bytes& entry) {
    NumvarParts parts;
    NumVar v;
    // EXPECT and not ASSERT, since ASSERT needs a function that returns void. A bad entry is
    // reported here, and the caller carries on with whatever v holds.
    EXPECT_TRUE(numvar_entry_parts(entry.data(), entry.size(), &parts));
    EXPECT_TRUE(numvar_from_parts(parts, &v));
    return v;
}

Bytes entry(uint8_t type, const std::string& name, const Bytes& data) { return fx_entry(type, name, data); }
// Puts count bytes and values together into the data of one entry, in the order given.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Bit 0 of the flags is set on both halves of a complex value. The entries are compared byte for
// byte, so leaving it out would fail the round trip.
Bytes c_real(int e, const char* digits, bool negative = false) { return real(negative ? 0x81 : 0x01, e, digits); }

TEST(NumbersText, WrittenForms) {
    // One entry per shape, with both of its texts. The complex matrix {1, 2} is one column by two
    // rows: CSV puts each pair on its own line, and JSON nests rows, elements and pairs. The
    // string case shows the escapes: CSV doubles a quote and leaves a backslash alone, JSON puts a
    // backslash before either.
    struct {
        Bytes entry;
        const char* csv;
        const char* json;
    } cases[] = {
        {entry(0, "A", real(0, 0, "15")), "1.5\r\n", "{\"name\": \"A\", \"kind\": \"real\", \"value\": 1.5}\n"},
        {entry(1, "Z", cat({c_real(0, "15"), c_real(0, "2", true)})), "1.5,-2\r\n",
         "{\"name\": \"Z\", \"kind\": \"complex\", \"value\": [1.5, -2]}\n"},
        {entry(4, "L1", cat({{3, 0}, real(0, 0, "1"), real(0, -1, "25"), real(0x80, 0, "3")})), "1\r\n0.25\r\n-3\r\n",
         "{\"name\": \"L1\", \"kind\": \"list\", \"complex\": false, \"value\": [1, 0.25, -3]}\n"},
        {entry(6, "M", cat({{2, 2}, real(0, 0, "1"), real(0, 0, "2"), real(0, 0, "3"), real(0, 0, "4")})),
         "1,2\r\n3,4\r\n", "{\"name\": \"M\", \"kind\": \"matrix\", \"complex\": false, \"value\": [[1, 2], [3, 4]]}\n"},
        {entry(7, "CM", cat({{1, 2}, c_real(0, "1"), c_real(0, "2"), c_real(0, "3"), c_real(0, ""), })),
         "1,2\r\n3,0\r\n",
         "{\"name\": \"CM\", \"kind\": \"matrix\", \"complex\": true, \"value\": [[[1, 2]], [[3, 0]]]}\n"},
        {entry(3, "CV", cat({{1, 1}, c_real(0, "1"), c_real(0, "1", true)})), "1,-1\r\n",
         "{\"name\": \"CV\", \"kind\": \"vector\", \"complex\": true, \"value\": [[1, -1]]}\n"},
        {entry(12, "S", cat({{12, 0}, {'S', 'A', 'Y', ' ', '"', 'H', 'I', '"', ',', 0x1C, 0xC1, '\\'}})),
         "\"SAY \"\"HI\"\",\u2192\u03B8\\\"\r\n",
         "{\"name\": \"S\", \"kind\": \"string\", \"value\": \"SAY \\\"HI\\\",\u2192\u03B8\\\\\"}\n"},
        {entry(4, "\xC1", {0, 0}), "", "{\"name\": \"\u03B8\", \"kind\": \"list\", \"complex\": false, \"value\": []}\n"},
    };
    for (const auto& c : cases) {
        NumVar v = numvar_of(c.entry);
        std::string csv, json, why;
        ASSERT_TRUE(numbers_csv_write(v, TEXTMAP_GLYPHS, true, &csv, &why)) << why;
        ASSERT_TRUE(numbers_json_write(v, TEXTMAP_GLYPHS, &json, &why)) << why;
        EXPECT_EQ(csv, c.csv);
        EXPECT_EQ(json, c.json);
        NumVar back;
        TextFault f;
        std::string comment = "left";   // JSON without a comment, as older exports wrote it, has none
        ASSERT_TRUE(numbers_json_read(json.data(), json.size(), &back, &f, &comment)) << json << f.expected;
        EXPECT_EQ(numvar_entry(back), c.entry) << json;
        EXPECT_EQ(comment, "");
        // CSV does not say what it holds, so the type comes from the caller. With 0, 0 for the
        // shape, rows and columns are worked out from the lines.
        ASSERT_TRUE(numbers_csv_read(csv.data(), csv.size(), v.type, 0, 0, &back, &f)) << csv << f.expected;
        // The name is not part of the CSV text either, and without it the entry's bytes could not
        // match.
        back.name = v.name;
        EXPECT_EQ(numvar_entry(back), c.entry) << csv;
    }
}

TEST(NumbersText, CsvReadsWhatSpreadsheetsWrite) {
    struct {
        std::string text;
        uint8_t type;
        // The shape passed to the reader, where 0, 0 leaves it to the text. With 3, 2 the single
        // line of six cells is split into three rows of two.
        int rows, cols;
        // The shape expected back: a list counts as one column with a row per value, and a complex
        // matrix counts a pair of cells as one column.
        int want_rows, want_cols;
        // Counts numbers, so a complex element adds two. Zero marks a text that must be refused.
        size_t values;
    } cases[] = {
        {"1;2", 4, 0, 0, 0, 0, 0},                           // refused below: not a number
        {"\xEF\xBB\xBF 1 , \"2\" ,3\n\n4\n", 4, 0, 0, 4, 1, 4},
        {"1,2,3\r\n4,5,6\r\n", 6, 0, 0, 2, 3, 6},
        {"1,2,3,4,5,6", 6, 3, 2, 3, 2, 6},                   // the shape given
        {"1,2\n3,4\n", 7, 0, 0, 2, 1, 4},                    // complex: two cells an element
        {"1.5E+20\r\n", 0, 0, 0, 1, 1, 1},
    };
    for (const auto& c : cases) {
        NumVar v;
        TextFault f;
        bool ok = numbers_csv_read(c.text.data(), c.text.size(), c.type, c.rows, c.cols, &v, &f);
        EXPECT_EQ(ok, c.values > 0) << c.text;
        // A refused text has no shape to compare.
        if (!ok) continue;
        EXPECT_EQ(numvar_value_count(v), c.values) << c.text;
        EXPECT_EQ(v.rows, c.want_rows) << c.text;
        EXPECT_EQ(v.cols, c.want_cols) << c.text;
    }
}

// Comment fields of every form a file may hold: the default (NULs after
// it), the comment command's (blanks after it), empty, full, a NUL inside,
// calculator characters that have no ASCII and a backslash.
std::string field(const std::string& chars) { return chars + std::string(COMMENT_SIZE - chars.size(), '\0'); }
// The explicit length 3 keeps the NUL in "A\0B", where a plain C string would end at it. The last
// field has two backslashes before an x, which looks like an escape and must not be read as one,
// and ends in a blank that must not be trimmed.
const std::string COMMENT_FIELDS[] = {
    field("Matrix file dated 11/08/93, 11:42"),
    "Lab 3" + std::string(37, ' '),
    field(""),
    std::string(42, 'x'),
    field(std::string("A\0B", 3)),
    field("\xC1\x1C\\\\x\x11\x1D\xD6\xFF\"\\ "),
};

TEST(NumbersText, JsonCarriesTheCommentFieldExactly) {
    struct {
        std::string field;
        // The spelling decides how characters without a plain form appear: in ASCII the NUL inside
        // the fifth field is written as a backslash and x00, and JSON doubles that backslash.
        TextmapSpelling spelling;
        // The exact text expected in the JSON, or null where the round trip alone is checked. NULs
        // at the end of a field are not written, while the 37 blanks after "Lab 3" are.
        const char* member;
    } cases[] = {
        {COMMENT_FIELDS[0], TEXTMAP_GLYPHS, "\"comment\": \"Matrix file dated 11/08/93, 11:42\", "},
        {COMMENT_FIELDS[1], TEXTMAP_GLYPHS, "\"comment\": \"Lab 3                                     \", "},
        {COMMENT_FIELDS[2], TEXTMAP_GLYPHS, "\"comment\": \"\", "},
        {COMMENT_FIELDS[4], TEXTMAP_ASCII, "\"comment\": \"A\\\\x00B\", "},
        {COMMENT_FIELDS[5], TEXTMAP_GLYPHS, nullptr},
        {COMMENT_FIELDS[5], TEXTMAP_ASCII, nullptr},
    };
    const Bytes e = entry(0, "A", real(0, 0, "15"));
    for (const auto& c : cases) {
        NumVar v = numvar_of(e);
        std::string json, why;
        // The comment goes in as a bare pointer without a length, and a NUL may stand inside it,
        // so each string here has the full width of the field.
        ASSERT_TRUE(numbers_json_write(v, c.spelling, &json, &why, c.field.data())) << why;
        if (c.member) {
            // The neighbours are part of the search, which fixes the comment's place between kind
            // and value.
            EXPECT_NE(json.find(std::string(", \"kind\": \"real\", ") + c.member + "\"value\": 1.5}"), std::string::npos)
                << json;
        }
        NumVar back;
        TextFault f;
        std::string comment;
        ASSERT_TRUE(numbers_json_read(json.data(), json.size(), &back, &f, &comment)) << json << f.expected;
        // The whole field is compared, so the reader has to put back the NULs the text left out.
        EXPECT_EQ(comment, c.field) << json;
        EXPECT_EQ(numvar_entry(back), e);
    }
}

TEST(NumbersText, JsonMayStartWithAByteOrderMark) {
    // The mark is the three bytes EF BB BF. This call also leaves out the comment argument, which
    // is optional for the reader.
    const std::string text = "\xEF\xBB\xBF{\"name\": \"A\", \"kind\": \"real\", \"value\": 2}";
    NumVar v;
    TextFault f;
    ASSERT_TRUE(numbers_json_read(text.data(), text.size(), &v, &f)) << f.expected;
    EXPECT_EQ(numvar_entry(v), entry(0, "A", real(0, 0, "2")));
}

TEST(NumbersText, FaultsNameTheirPlace) {
    struct {
        bool json;
        std::string text;
        // Used by the CSV cases alone; JSON names its own kind.
        uint8_t type;
        // Counted in bytes from the start of the text. A bad character is reported where it
        // starts, a name or comment that is too long at its opening quote, and an unknown or
        // repeated member at its value: "extra" begins at 42, but the fault is at 51. In 01 the 0
        // is read as a complete number, so the fault is at the 1, where a comma or brace should
        // follow.
        size_t offset;
        // Looked for anywhere within the reader's message, so the wording around it may change.
        const char* expected;
    } cases[] = {
        {false, "1,2\n3\n", 6, 4, "2 cells on every line"},
        {false, "1,x2\n", 4, 2, "a number the calculator holds"},
        {false, "1,2,3\n", 5, 6, "two cells"},
        {false, "1E1000\n", 0, 0, "a number the calculator holds"},
        {false, "\"open\n", 12, 0, "a closing quote"},
        {false, "1,2,3,4,5", 6, 9, "2 x 2 elements"},
        {true, "[1]", 0, 0, "a JSON object"},
        {true, "{\"name\": \"A\", \"kind\": \"list\", \"value\": [1, [2, 3]]}", 0, 43, "a number"},
        {true, "{\"name\": \"A\", \"kind\": \"matrix\", \"value\": [[1, 2], [3]]}", 0, 50, "rows of one length"},
        {true, "{\"name\": \"A\", \"kind\": \"tree\", \"value\": 1}", 0, 22, "a kind"},
        {true, "{\"name\": \"A\", \"kind\": \"real\", \"value\": 1, \"extra\": 2}", 0, 51, "not \"extra\""},
        {true, "{\"name\": \"TOOLONGNAME\", \"kind\": \"real\", \"value\": 1}", 0, 9, "1 to 8"},
        {true, "{\"name\": \"A\u20AC\", \"kind\": \"real\", \"value\": 1}", 0, 11, "a character of the calculator"},
        {true, "{\"name\": \"A\", \"kind\": \"real\", \"value\": 1e1000}", 0, 39, "a number the calculator holds"},
        {true, "{\"name\": \"A\", \"kind\": \"real\", \"value\": 01}", 0, 40, "a comma or }"},
        {true, "{\"name\": \"A\", \"kind\": \"real\", \"value\": 1} 2", 0, 42, "the end of the text"},
        {true, std::string(40, '[') + std::string(40, ']'), 0, 17, "nested less deeply"},
        // The comment: no longer than the field, of calculator characters, a string, once, of one line.
        {true, "{\"name\": \"A\", \"comment\": \"" + std::string(43, 'c') + "\", \"kind\": \"real\", \"value\": 1}", 0, 25,
         "a comment of at most 42 characters"},
        {true, "{\"name\": \"A\", \"kind\": \"real\", \"comment\": \"LAB \u20AC\", \"value\": 1}", 0, 46,
         "a character of the calculator"},
        {true, "{\"name\": \"A\", \"kind\": \"real\", \"comment\": 3, \"value\": 1}", 0, 41, "a string"},
        {true, "{\"name\": \"A\", \"kind\": \"real\", \"comment\": \"a\\nb\", \"value\": 1}", 0, 43,
         "a character of the calculator"},
        {true, "{\"name\": \"A\", \"kind\": \"real\", \"comment\": \"a\", \"value\": 1, \"comment\": \"b\"}", 0, 69,
         "\"comment\" once"},
    };
    for (const auto& c : cases) {
        NumVar v;
        TextFault f;
        // The case with type 6 and offset 9 is the one read with a given shape: five cells against
        // 2 by 2, with the fault at the end of the text. All other CSV cases pass 0, 0. A new
        // matrix case with its fault at offset 9 would be given this shape as well.
        bool ok = c.json ? numbers_json_read(c.text.data(), c.text.size(), &v, &f)
                         : numbers_csv_read(c.text.data(), c.text.size(), c.type, c.type == 6 && c.offset == 9 ? 2 : 0,
                                            c.type == 6 && c.offset == 9 ? 2 : 0, &v, &f);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(f.offset, c.offset) << c.text << ": " << f.expected;
        EXPECT_NE(f.expected.find(c.expected), std::string::npos) << c.text << ": " << f.expected;
    }
}

// A whole file (of one number or string variable) comes back: its entry by
// CSV and by JSON in both spellings, and the whole file, comment and all,
// through export and import by JSON.
void expect_round_trip(const Bytes& file, const std::string& what) {
    // The entry alone is compared in the first two trips; the file's comment takes part only in
    // the whole-file trip at the end of the loop.
    const Bytes e = fx_section(file);
    NumVar v = numvar_of(e);
    for (TextmapSpelling s : {TEXTMAP_GLYPHS, TEXTMAP_ASCII}) {
        std::string csv, json, why;
        // A failing ASSERT ends this helper but not the test that called it, so the remaining
        // files are still tried.
        ASSERT_TRUE(numbers_csv_write(v, s, true, &csv, &why)) << what << why;
        ASSERT_TRUE(numbers_json_write(v, s, &json, &why)) << what << why;
        NumVar back;
        TextFault f;
        ASSERT_TRUE(numbers_json_read(json.data(), json.size(), &back, &f)) << what << ": " << f.expected;
        ASSERT_EQ(numvar_entry(back), e) << what << " by JSON";
        // A matrix is read back with its shape given; the other kinds pass 0, 0 and take theirs
        // from the lines.
        bool shaped = numvar_shape(v.type) == NUMVAR_MATRIX;
        ASSERT_TRUE(numbers_csv_read(csv.data(), csv.size(), v.type, shaped ? v.rows : 0, shaped ? v.cols : 0, &back, &f))
            << what << ": " << f.expected;
        back.name = v.name;
        ASSERT_EQ(numvar_entry(back), e) << what << " by CSV";
        TextRoundTrip whole = text_round_trip(file, EXPORT_FORMAT_JSON, s);
        ASSERT_EQ(whole.file, file) << what << " as a whole file by JSON: " << whole.why << "\n" << whole.text;
    }
}

TEST(NumbersText, DemoFilesComeBackByteForByte) {
    FxDir dir;
    char err[256];
    ASSERT_EQ(demo_make(dir.path().c_str(), err, sizeof err), 0) << err;
    FxDir store;   // where the whole files are stored again
    int seen = 0;
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir.path())) {
        std::string ext = f.path().extension().string();
        // The extension includes its dot, so ".47N" has four characters. The length is tested
        // first, which is what makes reading ext[3] valid. The letters choose the number and
        // string files and pass over the rest.
        if (ext.size() != 4 || ext.compare(0, 3, ".47") != 0 || std::string("NCVLMKS").find(ext[3]) == std::string::npos)
            continue;
        std::ifstream in(f.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as the
        // declaration of a function.
        Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        expect_round_trip(file, f.path().filename().string());
        ++seen;
    }
    // Without the count, a filter that matched nothing would let the test pass. It has to change
    // along with the demo set.
    EXPECT_EQ(seen, 19);
}

// Random values of every form the calculator keeps: extreme and small
// exponents, zeros of both signs, all 14 digits.
Bytes random_real(std::mt19937& rng, bool complex) {
    // Includes both sides of the change between plain and E spelling, 13 and 14 as well as -6 and
    // -7, and the outermost exponents in use, 999 and -999.
    static const int exps[] = {0, 1, -1, 13, 14, -6, -7, 999, -999, 998, -998, 42, -42};
    // One place more than the 14 digits, so the text ends in a NUL even when all are used.
    char digits[15] = {};
    // At least a third of the values use all 14 digits; the others have 1 to 14.
    int n = rng() % 3 == 0 ? 14 : 1 + rng() % 14;
    // The first digit is drawn from 1 to 9, so a value other than zero has no leading zero.
    for (int i = 0; i < n; ++i) digits[i] = static_cast<char>('0' + (i == 0 ? 1 + rng() % 9 : rng() % 10));
    // Ending the text at its first character leaves no digits, while the sign and exponent drawn
    // below still apply. That yields zeros of either sign with any exponent.
    if (rng() % 10 == 0) digits[0] = 0;   // a zero
    uint8_t flags = (rng() % 2 ? 0x80 : 0) | (complex ? 0x01 : 0);
    // Half the exponents come from the table of 13, the rest evenly from -999 to 999. The cast
    // comes before the subtraction because the generator's result is unsigned and would wrap below
    // zero.
    int e = rng() % 2 ? exps[rng() % 13] : static_cast<int>(rng() % 1999) - 999;
    return real(flags, e, digits);
}

TEST(NumbersText, GeneratedValuesAndTheLargestVariablesComeBack) {
    FxDir store;   // where the whole files are stored again
    // The fixed seed gives the same values on each run, so a failure can be repeated. Adding or
    // moving a draw changes all the values after it.
    std::mt19937 rng(47);
    size_t files = 0;
    // Each file with the next comment field of the table, or one of random bytes.
    auto file = [&](const Bytes& e) {
        // The counter is raised here, so the test below sees it starting from 1.
        std::string comment = COMMENT_FIELDS[files++ % std::size(COMMENT_FIELDS)];
        // Files 7, 14 and so on get random bytes instead. As the table has six fields, the one
        // replaced shifts by one each time and no field is permanently left out.
        if (files % 7 == 0)
            for (char& c : comment) c = static_cast<char>(rng());
        return fx_file(e, comment);
    };
    auto values = [&](size_t n, bool complex) {
        Bytes out;
        // A complex element is two numbers, so 1400 of them take as many bytes as 2800 reals.
        for (size_t i = 0; i < n * (complex ? 2 : 1); ++i) {
            Bytes r = random_real(rng, complex);
            out.insert(out.end(), r.begin(), r.end());
        }
        return out;
    };
    // The count word is low byte first: 0xF0, 0x0A is 0x0AF0, or 2800. The bytes must agree with
    // the number of values generated.
    expect_round_trip(file(entry(4, "BIG", cat({{0xF0, 0x0A}, values(2800, false)}))), "list of 2800");
    // 0x78, 0x05 is 0x0578, or 1400 pairs.
    expect_round_trip(file(entry(5, "BIGC", cat({{0x78, 0x05}, values(1400, true)}))), "complex list of 1400");
    expect_round_trip(file(entry(2, "V", cat({{1, 255}, values(255, false)}))), "vector of 255");
    expect_round_trip(file(entry(3, "CV", cat({{1, 255}, values(255, true)}))), "complex vector of 255");
    // Columns first again: 50 columns by 56 rows make the same 2800 values as the longest list.
    expect_round_trip(file(entry(6, "M", cat({{50, 56}, values(2800, false)}))), "matrix 56 x 50");
    // 255 is the most a size byte can hold; five rows of it make 1275 pairs, or 2550 numbers.
    expect_round_trip(file(entry(7, "CM", cat({{255, 5}, values(1275, true)}))), "complex matrix 5 x 255");
    expect_round_trip(file(entry(6, "ROW", cat({{255, 1}, values(255, false)}))), "matrix 1 x 255");
    // Single values are cheap, so many rounds are run to reach the rare mixes of sign, exponent
    // and digits that the few large variables might miss.
    for (int i = 0; i < 200; ++i) {
        expect_round_trip(file(entry(0, "R", values(1, false))), "real");
        expect_round_trip(file(entry(9, "K", values(1, true))), "complex constant");
    }
}

}  // namespace
