// The screen layer: colour tables, the cursor and drawing at the edges.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "ui/screen.h"

namespace {

TEST(ScreenTest, ColourAndMonochromeTables) {
    struct Case {
        // The colour names are variables that screen_init rewrites. Holding their addresses lets
        // one table check both modes.
        int16_t* name;
        int colour, mono;
    };
    const Case cases[] = {
        {&BLACK, 0, 0},      {&BLUE, 1, 0},        {&GREEN, 2, 0},       {&CYAN, 3, 0},
        {&RED, 4, 0},        {&MAGENTA, 5, 0},     {&BROWN, 6, 0},       {&LIGHTGRAY, 7, 7},
        {&DARKGRAY, 8, 7},   {&LIGHTBLUE, 9, 7},   {&LIGHTGREEN, 10, 7}, {&LIGHTCYAN, 11, 7},
        {&LIGHTRED, 12, 7},  {&LIGHTMAGENTA, 13, 7}, {&YELLOW, 14, 7},   {&WHITE, 15, 15},
    };
    screen_init(true);
    EXPECT_EQ(g_screen.mono, 1);
    for (const Case& c : cases) EXPECT_EQ(*c.name, c.mono) << c.colour;
    // Colour mode comes last, so the shared colour variables are left holding the colour values.
    screen_init(false);
    EXPECT_EQ(g_screen.mono, 0);
    EXPECT_EQ(g_adapter.ega_mcga_vga, 1);
    for (const Case& c : cases) EXPECT_EQ(*c.name, c.colour);
}

TEST(ScreenTest, HidingAndShowingTheCursor) {
    // The cursor state is global; resetting it keeps an earlier test's shape out of this one.
    video_cursor_reset();
    screen_init(false);
    EXPECT_EQ(screen_show_cursor(false), -1) << "already hidden";
    screen_cursor_shape(2, 9);
    EXPECT_TRUE(g_video_cursor.visible);
    // Start line in the high byte, end line in the low byte: 2 and 9 give 0x0209.
    EXPECT_EQ(g_screen.saved_cursor_shape, 0x0209);
    EXPECT_EQ(screen_show_cursor(false), 0);
    EXPECT_FALSE(g_video_cursor.visible);
    EXPECT_EQ(g_screen.saved_cursor_shape, 0);
    EXPECT_EQ(screen_show_cursor(false), -1);
    EXPECT_EQ(screen_show_cursor(true), 0);
    EXPECT_EQ(g_video_cursor.start_line, 2) << "the remembered shape comes back";
    EXPECT_EQ(g_video_cursor.end_line, 9);
    screen_cursor_shape(0, 0);
    EXPECT_EQ(screen_show_cursor(true), 0);
    EXPECT_EQ(g_video_cursor.start_line, 6) << "none remembered: the shape found at start-up";
    EXPECT_EQ(g_video_cursor.end_line, 7);
    screen_cursor_pos(12, 3);
    EXPECT_EQ(g_video_cursor.col, 12);
    EXPECT_EQ(g_video_cursor.row, 3);
}

TEST(ScreenTest, DrawingStopsAtThePageEdges) {
    hx_begin();
    // Both corners are inclusive. Clipped to the page, this fills columns 75 to 79 of rows 22 to
    // 24.
    screen_fill_rect(75, 22, 90, 30, WHITE, RED, '#');
    // Only columns 0 and 1 of row 0 are on the page, hence the blank expected at column 2.
    screen_fill_rect(-5, -5, 1, 0, WHITE, BLUE, '*');
    // Four cells remain on the last row, so "long" is drawn and the rest dropped. It overwrites
    // part of the first rectangle, whose colours are therefore checked on row 23.
    screen_put_text(76, 24, YELLOW, BLACK, "long text past the end");
    HxScreen s = hx_page();
    EXPECT_EQ(s.codes(75, 22, 5), "#####");
    EXPECT_EQ(s.attr(79, 23), screen_attr(WHITE, RED));
    EXPECT_EQ(s.codes(0, 0, 3), "** ");
    EXPECT_EQ(s.codes(76, 24, 4), "long");
    EXPECT_EQ(s.codes(74, 22, 1), " ");
    hx_end();
}

}  // namespace
