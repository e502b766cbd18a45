// Export layouts: every documented export text, the wrapping rules at their
// edges, and variables whose counts point past their data.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "core/calcreal.h"
#include "core/export.h"
#include "core/result.h"

namespace {

// Builds a data section of one entry: H, D, type, N, name, D, data.
struct Entry {
    // Holds the data bytes alone, count or size fields first and the values after them. section()
    // adds the header around them, so one Entry can be rendered under several types and names.
    std::vector<uint8_t> data;
    // Low byte first: word(40) appends 0x28 and then 0x00. A value above 65535 loses its upper
    // bits in the casts.
    void word(unsigned v) {
        data.push_back(static_cast<uint8_t>(v & 0xFF));
        data.push_back(static_cast<uint8_t>(v >> 8));
    }
    void byte(unsigned v) { data.push_back(static_cast<uint8_t>(v)); }
    // The ASSERT returns from this helper only, not from the calling test. A text that does not
    // parse fails the test but leaves the entry one value short while the test runs on.
    void real(const char* text) {
        CalcReal r;
        ASSERT_EQ(calcreal_parse(text, &r), 0) << text;
        data.insert(data.end(), r.bytes, r.bytes + CALC_REAL_SIZE);
    }
    void reals(std::initializer_list<const char*> texts) {
        for (const char* t : texts) real(t);
    }
    void repeat(int n, const char* text) {
        for (int i = 0; i < n; ++i) real(text);
    }
    // H counts the type byte, the N byte, the name and the second D, hence 4 plus the name's
    // length. For "L1" with a count word and two reals, H is 6 and D is 22. Names are not checked
    // here, so a test can build an entry with an empty or overlong one.
    std::vector<uint8_t> section(uint8_t type, const std::string& name) const {
        std::vector<uint8_t> s;
        auto put = [&](unsigned v) {
            s.push_back(static_cast<uint8_t>(v & 0xFF));
            s.push_back(static_cast<uint8_t>(v >> 8));
        };
        put(4 + name.size());
        put(data.size());
        s.push_back(type);
        s.push_back(static_cast<uint8_t>(name.size()));
        s.insert(s.end(), name.begin(), name.end());
        // The data length stands a second time right before the data. Both copies come from
        // data.size(), so they agree with each other even where the counts inside the data are
        // wrong.
        put(data.size());
        s.insert(s.end(), data.begin(), data.end());
        return s;
    }
};

struct Capture {
    std::string text;
    // Counts the failing call too, which lets a test see whether the renderer called again after
    // an error.
    int writes = 0;
    int fail_at = -1;   // the write that fails, -1 none
};

int16_t capture_write(void* ctx, const uint8_t* data, uint16_t count) {
    auto* c = static_cast<Capture*>(ctx);
    // The count before this call is compared, so fail_at is zero-based: 2 lets two writes through
    // and refuses the third. The bytes of a refused write are not added to the text.
    if (c->writes++ == c->fail_at) return RES_DISK_FULL;
    c->text.append(reinterpret_cast<const char*>(data), count);
    return RES_OK;
}

std::string render(const std::vector<uint8_t>& section, int16_t* result = nullptr) {
    // Whatever reached the sink is returned even when rendering fails. An empty string together
    // with an error code therefore shows that the refusal came before the first byte.
    Capture c;
    int16_t r = export_render(section.data(), static_cast<uint16_t>(section.size()), capture_write, &c);
    if (result) *result = r;
    return c.text;
}

// Lines joined with CR LF, each ended by one.
std::string lines(std::initializer_list<std::string> rows) {
    // An empty row gives a bare line end; the "" that opens the expected texts is the blank line
    // ahead of the // line.
    std::string out;
    for (const auto& r : rows) out += r + "\r\n";
    return out;
}

std::string blanks(int n) { return std::string(n, ' '); }

// n element items of the same number: " x x x".
std::string items(int n, const std::string& text) {
    // The blank belongs to the item it precedes, so "123456.789" takes 11 characters of a line.
    std::string out;
    for (int i = 0; i < n; ++i) out += " " + text;
    return out;
}

TEST(ExportRender, Scalars) {
    Entry real;
    real.real("1.5");
    EXPECT_EQ(render(real.section(0, "A")), lines({"", "//A", "           1.5"}));
    EXPECT_EQ(render(real.section(8, "K")), lines({"", "//K", "           1.5"}));
    // A complex scalar has a blank after its comma, "(1.5, -2)", while complex elements of vectors
    // and lists are written without one, "(1.5,-2)".
    Entry complex;
    complex.reals({"1.5", "-2"});
    EXPECT_EQ(render(complex.section(1, "Z")), lines({"", "//Z", "           (1.5, -2)"}));
    EXPECT_EQ(render(complex.section(9, "KC")), lines({"", "//KC", "           (1.5, -2)"}));
    Entry tiny;
    tiny.real("-6.022E-99");
    EXPECT_EQ(render(tiny.section(0, "N")), lines({"", "//N", "           -6.022E-99"}));
}

TEST(ExportRender, Vectors) {
    // The element count is the second byte, after a leading 1.
    Entry v;
    v.byte(1);
    v.byte(3);
    v.reals({"1.5", "2.5", "3.5"});
    EXPECT_EQ(render(v.section(2, "V")), lines({"", "//V", "           [ 1.5 2.5 3.5 ]"}));

    // The count is of elements, not numbers: 2 here, with four reals behind it.
    Entry c;
    c.byte(1);
    c.byte(2);
    c.reals({"1.5", "-2", "0", "1E12"});
    EXPECT_EQ(render(c.section(3, "VC")), lines({"", "//VC", "           [ (1.5,-2) (0,1E12) ]"}));

    // Twelve short items stay on the line: the items alone count.
    Entry twelve;
    twelve.byte(1);
    twelve.byte(12);
    twelve.repeat(12, "1.5");
    EXPECT_EQ(render(twelve.section(2, "V")), lines({"", "//V", "           [" + items(12, "1.5") + " ]"}));

    // Items of 11 characters: the sixth passes 60 and ends the line.
    Entry wide;
    // Five items make 55 characters and six make 66, so the break comes after the sixth. If the 12
    // characters up to the bracket counted as well, it would come after the fifth.
    wide.byte(1);
    wide.byte(8);
    wide.repeat(8, "123456.789");
    EXPECT_EQ(render(wide.section(2, "V")),
              lines({"", "//V", "           [" + items(6, "123456.789"), blanks(12) + items(2, "123456.789") + " ]"}));
}

TEST(ExportRender, Lists) {
    Entry l;
    l.word(2);
    l.reals({"1", "2"});
    EXPECT_EQ(render(l.section(4, "L1")), lines({"", "//L1", "          { 1 2 }"}));

    // The brace and its blanks count: the fifth item of 11 passes 60.
    Entry wide;
    // Eleven characters of lead and four items make 55, the fifth makes 66. The second line
    // reaches 66 as well, but no item follows it, so the closing brace stays on that line.
    wide.word(10);
    wide.repeat(10, "123456.789");
    std::string five = items(5, "123456.789");
    EXPECT_EQ(render(wide.section(4, "L")), lines({"", "//L", "          {" + five, blanks(11) + five + " }"}));

    Entry c;
    c.word(1);
    c.reals({"1.5", "-2"});
    EXPECT_EQ(render(c.section(5, "LC")), lines({"", "//LC", "          { (1.5,-2) }"}));
}

TEST(ExportRender, Matrices) {
    // The column count comes before the row count, which a square matrix cannot show; the 3 and 1
    // of the next entry give one row of three.
    Entry m;
    m.byte(2);
    m.byte(2);
    m.reals({"1", "2", "3", "4"});
    EXPECT_EQ(render(m.section(6, "M")), lines({"", "//M", "          [[ 1 2 ]", "           [ 3 4 ]]"}));

    Entry row;
    row.byte(3);
    row.byte(1);
    row.reals({"1", "2", "3"});
    EXPECT_EQ(render(row.section(6, "M")), lines({"", "//M", "          [[ 1 2 3 ]]"}));

    // The fifth element of 11 passes 60 as the row ends: its bracket stands alone.
    Entry wide;
    // Five columns, two rows. Unlike a list, a matrix breaks the line even when the item that
    // passes the limit is the last of its row, so the bracket follows on a line of its own.
    wide.byte(5);
    wide.byte(2);
    wide.repeat(10, "123456.789");
    std::string five = items(5, "123456.789");
    EXPECT_EQ(render(wide.section(6, "M")),
              lines({"", "//M", "          [[" + five, blanks(12) + " ]", blanks(11) + "[" + five,
                     blanks(12) + " ]]"}));
}

TEST(ExportRender, Strings) {
    Entry s;
    std::string hello = "HELLO WORLD";
    // The length word counts characters and is followed by them directly, with no terminator.
    s.word(hello.size());
    s.data.insert(s.data.end(), hello.begin(), hello.end());
    EXPECT_EQ(render(s.section(12, "S")), lines({"", "//S", blanks(11) + "\"HELLO WORLD\""}));

    // 140 characters: 61, 61 and 18, continuation lines after N + 11 blanks.
    Entry longer;
    std::string text;
    // A running alphabet makes each piece differ from its neighbours, so a character lost or
    // repeated at a break shows up in the comparison.
    for (int i = 0; i < 140; ++i) text += static_cast<char>('A' + i % 26);
    longer.word(text.size());
    longer.data.insert(longer.data.end(), text.begin(), text.end());
    EXPECT_EQ(render(longer.section(12, "STR")),
              lines({"", "//STR", blanks(11) + "\"" + text.substr(0, 61), blanks(14) + text.substr(61, 61),
                     blanks(14) + text.substr(122) + "\""}));
}

TEST(ExportRender, Ranges) {
    // A word and a byte stand before the six values, and the values carry no labels of their own:
    // their order alone decides which name each gets.
    Entry func;
    func.word(0);
    func.byte(0);
    func.reals({"-10", "10", "1", "-10", "10", "1"});
    EXPECT_EQ(render(func.section(23, "Func")),
              lines({"", "//Func Standard Range", "//       Ranges", "         xMin   -10", "         xMax   10",
                     "         xScl   1", "         yMin   -10", "         yMax   10", "         yScl   1", ""}));

    Entry difeq;
    difeq.word(0);
    difeq.byte(0);
    // The inputs also fix how numbers are spelled in a range: .001 comes out as 1E-3, while .1 and
    // .25 stay plain and keep no leading zero.
    difeq.reals({".001", "2", "0", "10", ".1", "-1", "1", ".5", "-2", "2", ".25"});
    EXPECT_EQ(render(difeq.section(26, "DifEq")),
              lines({"", "//DifEq Diff. Equ. Range", "//       Ranges", "         difTol 1E-3", "         tPlot  2",
                     "         tMin   0", "         tMax   10", "         tStep  .1", "         xMin   -1",
                     "         xMax   1", "         xScl   .5", "         yMin   -2", "         yMax   2",
                     "         yScl   .25", ""}));

    // The user zoom range has no byte before its 13 values.
    Entry zoom;
    zoom.word(0);
    // Each value is its own position, so a label attached to the wrong value is seen at once.
    for (int i = 1; i <= 13; ++i) zoom.real(std::to_string(i).c_str());
    EXPECT_EQ(render(zoom.section(27, "ZRCL")),
              lines({"", "//ZRCL User Zoom Range", "//       Ranges", "         ThetaMin   1", "         ThetaMax   2",
                     "         ThetaStep  3", "         tPlot  4", "         tMin   5", "         tMax   6",
                     "         tStep  7", "         xMin   8", "         xMax   9", "         xScl   10",
                     "         yMin   11", "         yMax   12", "         yScl   13", ""}));

    Entry polar;
    polar.word(0);
    polar.byte(0);
    for (int i = 1; i <= 9; ++i) polar.real(std::to_string(i).c_str());
    std::string text = render(polar.section(24, "Polar"));
    // Only the part ahead of xMin is compared, as that is where polar and parametric ranges differ
    // from the others. If xMin were missing, find would give npos and the whole text would be
    // compared.
    EXPECT_EQ(text.substr(0, text.find("         xMin")),
              lines({"", "//Polar Polar Range", "//       Ranges", "         ThetaMin   1", "         ThetaMax   2",
                     "         ThetaStep  3"}));
    Entry param;
    param.word(0);
    param.byte(0);
    for (int i = 1; i <= 9; ++i) param.real(std::to_string(i).c_str());
    text = render(param.section(25, "Param"));
    EXPECT_EQ(text.substr(0, text.find("         xMin")),
              lines({"", "//Param Parametric Range", "//       Ranges", "         tMin   1", "         tMax   2",
                     "         tStep  3"}));
}

// The import stores lists of no element; such a variable, and the empty
// vector, matrix and string, still end with their closing bracket, brace or
// quote and a line end.
TEST(ExportRender, EmptyContainersAreClosed) {
    Entry list;
    // The containers hold their count or size fields and nothing else, so the data is two bytes
    // long in each.
    list.word(0);
    Entry vector;
    vector.byte(1);
    vector.byte(0);
    Entry matrix;
    matrix.byte(0);
    matrix.byte(0);
    Entry string;
    string.word(0);
    EXPECT_EQ(render(list.section(5, "L")), lines({"", "//L", "          { }"}));
    EXPECT_EQ(render(vector.section(2, "V")), lines({"", "//V", "           [ ]"}));
    EXPECT_EQ(render(matrix.section(6, "M")), lines({"", "//M", "          [[ ]]"}));
    EXPECT_EQ(render(string.section(12, "S")), lines({"", "//S", blanks(11) + "\"\""}));
}

// Counts that claim more data than the entry holds, and kinds that are not
// exported, are refused before anything is written.
TEST(ExportRender, RefusesWhatItCannotReadSafely) {
    // Claims three elements and holds two. The vector below claims nine and holds one, and the
    // string claims 50 characters and holds one.
    Entry list;
    list.word(3);
    list.reals({"1", "2"});
    Entry vector;
    vector.byte(1);
    vector.byte(9);
    vector.real("1");
    Entry matrix;
    // 255 by 255 is 65025 elements, or 650250 bytes of values: a size that does not fit in 16 bits
    // and must still be recognised as too large.
    matrix.byte(255);
    matrix.byte(255);
    matrix.real("1");
    Entry string;
    string.word(50);
    string.byte('A');
    Entry complex;
    // One number where a complex scalar needs two; the zoom range below has 12 of its 13 values.
    complex.real("1");
    Entry zoom;
    zoom.word(0);
    zoom.repeat(12, "1");
    Entry program;
    // Type 18 is refused for its kind, not its data: the length word of 2 matches the two bytes
    // after it.
    program.word(2);
    program.word(0x4141);
    // A whole list of two values: the name and length cases break one rule of it each.
    Entry good;
    good.word(2);
    good.reals({"1", "2"});
    // Shows that the list renders as it stands, so the refusals below come from the one thing
    // changed in each case.
    ASSERT_NE(render(good.section(4, "L")), "");
    std::vector<uint8_t> cut = good.section(4, "L");   // its data runs past the section
    // Only the last byte goes; both length fields still give the full size.
    cut.resize(cut.size() - 1);
    const std::vector<uint8_t> sections[] = {
        list.section(4, "L"),      vector.section(2, "V"),  matrix.section(6, "M"),  string.section(12, "S"),
        complex.section(1, "Z"),   zoom.section(27, "ZRCL"), program.section(18, "P"), good.section(4, ""),
        good.section(4, "NINECHARS"), cut,
    };
    for (size_t i = 0; i < std::size(sections); ++i) {
        int16_t result = RES_OK;
        EXPECT_EQ(render(sections[i], &result), "") << "case " << i;
        EXPECT_EQ(result, RES_INVALID_FILE) << "case " << i;
    }
}

TEST(ExportRender, StopsAtTheFirstFailingWrite) {
    Entry l;
    // Forty items of 11 characters are far more than one line holds, which leaves output to come
    // after the third write.
    l.word(40);
    l.repeat(40, "123456.789");
    std::vector<uint8_t> s = l.section(4, "L");
    Capture c;
    c.fail_at = 2;
    EXPECT_EQ(export_render(s.data(), static_cast<uint16_t>(s.size()), capture_write, &c), RES_DISK_FULL);
    // Two writes accepted and one refused: the renderer must hand back the sink's own code and not
    // call it again.
    EXPECT_EQ(c.writes, 3);
}

}  // namespace
