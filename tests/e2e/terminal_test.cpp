// terminal_test.cpp: the real zevo47 binary on the terminals users have, in
// tmux panes: which terminals it starts on and what it says on standard
// error when it cannot; every screen and dialog on 80 x 24 against 80 x 25
// (the same page with one blank row left out); a terminal
// shrunk while a dialog is open still shows the dialog's text; Home and End
// in another terminal's spelling than the type's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/sim_process.h"
#include "support/tmux_program.h"
#include "support/wait_for.h"

namespace {

class TerminalInTmux : public TmuxProgramTest {};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The rows of a capture (each ends in a line break), without trailing blanks.
std::vector<std::string> rows_of(const std::string& capture) {
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t end = capture.find('\n'); end != std::string::npos; end = capture.find('\n', start)) {
        std::string row = capture.substr(start, end - start);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        rows.push_back(row);
        start = end + 1;
    }
    return rows;
}

// The row of the 25-row pane that the 24-row pane leaves out, when the
// 24-row pane is exactly the other without it and that row is blank (no
// text, and no frame either: a row between the windows goes); else -1.
int dropped_row(const std::vector<std::string>& r25, const std::vector<std::string>& r24) {
    if (r25.size() != 25 || r24.size() != 24) return -1;
    for (int k = 0; k < 25; ++k) {
        std::vector<std::string> without = r25;
        without.erase(without.begin() + k);
        if (without == r24) return r25[k].empty() ? k : -1;
    }
    return -1;
}

// The command line of the program on dir, standard error into dir/err.
std::string program(const FxDir& dir, const std::string& extra = "") {
    return tmux_program_command(dir.path()) + " " + extra + " 2>" + dir.path() + "/err";
}

// Start-up on each kind of terminal: it runs, or it ends with status 255
// and one line on standard error that says what was found and what is needed.
TEST_F(TerminalInTmux, StartsOnTheTerminalsUsersHaveAndSaysWhyNotOnOthers) {
    struct Case {
        const char* what;
        int cols, rows;
        const char* term;
        const char* shell;   // before the program: environment changes
        const char* input;   // a redirection of standard input, or ""
        const char* refusal; // the line on standard error, "" when it runs
    };
    const Case cases[] = {
        {"80 x 24", 80, 24, "tmux-256color", "", "", ""},
        {"80 x 25", 80, 25, "tmux-256color", "", "", ""},
        {"100 x 40", 100, 40, "tmux-256color", "", "", ""},
        {"TERM=linux", 80, 25, "linux", "", "", ""},
        {"TERM=screen-256color", 80, 25, "screen-256color", "", "", ""},
        {"LANG=C", 80, 24, "tmux-256color", "unset LC_ALL LC_CTYPE; export LANG=C;", "", ""},
        {"80 x 23", 80, 23, "tmux-256color", "", "",
         "zevo47: the terminal is 80 x 23 characters: the program needs at least 80 x 24\n"},
        {"TERM unset", 80, 25, "tmux-256color", "unset TERM;", "",
         "zevo47: TERM is not set: set it to the terminal's type (for example TERM=xterm-256color)\n"},
        {"TERM=dumb", 80, 25, "dumb", "", "",
         "zevo47: the terminal type \"dumb\" (TERM) cannot place the cursor: the program needs a terminal with "
         "cursor addressing (for example TERM=xterm-256color)\n"},
        {"standard input not a terminal", 80, 25, "tmux-256color", "", "</dev/null",
         "zevo47: standard input is not a terminal: the program draws its screen and reads its keys on a "
         "terminal\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FxDir dir;
        TmuxSession s;
        const std::string run = std::string(c.shell) + " " + program(dir, c.input);
        ASSERT_TRUE(tmux_start_shell(&s, run, c.cols, c.rows, {"LC_ALL=C.UTF-8"}, dir.path().c_str(), c.term));
        int status = -1;
        if (c.refusal[0]) {
            ASSERT_TRUE(tmux_wait_exit(s, &status)) << tmux_capture(s);
            EXPECT_EQ(status, 255);
            EXPECT_EQ(slurp(dir.path() + "/err"), c.refusal);
            EXPECT_FALSE(dir.exists("settings.bin")) << "nothing is written";
            continue;
        }
        ASSERT_TRUE(tmux_wait_for(s, "F10-Exit")) << tmux_capture(s);
        const std::string pane = tmux_capture(s);
        const std::string top = tmux_row(pane, 0);
        if (std::string(c.what) == "LANG=C") {
            EXPECT_EQ(top, "+" + std::string(78, '=') + "+") << "ASCII without a UTF-8 locale";
        } else {
            EXPECT_EQ(top, "\u2554" + [] {
                std::string line;
                for (int i = 0; i < 78; ++i) line += "\u2550";
                return line;
            }() + "\u2557") << "the page in the top-left corner, 80 wide";
        }
        EXPECT_NE(tmux_row(pane, 1).find("ZEVO-47:  F1-Send   F2-Recv   F3-CopyDisp   F4-Print   F5-Util   F10-Exit"),
                  std::string::npos)
            << pane;
        tmux_keys(s, {"F10", "Enter"});
        ASSERT_TRUE(tmux_wait_exit(s, &status)) << tmux_capture(s);
        EXPECT_EQ(status, 0);
        // Only the port named on the command line (a name that is no device) says why it cannot be used.
        EXPECT_EQ(slurp(dir.path() + "/err"),
                  "zevo47: COM1 (" + dir.path() + "/no-tty) is unavailable: no such device\n");
    }
}

// Two panes, 80 x 25 and 80 x 24, go through the same keys; at each step
// the 24-row pane must be the 25-row one without one blank row.
class PanePair {
public:
    TmuxSession tall, short_;
    ::testing::AssertionResult start(const FxDir& dir, const std::string& extra = "") {
        const std::string run = program(dir, extra);
        if (!tmux_start_shell(&tall, run, 80, 25, {"LC_ALL=C.UTF-8"}, dir.path().c_str()) ||
            !tmux_start_shell(&short_, run, 80, 24, {"LC_ALL=C.UTF-8"}, dir.path().c_str()))
            return ::testing::AssertionFailure() << "tmux would not start " << run;
        return ::testing::AssertionSuccess();
    }
    // Sends keys to both, waits for shows (and for gone to go) in both, and
    // compares; gives the dropped row or a failure with both panes.
    ::testing::AssertionResult step(std::initializer_list<const char*> keys, const std::string& shows,
                                    const std::string& gone = "") {
        tmux_keys(tall, keys);
        tmux_keys(short_, keys);
        for (TmuxSession* s : {&tall, &short_}) {
            if (!tmux_wait_for(*s, shows) || (!gone.empty() && !tmux_wait_gone(*s, gone)))
                return ::testing::AssertionFailure() << "\"" << shows << "\" did not come:\n" << tmux_capture(*s);
        }
        // Both panes show the state; the last cells may still be on their way.
        std::string t, sh;
        int k = -1;
        if (wait_for(3000, [&] {
                t = tmux_capture(tall);
                sh = tmux_capture(short_);
                k = dropped_row(rows_of(t), rows_of(sh));
                return k >= 0;
            }, 50))
            return ::testing::AssertionSuccess() << "row " << k;
        return ::testing::AssertionFailure() << "80 x 24 lost something of \"" << shows << "\":\n"
                                             << t << "\n--- 24 rows ---\n"
                                             << sh;
    }
};

TEST_F(TerminalInTmux, EveryScreenAndDialogOn24RowsIsThe25RowPageWithABlankRowLeftOut) {
    FxDir dir;
    dir.write("A.47L", fx_single(4, "A", fx_data(4, 20)));
    dir.write("B.47S", fx_single(12, "B", fx_data(12, 7, 40)));
    dir.write("G.47G", fx_group({fx_entry(4, "A", fx_data(4, 20))}));
    PanePair p;
    ASSERT_TRUE(p.start(dir));
    ASSERT_TRUE(p.step({}, "F10-Exit"));                                                  // main screen
    ASSERT_TRUE(p.step({"F1"}, "GDatabase"));                                             // the longest pull-down
    ASSERT_TRUE(p.step({"Enter"}, "COM PORT #1 is unavailable."));                        // port box
    ASSERT_TRUE(p.step({"Escape"}, "F10-Exit", "unavailable"));
    ASSERT_TRUE(p.step({"F2"}, "to Individual Files"));                                   // the other pull-downs
    ASSERT_TRUE(p.step({"Right"}, "to TIFF File", "to Individual Files"));
    ASSERT_TRUE(p.step({"Right", "Right", "Right"}, " No ", "to TIFF File"));
    ASSERT_TRUE(p.step({"Escape"}, "F10-Exit", " No "));
    ASSERT_TRUE(p.step({"F4", "Enter"}, "F1-Print"));                                     // file list
    ASSERT_TRUE(p.step({"F1"}, "Printer is not ready."));                                 // with its detail line
    ASSERT_TRUE(p.step({"Escape"}, "F1-Print", "Printer is not ready."));
    ASSERT_TRUE(p.step({"Escape", "F5", "s"}, "Exit SETUP Utility"));                    // System Setup
    ASSERT_TRUE(p.step({"p"}, "Please enter the pathname in the space below."));         // 70 x 7 prompt
    ASSERT_TRUE(p.step({"Escape"}, "Exit SETUP Utility", "Please enter the pathname"));
    ASSERT_TRUE(p.step({"Escape", "F5", "a"}, "ZEVO-47 1.1", "Exit SETUP Utility"));     // About
    ASSERT_TRUE(p.step({"x", "F5", "m"}, "F1-Modify Comment", "ZEVO-47 1.1"));           // comment list
    ASSERT_TRUE(p.step({"F1"}, "Please enter the new comment in the space below."));      // field on row 19
    ASSERT_TRUE(p.step({"Escape", "Escape", "F5", "e"}, "F1-Export", "F1-Modify Comment"));
    ASSERT_TRUE(p.step({"F1"}, "Please enter the filename in the"));                      // name field on row 19
    ASSERT_TRUE(p.step({"Escape", "Escape", "F5", "u"}, "F1-UnGroup", "F1-Export"));
    ASSERT_TRUE(p.step({"F1"}, "File  A.47L  already exists."));                          // four choices
    ASSERT_TRUE(p.step({"o"}, "view results", "already exists."));                        // status window, results

    // More files than the list holds: the 40 x 11 warning reaches row 24.
    FxDir many;
    for (int i = 0; i < 501; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "N%04d.47N", i);
        many.write(name, fx_single(0, "N", fx_bytes(10)));
    }
    PanePair q;
    ASSERT_TRUE(q.start(many));
    ASSERT_TRUE(q.step({}, "F10-Exit"));
    ASSERT_TRUE(q.step({"F4", "Enter"}, "that can be displayed is exceeded."));
    ASSERT_TRUE(q.step({"Escape"}, "F1-Print", "exceeded."));
}

// A terminal shrunk while a dialog is open scrolls the page so that the
// dialog stays in sight; grown again, it shows the page as before.
TEST_F(TerminalInTmux, ShrinkingWhileADialogIsOpenKeepsItsTextInSight) {
    struct Dialog {
        std::initializer_list<const char*> keys;
        std::vector<std::string> texts;
    };
    const Dialog dialogs[] = {
        {{"F5", "a"}, {"ZEVO-47 1.1", "Copyright (c) 2026", "the ZEVO-47 link program team."}},
        {{"F4", "Enter", "F1"},
         {"Printer is not ready.", "No printer set: use --lpt1=TARGET", "Press ESC to cancel or any",
          "other key when the printer is", "ready."}},
    };
    struct Size {
        int cols, rows;
    };
    const Size sizes[] = {{80, 16}, {60, 20}, {44, 9}};
    FxDir dir;
    dir.write("A.47L", fx_single(4, "A", fx_data(4, 20)));
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.texts[0]);
        TmuxSession s;
        ASSERT_TRUE(tmux_start_shell(&s, program(dir), 80, 25, {"LC_ALL=C.UTF-8"}, dir.path().c_str()));
        ASSERT_TRUE(tmux_wait_for(s, "F10-Exit")) << tmux_capture(s);
        tmux_keys(s, d.keys);
        ASSERT_TRUE(tmux_wait_for(s, d.texts.back())) << tmux_capture(s);
        const std::string whole = tmux_capture(s);
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::to_string(size.cols) + " x " + std::to_string(size.rows));
            ASSERT_TRUE(tmux_resize(s, size.cols, size.rows));
            ASSERT_TRUE(tmux_wait_for(s, d.texts[0])) << tmux_capture(s);
            for (const std::string& text : d.texts) EXPECT_TRUE(tmux_wait_for(s, text, 2000)) << text << "\n" << tmux_capture(s);
        }
        ASSERT_TRUE(tmux_resize(s, 80, 25));
        wait_for(3000, [&] { return tmux_capture(s) == whole; }, 50);
        EXPECT_EQ(tmux_capture(s), whole) << "grown again, the page is as it was";
        tmux_stop(&s);
    }
}

// Home and End as VT220s, PuTTY, the Linux console and tmux send them
// (ESC [ 1 ~, ESC [ 4 ~), on a terminal whose type lists xterm's (ESC O H,
// ESC O F): they move the Send list's bar, and neither leaves the list nor
// cancels a dialog with what was typed in it.
TEST_F(TerminalInTmux, HomeAndEndAsMostTerminalsSendThemMoveWhereTheTypeListsOthers) {
    const std::string home = "\033[1~", end = "\033[4~";
    ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built (target vx47sim)";
    SimProcess sim;
    ASSERT_TRUE(sim.start("e2e-keys", 0));
    FxDir dir;
    for (const char* name : {"FIRST", "MIDDLE", "LAST"})
        dir.write(std::string(name) + ".47L", fx_single(4, name, fx_data(4, 5)));
    TmuxSession s;
    const std::string run = std::string(ZEVO_BINARY_DIR) + "/zevo47 --settings=" + dir.path() +
                            "/settings.bin --com1=" + sim.link + " 2>" + dir.path() + "/err";
    ASSERT_TRUE(tmux_start_shell(&s, run, 80, 25, {"LC_ALL=C.UTF-8"}, dir.path().c_str(), "xterm-256color"));
    ASSERT_TRUE(tmux_wait_for(s, "F10-Exit")) << tmux_capture(s);

    // The Send list: F2 marks the file under the bar.
    tmux_keys(s, {"F1"});
    ASSERT_TRUE(tmux_wait_for(s, "GDatabase")) << tmux_capture(s);
    tmux_keys(s, {"Enter"});
    ASSERT_TRUE(tmux_wait_for(s, "F1-Xmit")) << tmux_capture(s);
    ASSERT_TRUE(tmux_wait_for(s, "MIDDLE")) << tmux_capture(s);
    const std::string mark = "\u25A0";
    auto marked = [&](const std::string& capture, const char* name) {
        for (int row = 0; row < 25; ++row) {
            const std::string line = tmux_row(capture, row);
            if (line.find(std::string(" ") + name + " ") != std::string::npos) return line.find(mark) != std::string::npos;
        }
        return false;
    };
    // Which file is last depends on the list's order: the last row shown.
    std::string list = tmux_capture(s);
    std::vector<std::string> order;
    for (int row = 0; row < 25; ++row)
        for (const char* name : {"FIRST", "MIDDLE", "LAST"})
            if (tmux_row(list, row).find(std::string(" ") + name + " ") != std::string::npos) order.push_back(name);
    ASSERT_EQ(order.size(), 3u) << list;
    tmux_bytes(s, end);
    tmux_keys(s, {"F2"});
    ASSERT_TRUE(wait_for(5000, [&] { return marked(tmux_capture(s), order[2].c_str()); })) << tmux_capture(s);
    tmux_bytes(s, home);
    tmux_keys(s, {"F2"});
    ASSERT_TRUE(wait_for(5000, [&] { return marked(tmux_capture(s), order[0].c_str()); })) << tmux_capture(s);
    list = tmux_capture(s);
    EXPECT_FALSE(marked(list, order[1].c_str())) << list;
    EXPECT_NE(list.find("F1-Xmit"), std::string::npos) << "still the Send list:\n" << list;
    tmux_keys(s, {"Escape"});
    ASSERT_TRUE(tmux_wait_for(s, "F10-Exit")) << "a lone Escape leaves it:\n" << tmux_capture(s);

    // The path dialog of System Setup: the field holds the data directory,
    // the cursor at its start. Its line editor has no use for Home and End
    // and ignores them: the cursor stays, and so do the dialog and the text.
    tmux_keys(s, {"F5", "s"});
    ASSERT_TRUE(tmux_wait_for(s, "Exit SETUP Utility")) << tmux_capture(s);
    tmux_keys(s, {"p"});
    ASSERT_TRUE(tmux_wait_for(s, "Please enter the pathname in the space below.")) << tmux_capture(s);
    auto cursor_at = [&](int col) {
        return wait_for(5000, [&] { return tmux_format(s, "#{cursor_x}") == std::to_string(col); });
    };
    const std::string field = tmux_row(tmux_capture(s), 19);
    const size_t start = field.find(dir.path());
    ASSERT_NE(start, std::string::npos) << field;
    int first = 0;   // the column: characters before the path (UTF-8 frames are more bytes than columns)
    for (size_t i = 0; i < start; ++i) first += (static_cast<unsigned char>(field[i]) & 0xC0) != 0x80;
    ASSERT_TRUE(cursor_at(first)) << tmux_format(s, "#{cursor_x}") << "\n" << tmux_capture(s);
    std::string typed = dir.path();
    tmux_keys(s, {"Right"});
    tmux_text(s, "X");
    typed[1] = 'X';
    ASSERT_TRUE(tmux_wait_for(s, typed)) << tmux_capture(s);
    tmux_bytes(s, end);
    tmux_bytes(s, home);
    tmux_text(s, "Y");   // where the cursor was
    typed[2] = 'Y';
    ASSERT_TRUE(tmux_wait_for(s, typed)) << tmux_capture(s);
    ASSERT_TRUE(cursor_at(first + 3)) << tmux_format(s, "#{cursor_x}");
    EXPECT_NE(tmux_capture(s).find("Please enter the pathname in the space below."), std::string::npos)
        << tmux_capture(s);
    tmux_keys(s, {"Escape"});
    ASSERT_TRUE(tmux_wait_gone(s, "Please enter the pathname")) << tmux_capture(s);
    tmux_keys(s, {"Escape"});
    ASSERT_TRUE(tmux_wait_for(s, "F10-Exit")) << tmux_capture(s);
    tmux_keys(s, {"F10", "Enter"});
    int status = -1;
    ASSERT_TRUE(tmux_wait_exit(s, &status)) << tmux_capture(s);
    EXPECT_EQ(status, 0);
}

}  // namespace
