// Window order rules, the ownership map, drawing and teletype output.
#include <cstring>
#include <string>
#include <vector>

#include "support/harness.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace {

// A window of w x h cells filled with one letter, framed like the program's.
Window* letter_window(int w, int h, char letter) {
    Window* win;
    EXPECT_GT(win_create(&win, w, h), 0);
    win_frame(win, nullptr, 'd', 'd', YELLOW, BLACK);
    win_clear(win, nullptr, WHITE, BLUE, letter);
    return win;
}

bool pages_equal(const HxScreen& a, const HxScreen& b, std::string* where) {
    for (int r = 0; r < VIDEO_ROWS; ++r)
        for (int c = 0; c < VIDEO_COLS; ++c)
            if (a.cells[r * VIDEO_COLS + c] != b.cells[r * VIDEO_COLS + c]) {
                *where = "first difference at column " + std::to_string(c) + ", row " + std::to_string(r);
                return false;
            }
    return true;
}

class WindowTest : public HxTest {};

TEST_F(WindowTest, DialogShownAndHiddenOverTheListLeavesEveryCell) {
    win_clear(g_win_list, nullptr, LIGHTGRAY, BLACK, ' ');
    win_print(g_win_list, 2, 0, YELLOW, BLACK, "Include  Name     Type    Comment");
    for (int i = 0; i < 17; ++i) win_print(g_win_list, 10, 1 + i, LIGHTGRAY, BLACK, "FILENAME  PROG  a comment text");
    win_show(g_win_list, 0, 6, 1);
    HxScreen before = hx_page();

    // Every fixed dialog, at the message-box place and elsewhere, in front and behind.
    struct Case { Window* w; int col, row, level; };
    const Case cases[] = {
        {g_win_error, 20, 14, 1}, {g_win_info, 20, 14, 1}, {g_win_choice, 20, 14, 1},
        {g_win_prompt70, 5, 14, 1}, {g_win_warning, -1, -1, 1}, {g_win_status, 40, 6, 1},
        {g_win_prompt, 60, 20, 1},   // hangs over the page's edges
        {g_win_error, 0, 0, 255},    // behind everything: draws nothing
    };
    for (const Case& c : cases) {
        win_clear(c.w, nullptr, WHITE, RED, 'x');
        ASSERT_EQ(win_show(c.w, c.col, c.row, c.level), 0);
        if (c.level == 1) {
            EXPECT_EQ(hx_page().code(c.w->left + 1, c.w->top + 1), 'x');
        }
        ASSERT_EQ(win_hide(c.w), 0);
        std::string where;
        EXPECT_TRUE(pages_equal(before, hx_page(), &where)) << "window " << c.w->handle << ": " << where;
    }
    // Hiding the list repaints the saved background.
    win_hide(g_win_list);
    std::string where;
    EXPECT_TRUE(pages_equal(hx_background(), hx_page(), &where)) << where;
}

TEST_F(WindowTest, LevelInsertionPushesBackToTheFirstEmptyLevel) {
    // Windows a..e are shown at the given levels in order, then hidden as
    // listed; finally x is shown at `level`. Expected: the level of a..e and x
    // (0 = hidden) and the stack count.
    struct Case {
        const char* name;
        std::vector<int> shown;   // level per window a, b, c ...
        std::vector<int> hidden;  // indexes hidden again before x
        int level;
        std::vector<int> expect;  // levels of a, b, ... then x
        int count;
    };
    // Level 1 is the background's until the first show at 1 pushes it back.
    const Case cases[] = {
        {"front of two", {1, 2}, {}, 1, {2, 3, 1}, 4},
        {"middle", {1, 2}, {}, 2, {1, 3, 2}, 4},
        {"stops at a gap", {1, 2, 3, 4}, {1}, 2, {1, 0, 3, 4, 2}, 5},
        {"push reaches count+1", {1, 2, 3}, {}, 1, {2, 3, 4, 1}, 5},
        {"empty level is taken as it is", {1, 2, 3}, {1}, 2, {1, 0, 3, 2}, 4},
        {"above the count", {1}, {}, 9, {1, 9}, 9},
        {"255 goes behind all", {1, 2}, {}, 255, {1, 2, 4}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hx_end();
        hx_begin(HxOptions());   // background at level 1, count 1
        std::vector<Window*> ws;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            ws.push_back(letter_window(10, 5, static_cast<char>('a' + i)));
            win_show(ws.back(), static_cast<int>(i) * 3, 2, c.shown[i]);
        }
        for (int h : c.hidden) win_hide(ws[static_cast<size_t>(h)]);
        Window* x = letter_window(10, 5, 'X');
        win_show(x, 40, 10, c.level);
        ws.push_back(x);
        for (size_t i = 0; i < ws.size(); ++i) {
            EXPECT_EQ(ws[i]->level, c.expect[i]) << "window " << char('a' + i);
            if (ws[i]->level) {
                EXPECT_EQ(win_at_level(ws[i]->level), ws[i]);
            }
        }
        EXPECT_EQ(win_stack_count(), c.count);
    }
}

TEST_F(WindowTest, FrontMostWindowOwnsOverlapAndLevel255LiesBehind) {
    Window* a = letter_window(20, 8, 'a');
    Window* b = letter_window(20, 8, 'b');
    win_show(a, 10, 5, 1);
    win_show(b, 15, 8, 255);   // behind a and behind the background
    EXPECT_EQ(win_owner(16, 9), a->handle);
    EXPECT_EQ(hx_page().code(16, 9), 'a');
    EXPECT_EQ(win_owner(32, 14), win_background()->handle) << "the background is in front of b";
    win_hide(a);
    EXPECT_EQ(win_owner(16, 9), win_background()->handle);
    EXPECT_EQ(hx_page().code(16, 9), ' ');

    // In front, b's cells show; after a is shown at 1 again, a's overlap wins.
    win_hide(b);
    win_show(b, 15, 8, 1);
    win_show(a, 10, 5, 1);
    EXPECT_EQ(hx_page().code(16, 9), 'a');
    EXPECT_EQ(hx_page().code(33, 14), 'b');
    win_hide(a);
    EXPECT_EQ(hx_page().code(16, 9), 'b') << "hiding a repaints the overlap from b";
}

TEST_F(WindowTest, CentringOfWindowsAndTexts) {
    win_clear(g_win_prompt, nullptr, WHITE, BLACK, ' ');
    win_print(g_win_prompt, -1, 2, WHITE, BLACK, "0123456789");
    win_print(g_win_prompt, -1, -1, WHITE, BLACK, "mid");
    win_put_cell(g_win_prompt, -1, 5, WHITE, BLACK, '*');
    win_show(g_win_prompt, -1, -1, 1);
    EXPECT_EQ(g_win_prompt->left, 20);
    EXPECT_EQ(g_win_prompt->top, 9);
    HxScreen s = hx_page();
    EXPECT_EQ(s.text(20 + 15, 9 + 2, 10), "0123456789") << "a 10-character text in 40 columns starts at 15";
    EXPECT_EQ(s.text(20 + 18, 9 + 3, 3), "mid") << "row -1 is (height - 1) / 2";
    EXPECT_EQ(s.code(20 + 19, 9 + 5), '*') << "column -1 of a cell is (width - 1) / 2";
    screen_put_text(-1, 24, WHITE, BLACK, "four");
    EXPECT_EQ(hx_page().text(38, 24, 4), "four");
}

TEST_F(WindowTest, WritingIntoAHiddenWindowReachesTheScreenOnlyWhenShown) {
    HxScreen before = hx_page();
    win_clear(g_win_info, nullptr, WHITE, BLUE, ' ');
    win_print(g_win_info, 3, 2, WHITE, BLUE, "Searching directory for files...");
    win_puts(g_win_info, WHITE, BLUE, "teletype");
    std::string where;
    EXPECT_TRUE(pages_equal(before, hx_page(), &where)) << where;
    win_show(g_win_info, 20, 14, 1);
    EXPECT_EQ(hx_page().text(23, 16, 32), "Searching directory for files...");
    EXPECT_EQ(hx_page().text(21, 15, 8), "teletype");
    EXPECT_EQ(hx_page().attr(23, 16), screen_attr(WHITE, BLUE));
    // Hidden again, shown again: the buffer kept its contents.
    win_hide(g_win_info);
    win_show(g_win_info, 0, 0, 1);
    EXPECT_EQ(hx_page().text(3, 2, 9), "Searching");
}

TEST_F(WindowTest, FramePiecesAndShowingTwiceOrHidingTwice) {
    win_show(g_win_error, 20, 14, 1);
    HxScreen s = hx_page();
    EXPECT_EQ(s.code(20, 14), 0xD8);
    EXPECT_EQ(s.code(59, 14), 0xD9);
    EXPECT_EQ(s.code(21, 14), 0xDA);
    EXPECT_EQ(s.code(20, 15), 0xDB);
    EXPECT_EQ(s.code(20, 20), 0xDC);
    EXPECT_EQ(s.code(59, 20), 0xDD);
    EXPECT_EQ(s.attr(20, 14), screen_attr(WHITE, RED));
    EXPECT_EQ(s.text(20, 14, 3), "╔══");
    EXPECT_EQ(win_show(g_win_error, 0, 0, 1), -1);
    EXPECT_EQ(g_win_error->left, 20) << "a second show changes nothing";
    EXPECT_EQ(win_hide(g_win_error), 0);
    EXPECT_EQ(win_hide(g_win_error), -1);

    // Own style letters: the horizontal one for corners and lines.
    Window* w;
    win_create(&w, 6, 3);
    win_frame(w, nullptr, '*', '!', WHITE, BLACK);
    win_show(w, 0, 0, 1);
    EXPECT_EQ(hx_page().codes(0, 0, 6), "******");
    EXPECT_EQ(hx_page().codes(0, 1, 6).substr(0, 1) + hx_page().codes(5, 1, 1), "!!");
    EXPECT_EQ(w->client_width, 4);
    EXPECT_EQ(w->client_height, 1);
}

TEST_F(WindowTest, HandlesAreTheLowestFreeAndRunOut) {
    hx_end();
    HxOptions none;
    none.fixed_windows = false;
    none.save_background = false;
    hx_begin(none);
    std::vector<Window*> ws(254);
    for (int i = 0; i < 254; ++i) ASSERT_EQ(win_create(&ws[static_cast<size_t>(i)], 2, 2), i + 1);
    Window* extra;
    EXPECT_EQ(win_create(&extra, 2, 2), -3);
    win_destroy(ws[9]);
    EXPECT_EQ(win_create(&extra, 2, 2), 10);
}

TEST_F(WindowTest, TeletypeWrapsAndScrollsInsideTheClientArea) {
    Window* w;
    win_create(&w, 6, 4);   // client 4 x 2 inside the frame
    win_frame(w, nullptr, 'd', 'd', WHITE, BLACK);
    win_clear(w, nullptr, WHITE, BLACK, ' ');
    win_show(w, 10, 10, 1);
    win_goto(w, 0, 0);
    win_puts(w, WHITE, BLACK, "abcdefgh");   // fills both lines; the last cell scrolls
    HxScreen s = hx_page();
    EXPECT_EQ(s.codes(11, 11, 4), "efgh");
    EXPECT_EQ(s.codes(11, 12, 4), "    ");
    EXPECT_EQ(s.code(10, 11), 0xDB) << "the frame is untouched";
    EXPECT_EQ(w->cursor_col, 0);
    EXPECT_EQ(w->cursor_row, 1);
    EXPECT_EQ(g_video_cursor.col, 11);
    EXPECT_EQ(g_video_cursor.row, 12);
    win_putc(w, YELLOW, BLACK, 0x1A);   // a control code is a glyph
    EXPECT_EQ(hx_page().code(11, 12), 0x1A);
    EXPECT_EQ(hx_page().attr(11, 12), screen_attr(YELLOW, BLACK));

    win_scroll(w, -1, WHITE, BLUE);
    s = hx_page();
    EXPECT_EQ(s.codes(11, 11, 4), "    ");
    EXPECT_EQ(s.attr(11, 11), screen_attr(WHITE, BLUE));
    EXPECT_EQ(s.codes(11, 12, 4), "efgh");
    win_scroll(w, 5, WHITE, BLACK);   // more lines than there are: all blank
    EXPECT_EQ(hx_page().codes(11, 11, 4) + hx_page().codes(11, 12, 4), "        ");

    win_goto(w, 0, 0);
    win_printf(w, -1, -1, "%d%c", 42, '!');
    EXPECT_EQ(hx_page().codes(11, 11, 3), "42!");
}

TEST_F(WindowTest, PrintNeverWritesPastTheBufferOrThePage) {
    // Texts longer than the window continue into the next row and stop at the
    // buffer's end; a window hanging off the page draws only what is on it.
    Window* w;
    win_create(&w, 4, 2);
    win_print(w, 2, 1, WHITE, BLACK, "0123456789");
    EXPECT_EQ(w->buffer[7] & 0xFF, '1');
    win_print(w, 0, 0, WHITE, BLACK, "abcdef");
    EXPECT_EQ(w->buffer[4] & 0xFF, 'e') << "past the row end the text goes on in the next row";
    win_show(w, 78, 24, 1);
    EXPECT_EQ(hx_page().codes(78, 24, 2), "ab");
    win_hide(w);
    EXPECT_EQ(hx_page().codes(78, 24, 2), "  ");
}

TEST_F(WindowTest, SetColoursAndClearKeepOrReplaceWhatTheySay) {
    win_clear(g_win_choice, nullptr, WHITE, BLACK, ' ');
    win_print(g_win_choice, 2, 2, WHITE, BLACK, "OVERWRITE");
    win_show(g_win_choice, 20, 14, 1);
    win_set_colours(g_win_choice, BLACK, LIGHTGRAY);
    HxScreen s = hx_page();
    EXPECT_EQ(s.codes(22, 16, 9), "OVERWRITE");
    EXPECT_EQ(s.attr(22, 16), screen_attr(BLACK, LIGHTGRAY));
    EXPECT_EQ(s.attr(20, 14), screen_attr(WHITE, BLACK)) << "the frame keeps its colours";
    ColourPair pair{0, 0};
    win_clear(g_win_choice, &pair, -1, RED, -1);
    EXPECT_EQ(g_win_choice->colours, &pair);
    EXPECT_EQ(pair.fg, BLACK) << "-1 keeps the stored foreground";
    EXPECT_EQ(pair.bg, RED);
    EXPECT_EQ(hx_page().code(22, 16), ' ');
    EXPECT_EQ(hx_page().attr(22, 16), screen_attr(BLACK, RED));
}

TEST_F(WindowTest, ShadowBandAndClientPlacement) {
    // corner -> (band row, band column) in a 6 x 5 window, and the client's first cell
    struct Case { int corner, band_row, band_col, client_col, client_row; };
    const Case cases[] = {{1, 0, 0, 1, 1}, {2, 0, 5, 0, 1}, {3, 4, 0, 1, 0}, {4, 4, 5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        Window* w;
        win_create(&w, 6, 5);
        win_shadow(w, nullptr, c.corner, 0x08, -1);
        win_clear(w, nullptr, WHITE, BLACK, 'c');
        for (int col = 0; col < 6; ++col) EXPECT_EQ(w->buffer[c.band_row * 6 + col], 0x0820);
        for (int row = 0; row < 5; ++row) EXPECT_EQ(w->buffer[row * 6 + c.band_col], 0x0820);
        EXPECT_EQ(w->client - w->buffer, c.client_row * 6 + c.client_col);
        EXPECT_EQ(w->client_width, 5);
        win_show(w, 30, 10, 1);
        win_goto(w, 0, 0);
        EXPECT_EQ(g_video_cursor.col, 30 + c.client_col);
        EXPECT_EQ(g_video_cursor.row, 10 + c.client_row);
        win_destroy(w);
    }
}

// Status rows added one by one: the window scrolls only when a row would
// fall below its last line, and the view's top moves with it, also for a
// view that does not start at row 0.
TEST_F(WindowTest, StatusRowsScrollTheWindowAndMoveTheViewsTop) {
    win_show(g_win_status, 20, 6, 1);   // client lines on screen rows 7 to 23
    int16_t top = 0;
    for (int row = 0; row < 20; ++row) {
        int line = win_status_line(row, &top);
        EXPECT_EQ(line, row < 17 ? row : 16) << row;
        EXPECT_EQ(hx_page().text(21, 7 + line, 6), "      ") << "line " << line << " is not blank for row " << row;
        win_print(g_win_status, 1, 1 + line, LIGHTGRAY, BLACK, ("ROW" + std::to_string(row)).c_str());
    }
    EXPECT_EQ(top, 3);
    EXPECT_EQ(hx_page().text(21, 7, 5), "ROW3 ");
    EXPECT_EQ(hx_page().text(21, 23, 5), "ROW19");
    EXPECT_EQ(hx_page().attr(21, 23), screen_attr(LIGHTGRAY, BLACK));

    int16_t later = 40;   // rows 40 to 56 fit as they are
    EXPECT_EQ(win_status_line(40, &later), 0);
    EXPECT_EQ(win_status_line(56, &later), 16);
    EXPECT_EQ(later, 40);
    EXPECT_EQ(hx_page().text(21, 7, 5), "ROW3 ");   // nothing scrolled
    EXPECT_EQ(win_status_line(57, &later), 16);
    EXPECT_EQ(later, 41);
    EXPECT_EQ(hx_page().text(21, 7, 5), "ROW4 ");
}

}  // namespace
