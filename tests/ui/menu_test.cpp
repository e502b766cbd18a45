// Pull-down menus: building, the bar, the keys, and the key bars.
#include <string>
#include <vector>

#include "support/harness.h"
#include "ui/menu.h"
#include "ui/screen.h"

namespace {

// The position in this list is the item's index, which menu_run returns and menu_bar reports. The
// null pointer ends the list and is not counted: 15 items, last index 14.
const char* const g_items[] = {" All ",      " Group ",    " Backup ",   " Program ", " Matrix ",
                               " GDatabase ", " List ",     " Vector ",   " Real ",    " Complex ",
                               " Equation ", " Constant ", " Picture ",  " Range ",   " String ", nullptr};
// Zero-based offset of the hot letter in each item's text, leading space included, in the order of
// g_items. Offset 2 in " GDatabase " is the D and offset 7 in " Complex " is the x. A new item
// needs an entry here too.
const uint16_t g_hot[] = {1, 1, 1, 1, 1, 2, 1, 1, 1, 7, 1, 1, 2, 3, 1};
// Keys that leave the menu without a choice: menu_run then gives -1, and menu_last_key tells which
// one it was. The list ends at the 0.
const uint16_t g_exits[] = {KEY_LEFT, KEY_RIGHT, KEY_ESC, 0};
const MenuColours g_colours = {7, 0, 1, 0, 7};
const MenuKeys g_keys = {KEY_HOME, KEY_END, KEY_UP, KEY_DOWN, KEY_ENTER, KEY_PGUP, KEY_PGDN, 0, 0, g_exits};

// Each test gets a fresh descriptor, because menu_build writes last_index and rows into it.
class MenuTest : public HxTest {
protected:
    FrameRec frame{14, 0, 'd', 'd'};
    MenuDesc desc{&g_colours, &frame, nullptr, &g_keys, 14, 0, 1, "Send", ' ', g_items, 0, 0, g_hot};
    Window* w = nullptr;

    void SetUp() override {
        HxTest::SetUp();
        ASSERT_EQ(menu_build(&w, &desc), 0);
        // The outer corner is at column 12, row 1, so item i stands on row 2 + i and its text
        // starts at column 13.
        win_show(w, 12, 1, 1);
    }
};

TEST_F(MenuTest, BuildSizesFramesAndMarksHotLetters) {
    // The text is 11 characters with its spaces, plus 2 for the frame; the height is 15 items plus
    // 2.
    EXPECT_EQ(w->width, 13) << "longest item \" GDatabase \" + frame";
    EXPECT_EQ(w->height, 17);
    EXPECT_EQ(desc.last_index, 14);
    EXPECT_EQ(desc.rows, 15);
    HxScreen s = hx_page();
    EXPECT_EQ(s.code(12, 1), 0xD8);
    EXPECT_EQ(s.text(13, 1, 4), "Send");
    EXPECT_EQ(s.attr(13, 1), 0x0E);
    EXPECT_EQ(s.text(13, 2, 11), " All       ");
    EXPECT_EQ(s.attr(14, 2), 0x70) << "item 0 carries the bar";
    EXPECT_EQ(s.attr(23, 2), 0x70);
    // Hot letters of unbarred items: swapped colours on that letter only.
    EXPECT_EQ(s.attr(15, 2 + 5), 0x70) << "GDatabase: D";
    // The G beside it stays plain, so the mark covers one cell.
    EXPECT_EQ(s.attr(14, 2 + 5), 0x07);
    EXPECT_EQ(s.attr(20, 2 + 9), 0x70) << "Complex: x";
    EXPECT_EQ(s.attr(19, 2 + 9), 0x07);
}

TEST_F(MenuTest, KeysMoveTheBarAndChoose) {
    struct Case {
        const char* name;
        int start;
        std::vector<uint16_t> keys;
        int result;
        // Where the bar must stand afterwards, also when the result is -1: Right after Down from 7
        // leaves it on 8.
        int bar;
        uint16_t last_key;
    };
    const Case cases[] = {
        {"Enter chooses the barred item", 3, {KEY_ENTER}, 3, 3, KEY_ENTER},
        {"Up on the first wraps to the last", 0, {KEY_UP, KEY_ENTER}, 14, 14, KEY_ENTER},
        {"Down on the last wraps to the first", 14, {KEY_DOWN, KEY_ENTER}, 0, 0, KEY_ENTER},
        {"Home and End", 6, {KEY_END, KEY_HOME, KEY_DOWN, KEY_ENTER}, 1, 1, KEY_ENTER},
        {"page keys and key 0 do nothing", 4, {KEY_PGUP, KEY_PGDN, 0, KEY_ENTER}, 4, 4, KEY_ENTER},
        {"hot letter in lower case", 0, {kbd_code_for_char('x')}, 9, 9, 0x2D78},
        {"hot letter in upper case", 0, {kbd_code_for_char('X')}, 9, 9, 0x2D58},
        {"the first match wins", 0, {kbd_code_for_char('r')}, 8, 8, 0x1372},
        {"unknown letters are ignored", 2, {kbd_code_for_char('z'), KEY_F1, KEY_ENTER}, 2, 2, KEY_ENTER},
        {"keypad Enter does not choose", 5, {KEY_PAD_ENTER, KEY_ESC}, -1, 5, KEY_ESC},
        {"Right leaves", 7, {KEY_DOWN, KEY_RIGHT}, -1, 8, KEY_RIGHT},
        {"Left leaves", 7, {KEY_LEFT}, -1, 7, KEY_LEFT},
        {"Escape leaves", 7, {KEY_ESC}, -1, 7, KEY_ESC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window, so each sets its own start.
        menu_set_bar(w, c.start);
        // The count runs on through the whole test, so only the difference belongs to this case.
        size_t before = hx_keys_taken();
        for (uint16_t k : c.keys) hx_key(k);
        EXPECT_EQ(menu_run(w), c.result);
        EXPECT_EQ(menu_bar(w), c.bar);
        EXPECT_EQ(menu_last_key(), c.last_key);
        EXPECT_EQ(hx_keys_taken() - before, c.keys.size()) << "every key is read, none more";
        EXPECT_FALSE(hx_ran_dry());
        // The bar row is drawn in the bar colours, the old row in the item colours.
        HxScreen s = hx_page();
        // Column 13 holds an item's leading space, never a hot letter, so 0x70 there can only be
        // the bar.
        EXPECT_EQ(s.attr(13, 2 + c.bar), 0x70);
        int other = c.bar == 0 ? 1 : 0;
        EXPECT_EQ(s.attr(13, 2 + other), 0x07);
    }
}

TEST_F(MenuTest, MovingTheBarRestoresTheHotLetter) {
    menu_set_bar(w, 9);
    // A marked hot letter and the bar are both 0x70, so column 20 looks the same either way;
    // column 14 tells whether the row is barred.
    EXPECT_EQ(hx_page().attr(20, 11), 0x70) << "the barred row is all bar colour";
    EXPECT_EQ(hx_page().attr(14, 11), 0x70);
    menu_set_bar(w, 0);
    EXPECT_EQ(hx_page().attr(20, 11), 0x70) << "the x is marked again";
    EXPECT_EQ(hx_page().attr(14, 11), 0x07);
    // The bar survives hiding and showing.
    win_hide(w);
    // The bar is moved while the window is hidden and must appear on row 2 + 4 = 6 once it is
    // shown.
    menu_set_bar(w, 4);
    win_show(w, 12, 1, 1);
    EXPECT_EQ(hx_page().attr(13, 6), 0x70);
}

TEST_F(MenuTest, WhatTheOpenMenuShowsWhileItWaits) {
    hx_keys({KEY_DOWN, KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(menu_run(w), 2);
    // Snapshot n is taken while the menu waits for key n, so it shows the effect of the keys
    // before it: rows 2, 3 and 4.
    EXPECT_EQ(hx_at(0).attr(13, 2), 0x70);
    EXPECT_EQ(hx_at(1).attr(13, 3), 0x70);
    EXPECT_EQ(hx_at(2).attr(13, 4), 0x70);
    EXPECT_EQ(hx_at(2).attr(13, 2), 0x07);
}

// A plain TEST without the fixture, so it has to begin and end the harness itself.
TEST(KeyBarTest, ClearTitleAndKeys) {
    hx_begin();
    // Dots make visible which cells the clearing reaches: columns 1 to 78 and not the two edges.
    screen_put_text(0, 2, WHITE, RED, "................................................................................");
    menu_keybar_clear();
    menu_keybar_title("Group Data Files");
    // The 5 is a screen column, not an offset in the text: the label starts at column 2, so its G
    // is at 2 + 3.
    menu_keybar_key(2, "F1-Group", 5, "G");
    // With a null letter no part of the label is highlighted.
    menu_keybar_key(62, "ESC-Exit", 0, nullptr);
    HxScreen s = hx_page();
    EXPECT_EQ(s.text(1, 2, 78), std::string(78, ' '));
    EXPECT_EQ(s.code(0, 2), '.') << "column 0 is the frame's";
    EXPECT_EQ(s.code(79, 2), '.');
    EXPECT_EQ(s.attr(40, 2), 0x07);
    EXPECT_EQ(s.text(2, 1, 8), "ZEVO-47:");
    EXPECT_EQ(s.text(20, 1, 16), "Group Data Files");
    EXPECT_EQ(s.attr(20, 1), screen_attr(WHITE, BLACK));
    EXPECT_EQ(s.text(2, 3, 8), "F1-Group");
    EXPECT_EQ(s.attr(4, 3), 0x07);
    EXPECT_EQ(s.attr(5, 3), 0x70);
    EXPECT_EQ(s.text(62, 3, 8), "ESC-Exit");
    EXPECT_EQ(s.attr(62, 3), 0x07);
    hx_end();
}

}  // namespace
