// The main screen, the main loop's keys, the hand-over between pull-downs,
// the credit word and the About box, driven headless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"
#include "app/app.h"
#include "screens/menus.h"
#include "screens/state.h"
#include "ui/screen.h"

namespace {

uint16_t ch(char c) { return kbd_code_for_char(c); }

// Runs the main loop on the program's own menus and main screen. Tests queue their keys first and
// look at the screens afterwards: hx_at(n) is the page at the wait for key n, counted from 0.
class MainLoop : public HxTest {
protected:
    HxOptions options() const override {
        HxOptions o;
        o.save_background = false;   // the main screen is the background
        return o;
    }
    void SetUp() override {
        HxTest::SetUp();
        ASSERT_EQ(menus_create(), 0);
        ASSERT_EQ(app_draw_main_screen(), 0);
    }
    void type(const char* letters) {
        for (; *letters; ++letters) hx_key(ch(*letters));
    }
    // Runs the loop and checks that it ended on Exit with every key used.
    void run_to_exit() {
        // A script has to end by choosing Yes in the Exit pull-down. The checks tell that ending
        // from one where the harness ran out of keys.
        app_main_loop();
        EXPECT_EQ(hx_settings().exit_requested, 1);
        EXPECT_FALSE(hx_ran_dry());
        EXPECT_EQ(hx_keys_left(), 0u);
    }
};

TEST_F(MainLoop, MainScreenFrameAndKeyBar) {
    const HxScreen s = hx_page();
    EXPECT_EQ(s.text(2, 1, 8), "ZEVO-47:");
    EXPECT_EQ(s.attr(2, 1), screen_attr(WHITE, BLACK));
    struct Label {
        int col;
        const char* text;
        int hot_col;
    };
    // For F1 to F5 the hot letter follows the dash, at column + 3. F10-Exit has a longer prefix
    // and its hot letter is the x, so 67 + 5 = 72.
    const Label labels[] = {{12, "F1-Send", 15}, {22, "F2-Recv", 25}, {32, "F3-CopyDisp", 35},
                            {46, "F4-Print", 49}, {57, "F5-Util", 60}, {67, "F10-Exit", 72}};
    for (const auto& l : labels) {
        EXPECT_EQ(s.text(l.col, 1, static_cast<int>(std::string(l.text).size())), l.text);
        EXPECT_EQ(s.attr(l.col, 1), screen_attr(LIGHTGRAY, BLACK)) << l.text;
        EXPECT_EQ(s.attr(l.hot_col, 1), screen_attr(BLACK, LIGHTGRAY)) << l.text;
    }
    EXPECT_EQ(s.code(0, 0), 0xD8);
    EXPECT_EQ(s.code(79, 4), 0xDD);
    EXPECT_EQ(s.code(0, 2), 0xDB);
    EXPECT_EQ(s.attr(40, 4), screen_attr(YELLOW, BLACK));
    EXPECT_EQ(s.text(0, 12), std::string(80, ' '));
    EXPECT_EQ(hx_background().text(1), s.text(1));
}

TEST_F(MainLoop, ExitAsksAndOnlyYesEnds) {
    // The pull-down keeps its bar on No after "n": Down wraps it to Yes.
    hx_keys({KEY_F10, ch('n'), ch('X'), KEY_ESC, ch('x'), KEY_DOWN, KEY_ENTER});
    // Were the bar back on Yes at the last opening, Down would move it to No and the script would
    // run out without an exit.
    run_to_exit();
    const HxScreen& open = hx_at(1);   // the Exit pull-down waits for "n"
    EXPECT_EQ(open.text(68, 1, 4), "Exit");
    EXPECT_EQ(open.text(68, 2, 6), " Yes  ");
    EXPECT_EQ(open.text(68, 3, 5), " No  ");
    EXPECT_EQ(open.attr(69, 3), screen_attr(BLACK, LIGHTGRAY));   // the hot N
    // After No and after Escape the main screen is back with no pull-down.
    EXPECT_EQ(hx_at(2).text(2), hx_background().text(2));
    EXPECT_EQ(hx_at(4).text(2), hx_background().text(2));
}

TEST_F(MainLoop, ArrowsAtTheMainMenuDoNothing) {
    hx_keys({KEY_LEFT, KEY_RIGHT, KEY_F10, ch('y')});
    run_to_exit();
    for (int row = 0; row < VIDEO_ROWS; ++row) EXPECT_EQ(hx_at(2).text(row), hx_background().text(row)) << row;
}

TEST_F(MainLoop, SidewaysFromUtilitiesToExitAndBack) {
    // F5 opens Utilities; Right leaves it for Exit; Left goes back; Right again, then Yes.
    hx_keys({KEY_F5, KEY_RIGHT, KEY_LEFT, KEY_RIGHT, ch('y')});
    run_to_exit();
    EXPECT_EQ(hx_at(1).text(58, 1, 9), "Utilities");
    EXPECT_EQ(hx_at(2).text(68, 1, 4), "Exit");
    EXPECT_EQ(hx_at(2).text(58, 1, 9), hx_background().text(58, 1, 9));   // Utilities closed
    EXPECT_EQ(hx_at(3).text(58, 1, 9), "Utilities");
    EXPECT_EQ(hx_at(4).text(68, 1, 4), "Exit");
}

class StartScreens : public HxTest {
protected:
    // The harness must not make the fixed windows itself, because app_create_screens() makes them
    // and the test counts the handles that takes.
    HxOptions options() const override {
        HxOptions o;
        o.fixed_windows = false;
        o.save_background = false;
        return o;
    }
};

TEST_F(StartScreens, AWindowThatCannotBeMadeAtAnyStepIsAFailure) {
    // Six menus, eight fixed windows and the saved main screen need 15 handles.
    for (int free_handles = 0; free_handles <= 15; ++free_handles) {
        // The harness starts again for each count, so that windows from the previous round do not
        // use up handles in this one.
        hx_end();
        hx_begin(options());
        Window* w = nullptr;
        // Filling all but free_handles of the 254 handles moves the failure through the 15
        // creations one by one. With 14 free the last one fails; with 15 free there are just
        // enough.
        for (int used = 0; used < 254 - free_handles; ++used) ASSERT_GT(win_create(&w, 1, 1), 0);
        EXPECT_EQ(app_create_screens(), free_handles < 15 ? -1 : 0) << free_handles << " handles free";
    }
    EXPECT_EQ(hx_page().text(12, 1, 7), "F1-Send");
}

TEST(MainLoopTable, KeysAndNeighbours) {
    struct KeyCase {
        uint16_t key;
        int entry;
    };
    // Letters are looked up in upper case: 's' gives -1, though the loop accepts a lower-case x or
    // u in other tests here. The case must therefore be folded before this lookup.
    const KeyCase keys[] = {
        {'S', MENU_SEND}, {KEY_F1, MENU_SEND}, {'R', MENU_RECEIVE}, {KEY_F2, MENU_RECEIVE},
        {'C', MENU_COPYDISPLAY}, {KEY_F3, MENU_COPYDISPLAY}, {'P', MENU_PRINT}, {KEY_F4, MENU_PRINT},
        {'U', MENU_UTILITIES}, {KEY_F5, MENU_UTILITIES}, {'X', MENU_EXIT}, {KEY_F10, MENU_EXIT},
        {'s', -1}, {KEY_F6, -1}, {KEY_LEFT, -1}, {KEY_RIGHT, -1}, {13, -1}, {27, -1}, {'M', -1},
    };
    for (const auto& k : keys) EXPECT_EQ(app_entry_of_key(k.key), k.entry) << std::hex << k.key;

    struct Hand {
        int from, right, left;
    };
    // The menus form a ring: Right from Exit leads to Send, Left from Send to Exit, and Left
    // undoes Right at each entry.
    const Hand table[] = {
        {MENU_SEND, MENU_RECEIVE, MENU_EXIT},           {MENU_RECEIVE, MENU_COPYDISPLAY, MENU_SEND},
        {MENU_COPYDISPLAY, MENU_PRINT, MENU_RECEIVE},   {MENU_PRINT, MENU_UTILITIES, MENU_COPYDISPLAY},
        {MENU_UTILITIES, MENU_EXIT, MENU_PRINT},        {MENU_EXIT, MENU_SEND, MENU_UTILITIES},
    };
    for (const auto& h : table) {
        EXPECT_EQ(app_neighbour(h.from, KEY_RIGHT), h.right) << h.from;
        EXPECT_EQ(app_neighbour(h.from, KEY_LEFT), h.left) << h.from;
    }
}

// Row 16 of the About box is the credit line's place.
struct CreditCase {
    const char* typed;   // non-command keys before F5 and About
    bool shown;
};

// googletest finds this function through the parameter's type, so it must stay in the namespace of
// CreditCase. Without it a failed case would be printed as raw bytes instead of the word typed.
void PrintTo(const CreditCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class CreditWord : public MainLoop, public ::testing::WithParamInterface<CreditCase> {};

TEST_P(CreditWord, AboutShowsTheCreditLineOnlyRightAfterTheWord) {
    const CreditCase& c = GetParam();
    type(c.typed);
    // The typed letters come first, then F5 and the About letter, so the closing key is two
    // further on: seven letters are keys 0 to 6, and Enter is key 9. The second About closes three
    // keys later, at key 12.
    const size_t about_key = hx_keys_left() + 2;   // the key that closes the About box
    hx_keys({KEY_F5, ch('a'), KEY_ENTER, KEY_F5, ch('A'), KEY_ENTER, KEY_F10, ch('Y')});
    run_to_exit();

    const HxScreen& about = hx_at(about_key);
    EXPECT_EQ(about.text(25, 15, 11), "ZEVO-47 1.1");
    EXPECT_EQ(about.text(25, 16, 17), c.shown ? "by Orlo Vestrande" : std::string(17, ' ')) << c.typed;
    EXPECT_EQ(about.text(25, 17, 18), std::string(APP_NOTICE_TEXT, 18));
    // The notice runs over two rows: characters 0 to 17 on the first and 20 to 49 on the second.
    // The next check makes sure the column after those 30 is blank.
    EXPECT_EQ(about.text(25, 18, 30), std::string(APP_NOTICE_TEXT + 20, 30));
    EXPECT_EQ(about.text(25, 18, 31).back(), ' ');
    EXPECT_EQ(about.attr(20, 14), screen_attr(WHITE, BLACK));
    // The box resets the word: the second About never shows the credit.
    EXPECT_EQ(hx_at(about_key + 3).text(25, 16, 17), std::string(17, ' '));
    EXPECT_EQ(hx_at(about_key + 3).text(25, 15, 11), "ZEVO-47 1.1");
}

// Ending in the word is not enough: MMELBOWN does, yet shows no credit, while the word typed twice
// still counts. None of its letters is a command key, so typing it opens no menu.
INSTANTIATE_TEST_SUITE_P(Cases, CreditWord,
                         ::testing::Values(CreditCase{"MELBOWN", true}, CreditCase{"melbown", true},
                                           CreditCase{"MELBOWNMELBOWN", true}, CreditCase{"MELBOWNQ", false},
                                           CreditCase{"MMELBOWN", false}, CreditCase{"MELBOW", false},
                                           CreditCase{"", false}));

TEST_F(MainLoop, CommandKeysLeaveTheCreditAlone) {
    type("MELBOWN");
    hx_keys({ch('x'), KEY_ESC, KEY_F5, ch('A'), KEY_ENTER, KEY_F10, ch('y')});
    run_to_exit();
    // The word takes keys 0 to 6, so key 11 is the Enter that closes About. The x before it opened
    // Exit as a command and did not spoil the word, unlike the Q in the table above.
    EXPECT_EQ(hx_at(11).text(25, 16, 17), "by Orlo Vestrande");
}

TEST_F(MainLoop, AboutClosesAndTheMainBarIsBack) {
    hx_keys({KEY_F5, ch('A'), ch('z'), KEY_F10, ch('Y')});
    run_to_exit();
    // The z was key 2 and closed the box, so the whole page must be restored by the wait for key
    // 3.
    for (int row = 0; row < VIDEO_ROWS; ++row) EXPECT_EQ(hx_at(3).text(row), hx_background().text(row)) << row;
}

TEST_F(MainLoop, UtilitiesSystemSetupOpensAndReturns) {
    hx_keys({KEY_F5, ch('s'), KEY_ESC, KEY_F10, ch('y')});
    run_to_exit();
    EXPECT_EQ(hx_at(2).text(20, 1, 12), "System Setup");
    EXPECT_EQ(hx_at(2).text(4, 7, 14), "Your Settings:");
    EXPECT_EQ(hx_at(3).text(1), hx_background().text(1));
    EXPECT_EQ(hx_at(3).text(3), hx_background().text(3));
}

TEST_F(MainLoop, UtilitiesEscapeDoesNothing) {
    hx_keys({ch('u'), KEY_ESC, ch('X'), ch('Y')});
    run_to_exit();
    for (int row = 0; row < VIDEO_ROWS; ++row) EXPECT_EQ(hx_at(2).text(row), hx_background().text(row)) << row;
}

}  // namespace
