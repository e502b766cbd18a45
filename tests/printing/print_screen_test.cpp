// print_screen_test.cpp: the Print screen driven headless over a scratch
// data directory, printing to a recording printer: what is printed and in
// which order, the printer dialogs, retry after a printer error, results
// that end the job, the status rows and the page end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "screens/state.h"
#include "printing_fixture.h"
#include "screens/menus.h"
#include "screens/screens.h"
#include "support/harness.h"
#include "platform/printer_port.h"
#include "ui/screen.h"
#include "screens/screen_frontend.h"

namespace {

// Screen cells: the file list at (0, 6), the status window at (20, 6), the error window at (20, 14).
constexpr int LIST_MARK_COL = 5;
constexpr int STATUS_NAME_COL = 25;
constexpr int STATUS_WORD_COL = 42;
int screen_row(int line) { return 7 + line; }

struct PrintScreenTest : HxTest {
    FxDir dir;
    void SetUp() override {
        HxTest::SetUp();
        ASSERT_EQ(menus_create(), 0);
        printing_begin();
    }
    void TearDown() override {
        printing_end();
        HxTest::TearDown();
    }
    static std::string word(const HxScreen& s, int line) { return s.text(STATUS_WORD_COL, screen_row(line), 15); }
    static std::string name(const HxScreen& s, int line) { return s.text(STATUS_NAME_COL, screen_row(line), 8); }
    static std::string box(const HxScreen& s, int row) { return s.text(22, 15 + row - 1, 36); }
    std::vector<std::string> lines() const { return printed_lines(g_recording.bytes, hx_settings().printer_type); }
    uint16_t ch(char c) { return kbd_code_for_char(c); }
};

Bytes real_entry(const char* name, const char* value) { return fx_entry(0, name, real_of(value)); }

}  // namespace

TEST_F(PrintScreenTest, NothingMarkedPrintsTheFileUnderTheBar) {
    dir.write("A.47N", fx_file(real_entry("A", "1")));
    dir.write("B.47N", fx_file(real_entry("B", "2")));
    hx_keys({KEY_ENTER, KEY_DOWN, KEY_F1, KEY_ESC, KEY_ESC});
    EXPECT_EQ(screens_run_print(), 0);
    expect_lines(lines(), {"B         2", ""});
    const HxScreen& results = hx_at(3);
    EXPECT_EQ(name(results, 0), "B       ");
    EXPECT_EQ(word(results, 0), "Done           ");
    EXPECT_EQ(results.text(2, 3, 8), "Use the ");   // the results view's hint
    EXPECT_EQ(g_recording.jobs_closed, 1);
    EXPECT_EQ(hx_keys_left(), 0u);
}

TEST_F(PrintScreenTest, MarkedFilesPrintInListOrderAndTheMarksStay) {
    hx_settings().printer_type = 1;
    dir.write("A.47N", fx_file(real_entry("A", "1")));
    dir.write("L.47L", fx_file(fx_entry(4, "L", word_bytes(1) + real_of("2"))));
    dir.write("Z.47N", fx_file(real_entry("Z", "3")));
    // Rows by kind: 0 L (list), 1 A, 2 Z (reals). Mark Z and L, print.
    hx_keys({KEY_ENTER, KEY_END, ch('s'), KEY_HOME, KEY_F2, ch('p'), KEY_ESC, KEY_ESC});
    EXPECT_EQ(screens_run_print(), 0);
    expect_lines(lines(), {"L         { 2 }", "", "Z         3", "", "\f"});
    EXPECT_EQ(word(hx_at(6), 0), "Done           ");
    EXPECT_EQ(word(hx_at(6), 1), "Done           ");
    const HxScreen& after = hx_at(7);   // the list again, marks as they were
    EXPECT_EQ(after.code(LIST_MARK_COL, screen_row(0)), 0xE1);
    EXPECT_NE(after.code(LIST_MARK_COL, screen_row(1)), 0xE1);
    EXPECT_EQ(after.code(LIST_MARK_COL, screen_row(2)), 0xE1);
    EXPECT_EQ(screens_printer().lines_on_page, 0);
}

TEST_F(PrintScreenTest, APrinterThatIsNotReadyAsksUntilItIs) {
    dir.write("A.47N", fx_file(real_entry("A", "1")));
    g_recording.status = 0;   // off line
    // F1: not ready; Escape gives up. F1 again: not ready; the printer is
    // switched on while the box is open; a key prints.
    hx_keys({KEY_ENTER, KEY_F1, KEY_ESC, KEY_F1, KEY_SPACE, KEY_ESC, KEY_ESC});
    hx_on_wait(4, [](const HxScreen&) { g_recording.status = PRN_SELECTED; });
    EXPECT_EQ(screens_run_print(), 0);
    const HxScreen& dialog = hx_at(2);
    EXPECT_EQ(box(dialog, 1), "Printer is not ready.               ");
    EXPECT_EQ(box(dialog, 3), "  Press ESC to cancel or any        ");
    EXPECT_EQ(box(dialog, 4), "  other key when the printer is     ");
    EXPECT_EQ(box(dialog, 5), "  ready.                            ");
    EXPECT_LT(hx_at(3).find("Printer is not ready."), 0);   // closed, back at the list
    expect_lines(lines(), {"A         1", ""});
    EXPECT_EQ(word(hx_at(5), 0), "Done           ");
}

// The box's one free row names the target and why it is not there; a
// target too long for the row with its reason is shortened in its middle
// there, so its folder and its name both show, and the status line under
// the title holds the target and the reason while the box is open.
TEST_F(PrintScreenTest, NotReadyOnTheRealPortSaysWhatIsMissingOrWhyTheTargetFailed) {
    dir.write("A.47N", fx_file(real_entry("A", "1")));
    const std::string long_name = "no-such-folder/with-a-long-name/printer-out.prn";   // relative, 47 characters
    struct Case {
        std::string target;
        std::string detail;   // row 2 of the box, 37 columns
        std::string status;   // the status line, 76 columns
    };
    const Case cases[] = {
        {"", "No printer set: use --lpt1=TARGET    ", ""},
        {"/dev/lp9", "/dev/lp9: No such file or directory  ", ""},
        {"/", "/: Is a directory                    ", ""},
        {long_name, "no-such-folder/wi...e/printer-out.prn", long_name + ": No such file or directory"},
        {"/Donn\u00E9es/\u03B8", "/Donn\u00E9es/\u03B8: No such file or directory", ""},   // by its characters
    };
    printer_port_set_backend(nullptr);   // the port's own target
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        if (!first) {
            hx_end();
            hx_begin();
            ASSERT_EQ(menus_create(), 0);
        }
        first = false;
        std::snprintf(hx_settings().lpt1_target, DEVICE_PATH_MAX, "%s", c.target.c_str());
        hx_keys({KEY_ENTER, KEY_F1, KEY_ESC, KEY_ESC});
        EXPECT_EQ(screens_run_print(), 0);
        const HxScreen& dialog = hx_at(2);
        EXPECT_EQ(dialog.text(22, 14 + 2, 37), c.detail);
        EXPECT_EQ(box(dialog, 1), "Printer is not ready.               ");
        EXPECT_EQ(box(dialog, 3), "  Press ESC to cancel or any        ");
        EXPECT_EQ(box(dialog, 4), "  other key when the printer is     ");
        EXPECT_EQ(box(dialog, 5), "  ready.                            ");
        std::string status = c.status;
        status.resize(76, ' ');
        EXPECT_EQ(dialog.text(2, 2, 76), status);
        EXPECT_EQ(hx_at(3).text(2, 2, 76), std::string(76, ' '));   // gone with the box
    }
}

// The error box names the target and the system's reason on its free rows
// 2 and 5: together when they fit, else the target shortened in its middle
// and the reason below.
TEST_F(PrintScreenTest, APrinterErrorOnTheRealPortSaysTheTargetAndWhy) {
    struct stat st;
    if (stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode)) GTEST_SKIP() << "no /dev/full";
    dir.write("A.47N", fx_file(real_entry("A", "1")));
    const std::string folder = dir.path() + "/a-folder-with-a-long-name";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string far = folder + "/the-printer-device";
    ASSERT_EQ(symlink("/dev/full", far.c_str()), 0);
    struct Case {
        std::string target;
        std::string row2, row5;   // 37 columns each
    } cases[] = {
        {"/dev/full", "/dev/full: No space left on device   ", "                                     "},
        {far, far.substr(0, 17) + "..." + far.substr(far.size() - 17), "No space left on device              "},
    };
    printer_port_set_backend(nullptr);   // the port's own target
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        hx_end();
        hx_begin();
        ASSERT_EQ(menus_create(), 0);
        std::snprintf(hx_settings().lpt1_target, DEVICE_PATH_MAX, "%s", c.target.c_str());
        hx_keys({KEY_ENTER, KEY_F1, KEY_ESC, KEY_ESC, KEY_ESC});
        EXPECT_EQ(screens_run_print(), 0);
        const HxScreen& dialog = hx_at(2);
        EXPECT_EQ(box(dialog, 1), "Printer error.                      ");
        EXPECT_EQ(dialog.text(22, 14 + 2, 37), c.row2);
        EXPECT_EQ(box(dialog, 3), "  Press ESC to cancel or any        ");
        EXPECT_EQ(box(dialog, 4), "  other key to retry the operation. ");
        EXPECT_EQ(dialog.text(22, 14 + 5, 37), c.row5);
        EXPECT_EQ(word(hx_at(3), 0), "Printer error  ");
    }
}

TEST_F(PrintScreenTest, RetryAfterAPrinterErrorStartsTheFileAgain) {
    Bytes a = real_entry("A", "1"), l = fx_entry(4, "L", word_bytes(1) + real_of("2"));
    dir.write("G.47G", fx_group({a, l}));
    // The printer fails on the first byte of the group's second variable.
    Printer alone;   // as the screens' printer starts: it is initialised first
    ASSERT_EQ(printer_init(alone), 0);
    ASSERT_EQ(printer_text_line(alone, reinterpret_cast<const uint8_t*>("A         1"), 11), 0);
    ASSERT_EQ(printer_line_feed(alone), 0);
    size_t first_variable = g_recording.bytes.size();
    recording_printer_install();
    g_recording.fail_after = first_variable;
    g_recording.fail_status = PRN_SELECTED | PRN_OUT_OF_PAPER;

    // Group is the second item of the pull-down. Key 3 answers the error box.
    hx_keys({KEY_DOWN, KEY_ENTER, KEY_F1, KEY_SPACE, KEY_ESC, KEY_ESC});
    hx_on_wait(3, [](const HxScreen& s) {
        EXPECT_GE(s.find("Printer error."), 0);
        EXPECT_GE(s.find("other key to retry the operation."), 0);
        EXPECT_EQ(word(s, 0), "Printer error  ");
        g_recording.fail_after = SIZE_MAX;   // paper loaded
    });
    EXPECT_EQ(screens_run_print(), 0);
    expect_lines(lines(), {"A         1", "", "A         1", "", "L         { 2 }", ""});
    // The job initialised the printer first, and so did the retry.
    std::vector<PrintedItem> items = printed_items(g_recording.bytes, 0);
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items[0].kind, PRINTED_INIT);
    EXPECT_EQ(items[3].kind, PRINTED_INIT);
    EXPECT_EQ(word(hx_at(4), 0), "Done           ");
    EXPECT_FALSE(screens_printer().needs_init);
}

TEST_F(PrintScreenTest, ResultsThatEndTheJob) {
    dir.write("A.47N", fx_break(fx_single(0, "A", real_of("1")), FX_BAD_CHECKSUM));   // listed, refused
    dir.write("B.47N", fx_file(real_entry("B", "2")));
    dir.write("C.47N", fx_file(real_entry("C", "3")));
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        const char* first;
        const char* second;
    } cases[] = {
        {"invalid file", {KEY_ENTER, ch('+'), KEY_F1, KEY_ESC, KEY_ESC}, "Invalid File   ", "               "},
        // B and C marked; B meets a printer error and the user gives up.
        {"printer error, given up", {KEY_ENTER, KEY_DOWN, KEY_F2, KEY_F2, KEY_F1, KEY_ESC, KEY_ESC, KEY_ESC}, nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hx_begin();
        ASSERT_EQ(menus_create(), 0);
        recording_printer_install();
        if (!c.first) g_recording.fail_after = 1;   // ready, then the second byte fails
        for (uint16_t k : c.keys) hx_key(k);
        EXPECT_EQ(screens_run_print(), 0);
        const HxScreen& results = hx_at(c.first ? 3 : 6);
        if (c.first) {
            EXPECT_EQ(word(results, 0), c.first);
            EXPECT_EQ(word(results, 1), c.second);
            expect_lines(lines(), {});
        } else {
            EXPECT_EQ(word(results, 0), "Printer error  ");
            EXPECT_EQ(name(results, 1), "        ");   // the job ended there
            EXPECT_TRUE(screens_printer().needs_init);
        }
    }
}

// The one rule of a print job, as `zevo47 print` runs it too: the first
// file that fails ends the job. The range is too short to be listed, so the
// string after it gets no row and is not printed.
TEST_F(PrintScreenTest, TheFirstFileThatFailsEndsTheJob) {
    dir.write("A.47N", fx_file(real_entry("A", "1")));
    dir.write("R.47R", fx_single(23, "Func", Bytes{1, 2}));
    dir.write("S.47S", fx_single(12, "S", {0x02, 0x00, 'H', 'I'}));
    // Rows by kind: A (real), R (range), S (string); mark all, print.
    hx_keys({KEY_ENTER, ch('+'), KEY_F1, KEY_ESC, KEY_ESC});
    EXPECT_EQ(screens_run_print(), 0);
    const HxScreen& results = hx_at(3);
    EXPECT_EQ(word(results, 0), "Done           ");
    EXPECT_EQ(word(results, 1), "Invalid File   ");
    EXPECT_EQ(name(results, 2), "        ");
    expect_lines(lines(), {"A         1", ""});
}

TEST_F(PrintScreenTest, EscapeWhilePrintingIsAUserAbort) {
    dir.write("A.47N", fx_file(real_entry("A", "1")));
    dir.write("B.47N", fx_file(real_entry("B", "2")));
    g_recording.busy_until_ms = UINT64_MAX;   // ready to the status read, but takes no byte
    hx_keys({KEY_ENTER, ch('+'), KEY_F1});
    hx_key_armed(KEY_ESC, 3000);
    hx_keys({KEY_ESC, KEY_ESC});
    EXPECT_EQ(screens_run_print(), 0);
    EXPECT_EQ(word(hx_at(4), 0), "User abort     ");
    EXPECT_EQ(name(hx_at(4), 1), "        ");
    EXPECT_TRUE(screens_printer().needs_init);
}

// A lost output is seen only at the job's end: every row of the job fails,
// and the status line under the title says what became of the job until
// the key bar is drawn again.
TEST_F(PrintScreenTest, AJobWhoseOutputWasLostSaysSo) {
    dir.write("A.47N", fx_file(real_entry("A", "1")));
    dir.write("B.47N", fx_file(real_entry("B", "2")));
    std::snprintf(hx_settings().lpt1_target, DEVICE_PATH_MAX, "|lp -d B\u00FCro -o raw");   // by its characters
    g_recording.close_result = -1;   // a spooler that failed
    hx_keys({KEY_ENTER, ch('+'), KEY_F1, KEY_ESC, KEY_ESC});
    EXPECT_EQ(screens_run_print(), 0);
    const HxScreen& results = hx_at(3);
    EXPECT_EQ(word(results, 0), "Printer error  ");
    EXPECT_EQ(word(results, 1), "Printer error  ");
    const std::string line = "|lp -d B\u00FCro -o raw: the job's output was lost; none of the job was printed";
    EXPECT_EQ(results.text(2, 2, 76), line + std::string(76 - (line.size() - 1), ' '));
    EXPECT_EQ(hx_at(4).text(2, 2, 76), std::string(76, ' '));   // the list's key bar again
    EXPECT_EQ(screens_rows().row[0].status, RES_PRINTER);
    EXPECT_TRUE(screens_printer().needs_init);
}

TEST_F(PrintScreenTest, EighteenRowsScrollTheStatusWindow) {
    std::string names;
    for (int i = 0; i < 18; ++i) {
        std::string n = "V" + std::string(1, static_cast<char>('A' + i));
        dir.write(n + ".47N", fx_file(real_entry(n.c_str(), "1")));
    }
    hx_keys({KEY_ENTER, ch('+'), KEY_F1, KEY_UP, KEY_ESC, KEY_ESC});
    EXPECT_EQ(screens_run_print(), 0);
    const HxScreen& results = hx_at(3);
    EXPECT_EQ(name(results, 0), "VB      ");
    EXPECT_EQ(name(results, 16), "VR      ");
    EXPECT_EQ(word(results, 16), "Done           ");
    // The results view knows where the rows stand: Up puts the bar on VQ.
    EXPECT_EQ(name(hx_at(4), 15), "VQ      ");
    EXPECT_EQ(hx_at(4).attr(STATUS_WORD_COL, screen_row(15)), screen_attr(BLACK, LIGHTGRAY));
    EXPECT_EQ(hx_at(4).attr(STATUS_WORD_COL, screen_row(16)), screen_attr(LIGHTGRAY, BLACK));
    EXPECT_EQ(lines().size(), 36u);
}

TEST_F(PrintScreenTest, ThePullDownGivesArrowsBackAndEscapeLeaves) {
    struct Case {
        uint16_t key, result;
    } cases[] = {{KEY_LEFT, KEY_LEFT}, {KEY_RIGHT, KEY_RIGHT}, {KEY_ESC, 0}};
    for (const Case& c : cases) {
        hx_begin();
        ASSERT_EQ(menus_create(), 0);
        hx_key(c.key);
        EXPECT_EQ(screens_run_print(), c.result);
        EXPECT_EQ(hx_keys_left(), 0u);
    }
}
