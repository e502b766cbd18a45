// list_test.cpp: the list window moves and bar, the results view and the
// maximum-files warning, driven headless with lists of several lengths.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/result.h"
#include "support/harness.h"
#include "support/varfile_fixture.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "core/filelist.h"
#include "screens/screen_frontend.h"
#include "screens/list_window.h"

namespace {

constexpr int FIRST_ROW = 7;   // screen row of the first list row

// "N000" .. "N499": the lists hold at most 500 entries.
std::string entry_name(int i) {
    // The modulo holds the number to three digits, so a name has four characters, the width
    // expect_view compares.
    char s[9];
    std::snprintf(s, sizeof s, "N%03u", static_cast<unsigned>(i) % 1000u);
    return s;
}

// The list window's contents a test hands to the list calls (the screens hold their own).
using Lists = ::ListWindow;

// Sets up the entries but leaves the view as it was, so list_window_open has to follow before a
// move or a check. n must not exceed 500.
void fill_file_list(Lists& lw, int n) {
    std::memset(&lw.files, 0, sizeof lw.files);
    for (int i = 0; i < n; ++i) {
        FileEntry& e = lw.files.entries[i];
        e.kind = KIND_LIST;
        std::strcpy(e.name, entry_name(i).c_str());
        std::strcpy(e.base, e.name);
        std::snprintf(e.comment, sizeof e.comment, "comment %d", i);
    }
    lw.files.count = static_cast<int16_t>(n);
}

enum Move { UP, DOWN, PGUP, PGDN, HOME, END };

// Applies a move as a screen does: a result of 1 redraws all rows.
int apply(Lists& lw, Move m) {
    // Up and Down redraw for themselves even when they scroll, so r stays 0 for them. The other
    // moves return 1 when the visible range shifts and leave the drawing to the caller; a move of
    // the bar alone returns 0.
    int r = 0;
    switch (m) {
    case UP: list_up(lw, LIST_FILES); break;
    case DOWN: list_down(lw, LIST_FILES); break;
    case PGUP: r = list_page_up(lw, LIST_FILES); break;
    case PGDN: r = list_page_down(lw, LIST_FILES); break;
    case HOME: r = list_home(lw, LIST_FILES); break;
    case END: r = list_end(lw, LIST_FILES); break;
    }
    if (r) list_draw_files(lw);
    return r;
}

// The visible rows show entries top..bottom and the bar sits on the current one.
void expect_view(const Lists& lw, const char* where) {
    HxScreen s = hx_page();
    for (int r = 0; r < LIST_VISIBLE_ROWS; ++r) {
        int i = lw.view.top + r;
        // Rows below the last entry must be blank, as the 12 spare rows are with a list of 5.
        std::string want = i <= lw.view.bottom ? entry_name(i) : "    ";
        EXPECT_EQ(s.text(11, FIRST_ROW + r, 4), want) << where << " row " << r;
        bool bar = i == lw.view.current;
        // Column 2 is checked against the expected colours and column 77 against column 2, so the
        // bar has to reach both ends of the row.
        EXPECT_EQ(s.attr(2, FIRST_ROW + r), bar ? screen_attr(BLACK, LIGHTGRAY) : screen_attr(LIGHTGRAY, BLACK))
            << where << " row " << r;
        EXPECT_EQ(s.attr(77, FIRST_ROW + r), s.attr(2, FIRST_ROW + r)) << where << " row " << r;
    }
}

// Inside this namespace the fixture hides the window struct of the same name, so the tests reach
// the struct through the Lists alias.
class ListWindow : public HxTest {
protected:
    // Must stay declared ahead of lw: members are initialised in declaration order, and lw binds
    // to the object created here.
    std::unique_ptr<Lists> owned = std::make_unique<Lists>();
    Lists& lw = *owned;
};

// With 40 entries and 17 rows the highest top is 23. PageDown goes from 0 to 17, then stops at 23
// instead of 34; a third one moves just the bar to 39 and returns 0. PageUp with the view already
// at the top leaves the bar alone, as the list of 5 shows.
TEST_F(ListWindow, MovesKeepTheViewAndBarConsistent) {
    struct Step {
        Move move;
        int result;
        int16_t top, current, bottom;
    };
    struct Case {
        int n;
        std::vector<Step> steps;
    } cases[] = {
        {5, {{DOWN, 0, 0, 1, 4}, {PGDN, 0, 0, 4, 4}, {DOWN, 0, 0, 4, 4}, {HOME, 0, 0, 0, 4}, {END, 0, 0, 4, 4},
             {PGUP, 0, 0, 4, 4}, {UP, 0, 0, 3, 4}}},
        {17, {{END, 0, 0, 16, 16}, {DOWN, 0, 0, 16, 16}, {PGDN, 0, 0, 16, 16}, {HOME, 0, 0, 0, 16}, {UP, 0, 0, 0, 16}}},
        {18, {{PGDN, 1, 1, 1, 17}, {UP, 0, 0, 0, 16}, {END, 1, 1, 17, 17}, {PGUP, 1, 0, 0, 16}, {END, 1, 1, 17, 17},
              {HOME, 1, 0, 0, 16}}},
        {40, {{PGDN, 1, 17, 17, 33}, {PGDN, 1, 23, 23, 39}, {PGDN, 0, 23, 39, 39}, {PGUP, 1, 6, 6, 22},
              {UP, 0, 5, 5, 21}, {PGUP, 1, 0, 0, 16}, {PGUP, 0, 0, 0, 16}, {END, 1, 23, 39, 39}, {HOME, 1, 0, 0, 16}}},
    };
    for (const Case& c : cases) {
        fill_file_list(lw, c.n);
        list_window_open(lw);
        EXPECT_EQ(hx_page().text(2, 6, 33), "Include  Name     Type    Comment");
        expect_view(lw, "opened");
        for (size_t k = 0; k < c.steps.size(); ++k) {
            const Step& st = c.steps[k];
            std::string where = "n=" + std::to_string(c.n) + " step " + std::to_string(k);
            EXPECT_EQ(apply(lw, st.move), st.result) << where;
            EXPECT_EQ(lw.view.top, st.top) << where;
            EXPECT_EQ(lw.view.current, st.current) << where;
            EXPECT_EQ(lw.view.bottom, st.bottom) << where;
            expect_view(lw, where.c_str());
        }
        win_hide(g_win_list);
    }
}

// The first 16 downs bring the bar to the last visible row and the other 4 scroll, giving a top of
// 4. On the way back 16 ups reach the first visible row and 4 more scroll to 0.
TEST_F(ListWindow, DownPastTheLastVisibleRowScrollsOneLine) {
    fill_file_list(lw, 40);
    list_window_open(lw);
    for (int i = 0; i < 20; ++i) list_down(lw, LIST_FILES);
    EXPECT_EQ(lw.view.top, 4);
    EXPECT_EQ(lw.view.current, 20);
    expect_view(lw, "after 20 downs");
    for (int i = 0; i < 20; ++i) list_up(lw, LIST_FILES);
    EXPECT_EQ(lw.view.top, 0);
    expect_view(lw, "after 20 ups");
}

TEST_F(ListWindow, MarksShowTheBlockGlyphAndRowsShowLabelAndComment) {
    fill_file_list(lw, 3);
    list_window_open(lw);
    list_mark_all(lw);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(hx_page().code(5, FIRST_ROW + r), 0xE1) << r;
    EXPECT_EQ(hx_page().text(20, FIRST_ROW, 5), "LIST ");
    EXPECT_EQ(hx_page().text(28, FIRST_ROW + 2, 9), "comment 2");
    list_unmark_all(lw);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(hx_page().code(5, FIRST_ROW + r), ' ') << r;
}

class ResultsView : public HxTest {
protected:
    std::unique_ptr<Lists> owned = std::make_unique<Lists>();
    Lists& lw = *owned;
};

TEST_F(ResultsView, ScrollsTheStatusRowsUntilEscape) {
    // The sizes lie around the 17 visible rows: 5 and 17 fit, 18 scrolls by one line and 40 spans
    // more than two pages.
    for (int n : {5, 17, 18, 40}) {
        for (int i = 0; i < n; ++i)
            job_rows_set(screens_context(), i, i % 2 ? RES_OK : RES_SKIPPED, KIND_REAL, 10, entry_name(i).c_str());
        // As a screen leaves it after the last row: the view scrolled to the end.
        lw.view = ListState{0, static_cast<int16_t>(n - 1), static_cast<int16_t>(n - 1),
                           static_cast<int16_t>(n > 17 ? n - 17 : 0), static_cast<int16_t>(n - 1), static_cast<int16_t>(n)};
        list_status_open();
        list_draw_rows(lw);
        // The key count runs on through the loop, so this marks where the round's screens begin.
        // hx_at(first + k) is the screen when key k of the list below is taken, with the k keys
        // before it already applied.
        size_t first = hx_keys_taken();
        hx_keys({KEY_PGUP, KEY_HOME, KEY_DOWN, KEY_END, KEY_ESC});
        EXPECT_EQ(list_results_view(lw), 0);
        const HxScreen& opened = hx_at(first);
        EXPECT_EQ(opened.text(2, 3, 8), "Use the ");
        EXPECT_EQ(opened.text(13, 3, 14), ", PageUp, Page");
        EXPECT_EQ(opened.code(10, 3), 0x1E);
        EXPECT_EQ(opened.code(11, 3), ',');
        EXPECT_EQ(opened.code(12, 3), 0x1F);
        // After PageUp the first rows are shown again (a list of 17 or fewer does not move).
        const HxScreen& paged = hx_at(first + 1);
        // The view starts with its top at n - 17, so a page up lands on n - 34 but not below 0:
        // N006 for 40 entries, N000 for 18.
        EXPECT_EQ(paged.text(25, FIRST_ROW, 4), n > 17 ? entry_name(n > 34 ? n - 34 : 0) : entry_name(0)) << n;
        EXPECT_EQ(paged.text(25, FIRST_ROW + 1, 4), n > 17 ? entry_name((n > 34 ? n - 34 : 0) + 1) : entry_name(1)) << n;
        const HxScreen& down = hx_at(first + 3);   // Home, then Down
        EXPECT_EQ(down.attr(22, FIRST_ROW + 1), screen_attr(BLACK, LIGHTGRAY)) << n;
        // Row 1 has an odd index and was therefore set to RES_OK, which is shown as Done; even
        // rows were set to RES_SKIPPED.
        EXPECT_EQ(down.text(42, FIRST_ROW + 1, 15), "Done           ") << n;
        EXPECT_EQ(lw.view.current, n - 1);
        win_hide(g_win_status);
    }
    // The view asked for no key beyond the five queued in each round, so Escape did end it.
    EXPECT_FALSE(hx_ran_dry());
}

TEST_F(ListWindow, FiveHundredAndOneFilesWarnOnceAndListFiveHundred) {
    FxDir dir;
    for (int i = 0; i < 501; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.47N", i);
        // The file name doubles as the variable name. It fits because F000.47N has eight
        // characters, and a name length of 9 is refused.
        dir.write(name, fx_single(0, name, fx_bytes(10)));
    }
    // Queued before the scan because the warning waits for a key. The count of 1 below then proves
    // that the notice came up a single time.
    hx_key(KEY_ENTER);
    EXPECT_EQ(list_scan_with_notices(lw, 6), 500);
    EXPECT_EQ(hx_keys_taken(), 1u);
    EXPECT_NE(hx_at(0).find("Warning: Maximum number of files "), -1);
    EXPECT_NE(hx_at(0).find("Only 500 files can be displayed at"), -1);
    EXPECT_FALSE(hx_ran_dry());
}

}   // namespace
