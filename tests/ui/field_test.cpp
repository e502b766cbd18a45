// The line editor under the rules of the program's prompts.
#include <cstring>
#include <string>
#include <vector>

#include "support/harness.h"
#include "ui/menu.h"
#include "ui/screen.h"

namespace {

// Drives field_edit with scripted keys and compares its result, the finished cells and the screen
// at each key wait. name_chars takes letters and a blank in any cell, digits and the apostrophe
// only after the first. The Prompt constants set up four kinds of field, and FieldTest::edit turns
// one of them and a prefill into a FieldDesc over a blank-padded buffer. Keys must be queued
// before edit is called, because it returns only when field_edit has finished. The field_text test
// at the end needs neither keys nor a window.
bool name_chars(uint8_t c, int pos) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c == ' ') return true;
    return pos > 0 && ((c >= '0' && c <= '9') || c == '\'');
}

// length counts cells, with no room for a NUL. accept gets the character and its cell counted from
// 0, and is null where the prompt has no character rule of its own.
struct Prompt {
    const char* name;
    int length;
    uint16_t flags;
    bool (*accept)(uint8_t, int);
};
// name_chars knows no lower case, so a typed 'a' that ends up as 'A' has to be folded before
// accept sees it.
const Prompt g_name = {"name", 8, FIELD_UPPER | FIELD_BLANK_CLEARS | FIELD_RIGHT_TO_TEXT | FIELD_NEED_TEXT, name_chars};
const Prompt g_comment = {"comment", 42, 0, nullptr};
const Prompt g_path = {"path", 63, FIELD_UPPER | FIELD_BLANK_CLEARS | FIELD_NEED_TEXT, nullptr};
const Prompt g_number = {"number", 3, FIELD_NUMBER, nullptr};

class FieldTest : public HxTest {
protected:
    // Runs the editor over a prefilled field in the 70-column prompt window
    // at (2, 5) and gives the result and the field text.
    int edit(const Prompt& p, const char* prefill, std::string* text) {
        // Needed on every call, since field_edit leaves the window hidden. The clear also sets the
        // white on black that the drawing test expects just past the field.
        win_clear(g_win_prompt70, nullptr, WHITE, BLACK, ' ');
        win_show(g_win_prompt70, 5, 14, 1);
        // Exactly length cells and no NUL, which is why the text is handed back by size. "AB" in a
        // name field becomes AB and six blanks; a prefill longer than the field is cut.
        std::vector<char> buf(static_cast<size_t>(p.length), ' ');
        std::memcpy(buf.data(), prefill, std::min(std::strlen(prefill), buf.size()));
        FieldDesc desc{g_win_prompt70, 2, 5, p.length, p.flags, p.accept};
        int r = field_edit(&desc, buf.data());
        text->assign(buf.data(), buf.size());
        return r;
    }
};

TEST_F(FieldTest, EditingRulesOfThePrompts) {
    const uint16_t L = KEY_LEFT, R = KEY_RIGHT, D = KEY_DELETE, B = KEY_BACKSPACE, E = KEY_ENTER;
    auto ch = [](char c) { return kbd_code_for_char(c); };
    struct Case {
        const char* what;
        const Prompt* p;
        const char* prefill;
        std::vector<uint16_t> keys;
        int result;
        const char* text;   // the whole field
    };
    // Some rows traced: in ABCDEF two Rights reach cell 2, the blank clears cells 2 to 7 and the
    // cursor stays, so x gives ABX. Letters a to h fill all eight cells, then i and j both land on
    // the last one: ABCDEFGJ. A number shifts left as digits arrive: "  0" goes through 012 and
    // 123 to 234. Escape returns -1, yet the buffer keeps what was typed before it (CB).
    const Case cases[] = {
        {"name: letters folded, digit refused in first cell", &g_name, "", {ch('1'), ch('a'), ch('1'), E}, 0, "A1      "},
        {"name: apostrophe refused first, taken later", &g_name, "", {ch('\''), ch('q'), ch('\''), E}, 0, "Q'      "},
        {"name: punctuation ignored", &g_name, "", {ch('a'), ch('.'), ch('-'), ch('b'), E}, 0, "AB      "},
        {"name: blank clears to the end, cursor stays", &g_name, "ABCDEF", {R, R, ch(' '), ch('x'), E}, 0, "ABX     "},
        {"name: Right stops at the end of the text", &g_name, "AB", {R, R, R, R, ch('c'), E}, 0, "ABC     "},
        {"name: typing on the last cell replaces it", &g_name, "", {ch('a'), ch('b'), ch('c'), ch('d'), ch('e'), ch('f'), ch('g'), ch('h'), ch('i'), ch('j'), E}, 0, "ABCDEFGJ"},
        {"name: empty Enter is not accepted", &g_name, "", {E, ch('z'), E}, 0, "Z       "},
        {"name: Escape cancels", &g_name, "AB", {ch('c'), KEY_ESC}, -1, "CB      "},
        {"comment: Backspace only moves", &g_comment, "hello", {R, R, B, ch('X'), E}, 0, "hXllo"},
        {"comment: Delete on the first cell shifts the rest", &g_comment, "hello", {D, E}, 0, "ello"},
        {"comment: no case change, Right to the last cell", &g_comment, "", {R, R, R, ch('a'), E}, 0, "   a"},
        {"comment: Left stops at the first cell", &g_comment, "ab", {L, L, ch('z'), E}, 0, "zb"},
        {"comment: Tab and extended keys are ignored", &g_comment, "ab", {KEY_TAB, KEY_F1, KEY_HOME, ch('c'), E}, 0, "cb"},
        {"comment: keypad Enter accepts too", &g_comment, "ab", {KEY_PAD_ENTER}, 0, "ab"},
        {"path: blank blanks everything after it", &g_path, "C:\\DATA\\CALC", {R, R, R, ch(' '), E}, 0, "C:\\"},
        {"path: Right runs to the last cell", &g_path, "A", {R, R, R, R, ch('x'), E}, 0, "A   X"},
        {"number: digits enter from the right", &g_number, "  0", {ch('1'), ch('2'), E}, 0, "012"},
        {"number: the leftmost digit falls out", &g_number, "  0", {ch('1'), ch('2'), ch('3'), ch('4'), E}, 0, "234"},
        {"number: Backspace drops the rightmost", &g_number, " 12", {B, E}, 0, "  1"},
        {"number: emptied shows 0, letters ignored", &g_number, "  7", {D, ch('a'), E}, 0, "  0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint16_t k : c.keys) hx_key(k);
        std::string text;
        EXPECT_EQ(edit(*c.p, c.prefill, &text), c.result);
        std::string want(c.text);
        // Padding to the full length makes the comparison cover the cells behind the text too, so
        // leftovers there fail the case.
        want.resize(static_cast<size_t>(c.p->length), ' ');
        EXPECT_EQ(text, want);
        // A key left over would be read by the next case. A queue that ran dry answers with
        // Escape, which could pass for a real cancel.
        EXPECT_EQ(hx_keys_left(), 0u);
        EXPECT_FALSE(hx_ran_dry());
        EXPECT_FALSE(win_is_shown(g_win_prompt70)) << "the prompt's window is hidden on return";
        EXPECT_FALSE(g_video_cursor.visible);
    }
}

// Wait 0 comes before Right, wait 1 after it, and wait 2 after Z but before Enter.
TEST_F(FieldTest, FieldIsDrawnAndTheCursorFollows) {
    hx_keys({KEY_RIGHT, kbd_code_for_char('Z'), KEY_ENTER});
    std::string text;
    EXPECT_EQ(edit(g_comment, "abc", &text), 0);
    const HxScreen& first = hx_at(0);
    EXPECT_EQ(first.text(7, 19, 5), "abc  ") << "window (5, 14) + field (2, 5)";
    // The field's 42 cells are columns 7 to 48, so column 49 already shows the window's own
    // colours.
    EXPECT_EQ(first.attr(7, 19), screen_attr(BLACK, LIGHTGRAY));
    EXPECT_EQ(first.attr(7 + 41, 19), screen_attr(BLACK, LIGHTGRAY));
    EXPECT_EQ(first.attr(7 + 42, 19), screen_attr(WHITE, BLACK)) << "42 cells, no more";
    EXPECT_TRUE(first.cursor.visible);
    EXPECT_EQ(first.cursor.col, 7);
    EXPECT_EQ(first.cursor.row, 19);
    EXPECT_EQ(hx_at(1).cursor.col, 8);
    // Z replaces the b under the cursor instead of pushing it right, and the cursor moves on to
    // column 9.
    EXPECT_EQ(hx_at(2).text(7, 19, 3), "aZc");
    EXPECT_EQ(hx_at(2).cursor.col, 9);
}

// The three cells are columns 7 to 9; snapshot 0 is taken before any key has been read.
TEST_F(FieldTest, NumberFieldStartsOnItsLastCell) {
    hx_key(KEY_ENTER);
    std::string text;
    edit(g_number, "  0", &text);
    EXPECT_EQ(hx_at(0).cursor.col, 7 + 2);
}

TEST(FieldTextTest, TextUpToTheFirstBlank) {
    // Eight cells and the NUL. The last call claims only 4 bytes, which leaves three characters
    // and the NUL; the returned count leaves the NUL out.
    char out[9];
    EXPECT_EQ(field_text("AB CD   ", 8, out, sizeof out), 2);
    EXPECT_STREQ(out, "AB");
    EXPECT_EQ(field_text("ABCDEFGH", 8, out, sizeof out), 8) << "a full field has no blank";
    EXPECT_STREQ(out, "ABCDEFGH");
    EXPECT_EQ(field_text("ABCDEFGH", 8, out, 4), 3) << "cut at the output size";
    EXPECT_STREQ(out, "ABC");
}

}  // namespace
