// The real zevo47 binary in a tmux pane: every kind of variable file
// printed from the Print screen to a file target (LaserJet) and to a
// spooler command (Epson); the job read back line by line, and drawn as
// pages by the print preview.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/calcreal.h"
#include "support/missing_tool.h"
#include "support/printer_decode.h"
#include "support/tmux_program.h"

namespace {

// Drives the real program in a terminal pane and checks what it prints. The small byte builders
// put together variable file bodies, which the tests write into the fixture's directory. The
// fixture then starts the program there, prints all the files through the menus and leaves it, and
// only after that does a test decode the job and compare it with the lines it expects. One test
// also passes its job file to the preview tool.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Low byte first: 1008 is 0x03F0 and gives F0 03.
Bytes word(uint16_t v) { return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)}; }
Bytes real(const char* text) {
    CalcReal r{};
    EXPECT_EQ(calcreal_parse(text, &r), 0) << text;
    // A text that does not parse is reported above but does not stop the test, so the bytes are
    // returned either way.
    return Bytes(r.bytes, r.bytes + CALC_REAL_SIZE);
}
Bytes reals(std::initializer_list<const char*> texts) {
    Bytes out;
    for (const char* t : texts) out = out + real(t);
    return out;
}
// The length counts the bytes of the body and not itself: "HELLO" gives 05 00 and then the five
// letters. It has 16 bits, so a body must stay below 65536 bytes.
Bytes counted(const Bytes& body) { return word(static_cast<uint16_t>(body.size())) + body; }
// A literal passed here ends at its first zero byte, so callers add zero bytes as separate Bytes.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

class PrintingInTmux : public ::testing::Test {
protected:
    FxDir dir;
    void SetUp() override {
        REQUIRE_TOOL(tmux_available(), "tmux");
    }
    // The program in the data directory with its own settings, no serial line, and the options.
    std::string command(const std::string& options) {
        // A shell reads this line, so an option holding spaces, | or > needs its own quotes.
        return tmux_program_command(dir.path()) + " " + options;
    }
    // Prints every file of the " All " item and leaves the program.
    void print_all(TmuxSession* s, const std::string& options, int files) {
        // A failed ASSERT returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(tmux_start_shell(s, command(options), 80, 25, {"LC_ALL=C.UTF-8"}, dir.path().c_str()));
        ASSERT_TRUE(tmux_wait_for(*s, "F10-Exit")) << tmux_capture(*s);
        tmux_keys(*s, {"F4"});
        ASSERT_TRUE(tmux_wait_for(*s, "GDatabase")) << tmux_capture(*s);
        tmux_keys(*s, {"Enter"});
        ASSERT_TRUE(tmux_wait_for(*s, "Print Data Files")) << tmux_capture(*s);
        tmux_keys(*s, {"+", "F1"});
        ASSERT_TRUE(tmux_wait_for(*s, "Use the", 20000)) << tmux_capture(*s);
        std::string screen = tmux_capture(*s);
        int done = 0;
        // Counts within one capture of the pane, so the rows of all the files must fit on the
        // screen together.
        for (size_t at = screen.find("Done"); at != std::string::npos; at = screen.find("Done", at + 1)) ++done;
        EXPECT_EQ(done, files) << screen;
        tmux_keys(*s, {"Escape"});
        // Waits for the results to go before the next Escape, so that each key meets the screen it
        // is meant for.
        ASSERT_TRUE(tmux_wait_gone(*s, "Use the")) << tmux_capture(*s);
        tmux_keys(*s, {"Escape"});
        ASSERT_TRUE(tmux_wait_gone(*s, "Print Data Files")) << tmux_capture(*s);
        tmux_keys(*s, {"F10", "Enter"});
        int status = -1;
        ASSERT_TRUE(tmux_wait_exit(*s, &status)) << tmux_capture(*s);
        EXPECT_EQ(status, 0);
    }
};

// Joins the groups in order and adds nothing between them, so blank lines and form feeds must
// stand in the groups themselves.
std::vector<std::string> cat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST_F(PrintingInTmux, EveryKindPrintsToAFileAndReadsBack) {
    Bytes picture(63 * 16);
    // Every second run of 16 bytes is inverted: bytes 0 to 15 are 0x55, 16 to 31 are 0xAA.
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = (i / 16) % 2 ? 0xAA : 0x55;
    // The literal is split after \xD6 because the hex escape would otherwise take in the D, E and
    // F. That byte ends a program line, hence :ABC and :DEF below.
    dir.write("P.47P", fx_single(18, "P", counted(Bytes{0x00} + text("ABC\xD6" "DEF"))));
    dir.write("M.47M", fx_single(6, "M", Bytes{2, 2} + reals({"1", "2", "3", "4"})));
    dir.write("G.47D", fx_single(13, "G", word(0) + Bytes{0} + reals({"-10", "10", "1", "-10", "10", "1"}) + Bytes{1, 0x81} +
                                               counted({0xAA, 0x33, 'x'})));
    // This word counts elements, not bytes as in counted().
    dir.write("L1.47L", fx_single(4, "L1", word(3) + reals({"1", "2.5", "-3"})));
    dir.write("A.47N", fx_single(0, "A", real("1.5")));
    dir.write("Y1.47E", fx_single(10, "Y1", counted({0xAA, 0x33, 'x'})));
    dir.write("PIC.47I", fx_single(17, "PIC", counted(picture)));
    dir.write("FUNC.47R", fx_single(23, "Func", word(0) + Bytes{0} + reals({"-10", "10", "1", "-5", "5", "2"}) + Bytes(20, 0)));
    dir.write("S.47S", fx_single(12, "S", counted(text("HELLO"))));

    TmuxSession s;
    print_all(&s, "lj '--lpt1=" + dir.path() + "/job.prn'", 9);
    Bytes job = dir.read("job.prn");
    std::vector<std::string> lines = printed_lines(job, 1);
    const std::string nine(9, ' ');
    // The groups follow the order in which the files print. The page break near the end depends on
    // everything above it, so a line added earlier moves the form feed.
    std::vector<std::string> expected = cat({
        {" PROGRAM: P", ":ABC", ":DEF", ""},
        {"M         [[ 1 2 ]", "           [ 3 4 ]]", ""},
        {"G        Func Graph Database", "", nine + "Equations", nine + "y1\x7F" "sin x", "", nine + "Ranges",
         nine + "xMin   = \x1A" "10", nine + "xMax   = 10", nine + "xScl   = 1", nine + "yMin   = \x1A" "10",
         nine + "yMax   = 10", nine + "yScl   = 1", "", nine + "Format Settings", nine + "RectGC", nine + "CoordOn",
         nine + "DrawLine", nine + "SeqG", nine + "GridOff", nine + "AxesOn", nine + "LabelOff", ""},
        {"L1        { 1 2.5 \x1A" "3 }", ""},
        {"A         1.5", ""},
        {"Y1      = sin x", ""},
        {"PIC     ", "<image>", ""},
        {"Func     xMin   = \x1A" "10", nine + "xMax   = 10", nine + "xScl   = 1", nine + "yMin   = \x1A" "5",
         nine + "yMax   = 5", nine + "yScl   = 2", ""},
        // The string's line is the 57th of the page: a form feed, then its blank line, and the job's page end.
        {"S        \"HELLO\"", "\f", "", "\f"},
    });
    EXPECT_EQ(lines, expected);
    for (const PrintedItem& item : printed_items(job, 1)) {
        EXPECT_TRUE(item.matched);
        EXPECT_TRUE(item.consistent);
    }

    // The print preview draws the page (the second holds only a line feed and is not drawn).
    std::string preview = std::string(ZEVO_BINARY_DIR) + "/tools/prn2png/prn2png '" + dir.path() + "/job.prn' > /dev/null";
    // std::system gives a wait status, so the exit code can be read only once WIFEXITED holds.
    int status = std::system(preview.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(dir.exists("job-1.png"));
    EXPECT_FALSE(dir.exists("job-2.png"));
}

TEST_F(PrintingInTmux, ASpoolerCommandGetsTheJob) {
    dir.write("A.47N", fx_single(0, "A", real("1.5")));
    TmuxSession s;
    print_all(&s, "ep '--lpt1=|cat > " + dir.path() + "/spool.prn'", 1);
    // The whole job is these two lines: unlike the LaserJet job, no form feed is expected at its
    // end.
    EXPECT_EQ(printed_lines(dir.read("spool.prn"), 0), (std::vector<std::string>{"A         1.5", ""}));
}
