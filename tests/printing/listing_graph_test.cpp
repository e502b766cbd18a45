// listing_graph_test.cpp: graph databases and range variables decoded
// back to text: titles, equations with their marks, labels and wrapping,
// initial values, axes, ranges in their printed order, format settings,
// range names in files, groups and memory, and malformed data.
#include "printing_fixture.h"
#include "screens/screen_frontend.h"

namespace {

// Reals with the values from, from + 1, ... (n of them), as the data holds them.
Bytes counting_reals(int from, int n) {
    // Each value is written as decimal text and encoded by real_of, so counting_reals(1, 3) holds
    // 1, 2 and 3. As the values differ, a printed number names its place in the block: a field
    // read from the wrong position shows up as a wrong number.
    Bytes out;
    for (int i = 0; i < n; ++i) out = out + real_of(std::to_string(from + i).c_str());
    return out;
}

// The range line of a label and a value text (theta is one character).
std::string range(const std::string& label, const std::string& value) {
    // The label starts in column 9 and is padded to column 16, where the equals sign stands:
    // "xMin" gets three blanks and "difTol" one. resize would also cut a label of more than 7
    // characters, so longer ones can't be expected through this helper.
    std::string s = "         " + label;
    s.resize(16, ' ');
    return s + "= " + value;
}

// Nine blanks stand where the first line of a listing has the variable's name, so the text lines
// up behind it.
std::string line9(const std::string& text) { return "         " + text; }

// One equation: its number byte and token parts (each with its length word).
Bytes equation(uint8_t number, std::initializer_list<Bytes> parts) {
    // The low bits of the number byte give the equation's number, and its high bit swaps the
    // equals sign for the \x7F mark: 0x81 prints as y1 with the mark, 0x02 as "y2=". Most
    // databases take one part per equation, the parametric one takes two.
    Bytes out{number};
    for (const Bytes& p : parts) out = out + counted(p);
    return out;
}

// Token form of the expressions: 0xAA prints as "sin " and 0x33 introduces a variable name, so
// these bytes come out as "sin x" and "x".
const Bytes SIN_X = {0xAA, 0x33, 'x'};
const Bytes X = {0x33, 'x'};

}  // namespace

TEST_F(ListingTest, FunctionDatabase) {
    // The layout is a word, the format byte, the range reals, the equation count and then the
    // equations. The listing shows the equations first although they are stored last. A format
    // byte of 0 selects the first choice of each setting, from RectGC to LabelOff.
    Bytes data = word_bytes(0) + Bytes{0x00} + reals({"-10", "10", "1", "-10", "10", "1"}) + Bytes{2} +
                 equation(0x81, {SIN_X}) + equation(0x02, {X});
    ASSERT_EQ(print_entry(fx_entry(13, "G", data), KIND_GDATABASE), RES_OK);
    expect_lines(lines(), {"G        Func Graph Database", "", line9("Equations"), line9("y1\x7F" "sin x"), line9("y2=x"), "",
                           line9("Ranges"), range("xMin", NEG "10"), range("xMax", "10"), range("xScl", "1"),
                           range("yMin", NEG "10"), range("yMax", "10"), range("yScl", "1"), "", line9("Format Settings"),
                           line9("RectGC"), line9("CoordOn"), line9("DrawLine"), line9("SeqG"), line9("GridOff"),
                           line9("AxesOn"), line9("LabelOff"), ""});
}

TEST_F(ListingTest, PolarDatabaseWithALongEquationAndEveryFormatBit) {
    // A hundred digits can't fit on one line. Behind the 13 columns of blanks and label, 62 digits
    // fill the line to 75 characters, and the other 38 continue on the next.
    Bytes ones(100, '1');
    // 0x7F sets seven bits, one for each of the seven format lines, so every setting prints the
    // opposite of what the function database shows for 0.
    Bytes data = word_bytes(0) + Bytes{0x7F} + counting_reals(1, 9) + Bytes{1} +
                 equation(12, {Bytes{0x44} + ones + Bytes{0x00}});
    ASSERT_EQ(print_entry(fx_entry(14, "PDB", data), KIND_GDATABASE), RES_OK);
    // The label r12= is 13 characters: the text and its continuation start in column 13.
    expect_lines(lines(), {"PDB      Pol Graph Database", "", line9("Equations"), line9("r12=" + std::string(62, '1')),
                           std::string(13, ' ') + std::string(38, '1'), "", line9("Ranges"), range(THETA "Min", "1"),
                           range(THETA "Max", "2"), range(THETA "Step", "3"), range("xMin", "4"), range("xMax", "5"),
                           range("xScl", "6"), range("yMin", "7"), range("yMax", "8"), range("yScl", "9"), "",
                           line9("Format Settings"), line9("PolarGC"), line9("CoordOff"), line9("DrawDot"),
                           line9("SimulG"), line9("GridOn"), line9("AxesOff"), line9("LabelOn"), ""});
}

TEST_F(ListingTest, ParametricDatabasePrintsBothPartsOfEachEquation) {
    // The first equation's high bit marks both of its parts, xt1 and yt1. The second has an empty
    // first part, which must still print its label, "xt2=", and must not shift the part that
    // follows.
    Bytes cos_t = {0xAC, 0x33, 't'}, sin_t = {0xAA, 0x33, 't'}, t = {0x33, 't'};
    Bytes data = word_bytes(0) + Bytes{0x00} + counting_reals(1, 9) + Bytes{2} + equation(0x81, {cos_t, sin_t}) +
                 equation(0x02, {Bytes{}, t});
    ASSERT_EQ(print_entry(fx_entry(15, "PAR", data), KIND_GDATABASE), RES_OK);
    std::vector<std::string> l = lines();
    ASSERT_GE(l.size(), 8u);
    expect_lines(std::vector<std::string>(l.begin(), l.begin() + 8),
                 {"PAR      Param Graph Database", "", line9("Equations"), line9("xt1\x7F" "cos t"), line9("yt1\x7F" "sin t"),
                  line9("xt2="), line9("yt2=t"), ""});
    expect_lines(std::vector<std::string>(l.begin() + 8, l.begin() + 12),
                 {line9("Ranges"), range("tMin", "1"), range("tMax", "2"), range("tStep", "3")});
}

TEST_F(ListingTest, DifferentialEquationDatabase) {
    // A missing initial value takes the ten bytes of a real, with 0xFF first. It prints as "QI2="
    // with nothing behind it, while the 1.5 after the first equation prints as "QI1=1.5".
    Bytes no_value = Bytes{0xFF} + Bytes(9, 0);
    // Block: difTol, tPlot, tMin, tMax, tStep, xMin, xMax, xScl, yMin, yMax, yScl = 1 .. 11.
    Bytes data = word_bytes(0) + Bytes{0x54} + counting_reals(1, 11) + Bytes{0x23, 0x05} + Bytes{2} +
                 equation(0x01, {Bytes{0x33, 'Q'}}) + real_of("1.5") + equation(0x82, {X}) + no_value;
    ASSERT_EQ(print_entry(fx_entry(16, "D", data), KIND_GDATABASE), RES_OK);
    // The printed order differs from the stored one: tPlot, stored second, follows tStep, and
    // difTol, stored first, comes last. Only four format lines appear here, with no RectGC,
    // DrawLine or SeqG line; the three bits set in 0x54 give CoordOff, GridOn and LabelOn.
    expect_lines(lines(), {"D        DifEq Graph Database", "", line9("Equations"), line9("Q'1=Q"), line9("Q'2\x7F" "x"), "",
                           line9("Initial Conditions"), line9("QI1=1.5"), line9("QI2="), "", line9("Axes"),
                           line9("x=Q'3"), line9("y="), "", line9("Ranges"), range("tMin", "3"), range("tMax", "4"),
                           range("tStep", "5"), range("tPlot", "2"), range("xMin", "6"), range("xMax", "7"),
                           range("xScl", "8"), range("yMin", "9"), range("yMax", "10"), range("yScl", "11"),
                           range("difTol", "1"), "", line9("Format Settings"), line9("CoordOff"), line9("AxesOn"),
                           line9("GridOn"), line9("LabelOn"), ""});
}

TEST_F(ListingTest, AxisBytesOfDifferentialEquations) {
    // The high digit picks t, Q or Q' and the low digit the equation, 0 meaning no number: 0x20
    // gives Q' and 0x29 gives Q'9. A digit above 9, or a number behind t as in 0x05, leaves the
    // axis blank instead of failing the listing.
    struct Case {
        uint8_t axis;
        const char* text;
    } cases[] = {{0x00, "t"},   {0x10, "Q"},    {0x20, "Q'"}, {0x11, "Q1"}, {0x13, "Q3"}, {0x19, "Q9"},
                 {0x21, "Q'1"}, {0x29, "Q'9"}, {0x05, ""},   {0x1A, ""},   {0x2A, ""},   {0xFF, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.axis));
        recording_printer_install();
        printer.lines_on_page = 0;
        // Both axes get the same byte, and the equation count is 0, which keeps the positions of
        // the lines fixed.
        Bytes data = word_bytes(0) + Bytes{0} + counting_reals(1, 11) + Bytes{c.axis, c.axis} + Bytes{0};
        ASSERT_EQ(print_entry(fx_entry(16, "D", data), KIND_GDATABASE), RES_OK);
        std::vector<std::string> l = lines();
        ASSERT_GE(l.size(), 10u);
        EXPECT_EQ(l[7], line9("x=") + c.text);
        EXPECT_EQ(l[8], line9("y=") + c.text);
    }
}

TEST_F(ListingTest, RangeVariablesInTheirPrintedOrder) {
    // The name and the first range share a line, so only the later lines can use range(). Bytes
    // after the reals, 20 for type 23 and two for type 26, must not show in the listing.
    struct Case {
        uint8_t type;
        Bytes data;
        std::vector<std::string> lines;
    } cases[] = {
        {23, word_bytes(0) + Bytes{0} + counting_reals(1, 6) + Bytes(20, 0),
         {"R        xMin   = 1", range("xMax", "2"), range("xScl", "3"), range("yMin", "4"), range("yMax", "5"),
          range("yScl", "6"), ""}},
        {25, word_bytes(0) + Bytes{0} + counting_reals(1, 9),
         {"R        tMin   = 1", range("tMax", "2"), range("tStep", "3"), range("xMin", "4"), range("xMax", "5"),
          range("xScl", "6"), range("yMin", "7"), range("yMax", "8"), range("yScl", "9"), ""}},
        {26, word_bytes(0) + Bytes{0} + counting_reals(1, 11) + Bytes{0, 0},
         {"R        tMin   = 3", range("tMax", "4"), range("tStep", "5"), range("tPlot", "2"), range("xMin", "6"),
          range("xMax", "7"), range("xScl", "8"), range("yMin", "9"), range("yMax", "10"), range("yScl", "11"),
          range("difTol", "1"), ""}},
        // The ZRCL range has no leading byte.
        {27, word_bytes(0) + counting_reals(1, 13),
         {"R        " THETA "Min   = 1", range(THETA "Max", "2"), range(THETA "Step", "3"), range("tMin", "5"),
          range("tMax", "6"), range("tStep", "7"), range("tPlot", "4"), range("xMin", "8"), range("xMax", "9"),
          range("xScl", "10"), range("yMin", "11"), range("yMax", "12"), range("yScl", "13"), ""}},
    };
    FxDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // A fresh recording and line count make each case start at the top of a page, with nothing
        // left of the previous listing in lines().
        recording_printer_install();
        printer.lines_on_page = 0;
        dir.write("R.47R", fx_single(c.type, "R", c.data));
        ASSERT_EQ(listing_print_file(cx(), "R.47R", kind_of_type(c.type), buffer), RES_OK);
        expect_lines(lines(), c.lines);
    }
}

TEST_F(ListingTest, RangeNamesInFilesGroupsAndMemory) {
    // One and the same entry is printed by three routes. Only the single file keeps the stored
    // name "Polar"; the group and memory print "Pol".
    Bytes polar = fx_entry(24, "Polar", word_bytes(0) + Bytes{0} + counting_reals(1, 9));
    FxDir dir;
    dir.write("POLAR.47R", fx_file(polar));
    dir.write("G.47G", fx_group({polar}));
    ASSERT_EQ(listing_print_file(cx(), "POLAR.47R", KIND_RANGE_POLAR, buffer), RES_OK);
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines()[0], "Polar    " THETA "Min   = 1");

    recording_printer_install();
    ASSERT_EQ(listing_print_file(cx(), "G.47G", KIND_GROUP, buffer), RES_OK);
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines()[0], "Pol      " THETA "Min   = 1");

    recording_printer_install();
    // The kind is the one given for the single file above, so the shorter name follows from
    // printing out of memory and not from the kind.
    ASSERT_EQ(print_entry(polar, KIND_RANGE_POLAR), RES_OK);
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines()[0], "Pol      " THETA "Min   = 1");
}

TEST_F(ListingTest, GraphDataShorterThanItsCountsIsRefusedBeforePrinting) {
    // Each case ends with the last byte its layout reads, so every shorter length has to be
    // refused. That is why type 23 has no trailing bytes here, unlike in the test of the printed
    // order; with them, some cuts would still leave all six reals.
    struct Case {
        uint8_t type;
        Bytes data;
    } cases[] = {
        {13, word_bytes(0) + Bytes{0} + counting_reals(1, 6) + Bytes{2} + equation(0x81, {SIN_X}) + equation(2, {X})},
        {15, word_bytes(0) + Bytes{0} + counting_reals(1, 9) + Bytes{1} + equation(1, {X, SIN_X})},
        {16, word_bytes(0) + Bytes{0} + counting_reals(1, 11) + Bytes{0, 0, 1} + equation(1, {X}) + real_of("1")},
        {23, word_bytes(0) + Bytes{0} + counting_reals(1, 6)},
        {27, word_bytes(0) + counting_reals(1, 13)},
    };
    for (const Case& c : cases) {
        expect_refused_when_cut(this, c.type, c.data);
        // The whole data prints.
        recording_printer_install();
        // The offset puts the entry's last byte on the last byte of the buffer. Printing must
        // succeed there too, which shows that the bounds check accepts data ending exactly at the
        // limit.
        Bytes entry = fx_entry(c.type, "X", c.data);
        EXPECT_EQ(print_entry(entry, kind_of_type(c.type), DATA_BUFFER_SIZE - entry.size()), RES_OK);
    }
    // An equation count beyond the equations there are.
    Bytes data = word_bytes(0) + Bytes{0} + counting_reals(1, 6) + Bytes{3} + equation(1, {X});
    // The count of 3 promises two equations that don't follow the first, so the count must be
    // checked against the data and not believed.
    EXPECT_EQ(print_entry(fx_entry(13, "G", data), KIND_GDATABASE), RES_INVALID_FILE);
}
