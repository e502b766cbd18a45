// screens_test.cpp: the Group, Ungroup and Modify File Comment screens
// driven headless over fixture directories.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/result.h"
#include "platform/dosfile.h"
#include "screens/screens.h"
#include "support/harness.h"
#include "support/varfile_fixture.h"
#include "ui/screen.h"
#include "screens/list_window.h"
#include "screens/screen_frontend.h"
#include "screens/comment_screen.h"
#include "core/filelist.h"
#include "core/naming.h"
#include "core/varfile.h"
#include "varfiles_hx.h"

namespace {

// Screen row of the first entry; the column headings stand one row above, in row 6.
constexpr int FIRST_ROW = 7;

// The tests queue their keys first and then run a screen, which takes them one by one. hx_at(n)
// gives the screen as it stood when key n was taken, counted from 0 and on across runs, so adding
// or removing a queued key shifts each later index.
class Screens : public VarfilesHx {
protected:
    void SetUp() override {
        VarfilesHx::SetUp();
        // A fixed clock makes the dates in written comments predictable: this one gives 03/04/26,
        // 09:05.
        set_time(DosDateTime{2026, 3, 4, 9, 5, 0});
    }
    // Queues typed text as keys.
    static void type(const char* text) { hx_text(text); }
    // Marks in list order, as "1" and "0".
    static std::string marks() {
        std::string s;
        const FileList& list = screens_list().files;
        for (int i = 0; i < list.count; ++i) s += list.entries[i].mark ? '1' : '0';
        return s;
    }
};

TEST_F(Screens, GroupTwoFilesAndUngroupThemBack) {
    Bytes a = fx_single(4, "A", fx_data(4, 20));
    Bytes b = fx_single(12, "B", fx_data(12, 7, 40));
    dir.write("A.47L", a);
    dir.write("B.47S", b);
    hx_keys({KEY_F3, KEY_F1});
    type("both\r");
    hx_keys({KEY_ESC, KEY_ESC});
    EXPECT_EQ(screens_run_group(), 0);
    EXPECT_FALSE(hx_ran_dry());

    // F3 and F1 are keys 0 and 1, the word both and its Return are keys 2 to 6, so key 7 is the
    // first Escape and finds the results.
    const HxScreen& results = hx_at(7);   // the results view, on the group row
    EXPECT_EQ(results.text(2, 1, 8), "ZEVO-47:");
    EXPECT_EQ(results.text(20, 1, 16), "Group Data Files");
    EXPECT_EQ(results.text(25, 6, 23), "Name     Type    Status");
    EXPECT_EQ(results.text(25, FIRST_ROW, 32), "A        LIST    Done           ");
    EXPECT_EQ(results.text(25, FIRST_ROW + 1, 32), "B        STRNG   Done           ");
    EXPECT_EQ(results.text(25, FIRST_ROW + 3, 32), "BOTH     GROUP   Done           ");
    // A group's data section is its members' sections end to end in list order, without their own
    // headers and checksums.
    Bytes section = fx_section(a);
    Bytes sb = fx_section(b);
    section.insert(section.end(), sb.begin(), sb.end());
    EXPECT_EQ(dir.read("BOTH.47G"), fx_file(section, "Grouped file dated 03/04/26, 09:05"));

    // Ungroup the new file in a directory without the originals.
    dosfile_remove("A.47L");
    // With the originals gone, ungrouping meets no name clash and asks nothing. The later clock
    // setting then shows in the comments that the files were written anew.
    dosfile_remove("B.47S");
    set_time(DosDateTime{2026, 3, 5, 10, 0, 0});
    hx_keys({KEY_F1, KEY_ESC, KEY_ESC});
    EXPECT_EQ(screens_run_ungroup(), 0);
    // The first run took keys 0 to 8, so this run's F1 is key 9 and finds the Ungroup screen, and
    // key 10 finds its results.
    EXPECT_EQ(hx_at(9).text(20, 1, 18), "Ungroup Data Files");
    EXPECT_EQ(dir.read("A.47L"), fx_file(fx_section(a), "List file dated 03/05/26, 10:00"));
    EXPECT_EQ(dir.read("B.47S"), fx_file(fx_section(b), "String file dated 03/05/26, 10:00"));
    EXPECT_EQ(hx_at(10).text(25, FIRST_ROW + 1, 32), "B        STRNG   Done           ");
    EXPECT_EQ(marks(), "1");   // the group file stays marked
}

TEST_F(Screens, F1WithNothingMarkedGroupsTheFileUnderTheBar) {
    Bytes a = fx_single(4, "A", fx_data(4, 20));
    Bytes b = fx_single(4, "B", fx_data(4, 9));
    dir.write("A.47L", a);
    dir.write("B.47L", b);
    hx_keys({KEY_DOWN, KEY_F1});
    type("one\r");
    hx_keys({KEY_ESC, KEY_ESC});
    screens_run_group();
    EXPECT_EQ(fx_section(dir.read("ONE.47G")), fx_section(b));
    EXPECT_EQ(marks(), "01");
}

TEST_F(Screens, EscapeAtTheGroupNamePromptChangesNothing) {
    dir.write("A.47L", fx_single(4, "A", fx_data(4, 20)));
    auto before = dir.names();
    hx_keys({KEY_F1, 'n', KEY_ESC, KEY_ESC});
    screens_run_group();
    EXPECT_NE(hx_at(1).find("Please enter the filename in the"), -1);
    EXPECT_EQ(dir.names(), before);
    // F1 marks the file under the bar before the name is settled, so the mark stays although
    // Escape gives up the group.
    EXPECT_EQ(marks(), "1");
    EXPECT_FALSE(hx_ran_dry());
}

TEST_F(Screens, OneRangeOfEachKindCanBeMarked) {
    dir.write("F1.47R", fx_sample(KIND_RANGE_FUNC, ""));
    dir.write("F2.47R", fx_sample(KIND_RANGE_FUNC, ""));
    dir.write("P.47R", fx_sample(KIND_RANGE_POLAR, ""));
    dir.write("P2.47R", fx_sample(KIND_RANGE_POLAR, ""));
    // Rows: Func, Func, Polar, Polar.
    hx_keys({KEY_ENTER, KEY_ENTER, KEY_ENTER});   // Func 1, then Func 2 (unmarks 1), then Polar 1
    hx_keys({KEY_F4, KEY_F3});                      // all-: none; all+: the first of each kind
    // F4 clears the marks, then Home and Down put the bar on the second Func and Enter marks it.
    // F3 adds the first Polar but leaves the choice of Func alone, which gives 0110.
    hx_keys({KEY_F4, KEY_HOME, KEY_DOWN, KEY_ENTER, KEY_F3}); // a Func already marked stays the one
    hx_key(KEY_ESC);
    screens_run_group();
    // Enter also moves the bar down, so keys 0 and 1 hit the two Funcs in turn. At key 2 the mark
    // has gone from the first to the second.
    EXPECT_EQ(hx_at(2).code(5, FIRST_ROW), ' ');    // the first Func's glyph was erased
    EXPECT_EQ(hx_at(2).code(5, FIRST_ROW + 1), 0xE1);
    EXPECT_EQ(hx_at(3).code(5, FIRST_ROW + 2), 0xE1);
    EXPECT_EQ(hx_at(5).code(5, FIRST_ROW), 0xE1);  // after F3
    EXPECT_EQ(hx_at(5).code(5, FIRST_ROW + 1), ' ');
    EXPECT_EQ(marks(), "0110");
}

TEST_F(Screens, GroupTakes32000BytesAndRefusesOneMore) {
    struct Case {
        size_t length;
        const char* word;
        bool written;
    } cases[] = {{32000, "Done           ", true}, {32001, "File too large ", false}};
    for (const Case& c : cases) {
        FxDir one;
        // A file is 57 bytes of header, length and checksum around its section, and the entry adds
        // 9 to its data, so 32000 leaves 31934 bytes of data. A group of this one entry is exactly
        // as long as the file itself.
        one.write("BIG.47S", fx_single(12, "B", fx_data(12, c.length - 57 - 9)));   // H 5: the entry takes D + 9
        // Key indexes run on from the case before, so they are counted from here: F1, three
        // letters and Return make first + 5 the Escape that finds the results.
        size_t first = hx_keys_taken();
        hx_key(KEY_F1);
        type("grp\r");
        hx_keys({KEY_ESC, KEY_ESC});
        screens_run_group();
        EXPECT_EQ(hx_at(first + 5).text(42, FIRST_ROW, 15), c.word) << c.length;
        EXPECT_EQ(one.exists("GRP.47G"), c.written) << c.length;
        EXPECT_EQ(one.read("GRP.47G").size(), c.written ? 32000u : 0u) << c.length;
    }
}

TEST_F(Screens, EighteenRowsScrollAndPageUpShowsTheFirstAgain) {
    for (int i = 0; i < 18; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "L%02d", i);
        dir.write(std::string(name) + ".47L", fx_single(4, name, fx_data(4, 12)));   // one element
    }
    hx_keys({KEY_F3, KEY_F1});
    type("many\r");
    hx_keys({KEY_PGUP, KEY_ESC, KEY_ESC});
    screens_run_group();
    const HxScreen& end = hx_at(7);   // 18 files, a blank row and the group: rows 3 to 19 in view
    EXPECT_EQ(end.text(25, FIRST_ROW, 3), "L03");
    EXPECT_EQ(end.text(25, FIRST_ROW + 16, 24), "MANY     GROUP   Done   ");
    EXPECT_EQ(end.text(25, FIRST_ROW + 15, 8), "        ");
    const HxScreen& paged = hx_at(8);
    EXPECT_EQ(paged.text(25, FIRST_ROW, 3), "L00");
    EXPECT_EQ(paged.attr(22, FIRST_ROW), screen_attr(BLACK, LIGHTGRAY));   // the bar on the first row
    EXPECT_EQ(fx_word(dir.read("MANY.47G"), 53), 18 * 23);   // H 7 + D 12 + 4 each
}

// The clash box names the group file as the directory spells it, though
// the screen stores "NAME.47g"; skipping leaves that file as it was.
TEST_F(Screens, GroupClashBoxNamesTheFileAsItIsOnDisk) {
    for (const char* on_disk : {"DEMO.47G", "demo.47g"}) {
        SCOPED_TRACE(on_disk);
        for (const std::string& name : dir.names()) dosfile_remove(name.c_str());
        Bytes old_group = fx_group({fx_entry(0, "R", fx_bytes(10))});
        dir.write(on_disk, old_group);
        dir.write("A.47L", fx_single(4, "A", fx_data(4, 20)));
        // Starting the key queue afresh brings the index back to 0, so key 6, the s after F1, demo
        // and Return, finds the clash box in both passes.
        hx_end();
        hx_begin();
        hx_key(KEY_F1);   // A.47L under the bar: a group is no member
        type("demo\r");
        hx_keys({'s', KEY_ESC, KEY_ESC});
        screens_run_group();
        const HxScreen& box = hx_at(6);
        EXPECT_NE(box.find((std::string("File  ") + on_disk + "  already exists.").c_str()), -1) << box.dump();
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.47L", on_disk}));
        EXPECT_EQ(dir.read(on_disk), old_group);
    }
}

// The group has two entries named A. The first is stored as A.47L, so the second clashes with a
// file from the same run. The answer x stops there: the first A stays, the second row reads Not
// Accepted, and the row for R is left blank.
TEST_F(Screens, UngroupConflictAsksAndExitStopsAtThatRow) {
    Bytes first = fx_entry(4, "A", fx_data(4, 10));
    Bytes second = fx_entry(4, "A", fx_data(4, 10, 99));
    Bytes third = fx_entry(0, "R", fx_bytes(10));
    dir.write("G.47G", fx_group({first, second, third}));
    hx_keys({KEY_F1, 'x', KEY_ESC, KEY_ESC});
    screens_run_ungroup();
    EXPECT_NE(hx_at(1).find("File  A.47L  already exists."), -1);
    EXPECT_NE(hx_at(1).find(" EXIT, quit saving files.     "), -1);
    EXPECT_EQ(fx_section(dir.read("A.47L")), first);
    EXPECT_FALSE(dir.exists("R.47N"));
    const HxScreen& results = hx_at(2);
    EXPECT_EQ(results.text(25, FIRST_ROW, 32), "A        LIST    Done           ");
    EXPECT_EQ(results.text(25, FIRST_ROW + 1, 32), "A        LIST    Not Accepted   ");
    EXPECT_EQ(results.text(25, FIRST_ROW + 2, 32), std::string(32, ' '));
}

TEST_F(Screens, UngroupOfAnUnreadableGroupStoresNothing) {
    Bytes entry = fx_entry(0, "R", {});
    std::vector<Bytes> many(STATUS_ROWS_MAX + 1, entry);
    dir.write("BAD.47G", fx_break(fx_group({fx_entry(4, "A", fx_data(4, 10))}), FX_BAD_CHECKSUM));
    dir.write("MANY.47G", fx_group(many));
    auto before = dir.names();
    // Rows: BAD, MANY. Ungroup each in turn.
    hx_keys({KEY_F1, KEY_ESC, KEY_DOWN, KEY_ENTER, KEY_F1, KEY_ESC, KEY_ESC});
    // One file is marked at a time here: BAD keeps its mark after its run until Enter on MANY
    // takes it over.
    screens_run_ungroup();
    EXPECT_EQ(hx_at(1).text(25, FIRST_ROW, 32), "BAD      GROUP   Invalid File   ");
    EXPECT_EQ(hx_at(5).text(25, FIRST_ROW, 32), "MANY     GROUP   Invalid File   ");
    EXPECT_EQ(hx_at(5).text(25, FIRST_ROW + 1, 32), std::string(32, ' '));
    EXPECT_EQ(dir.names(), before);
    EXPECT_EQ(marks(), "01");   // selecting MANY unmarked BAD
}

// The prompt types over what is there. In the third case Delete pulls ABCDEF to BCDEF, Right and
// Backspace go to the second cell and back without closing up the text, and x replaces the B. In
// the fourth, q replaces A, the second Left stops at the first cell, and the tilde and blank
// replace B and C.
TEST_F(Screens, CommentPromptEditsAllFortyTwoCells) {
    struct Case {
        const char* old_comment;
        std::vector<uint16_t> keys;   // after F1
        std::string want;
    } cases[] = {
        {"old", {KEY_ENTER}, "old" + std::string(39, ' ')},
        {"", {}, ""},   // filled in below: 43 letters, the last one retyped on the last cell
        {"ABCDEF", {KEY_DELETE, KEY_RIGHT, KEY_BACKSPACE, 'x', KEY_ENTER}, "xCDEF" + std::string(37, ' ')},
        {"ABC", {'q', KEY_LEFT, KEY_LEFT, KEY_RIGHT, '~', ' ', KEY_ENTER}, "q~ " + std::string(39, ' ')},
    };
    // The letters run a to z and then a to q. Letter 42, a p, fills the last cell and the cursor
    // stays there, so letter 43, the q, replaces it and the text ends in noq.
    for (int i = 0; i < 43; ++i) cases[1].keys.push_back(static_cast<uint16_t>('a' + i % 26));
    cases[1].keys.push_back(KEY_ENTER);
    cases[1].want = std::string("abcdefghijklmnopqrstuvwxyzabcdefghijklmnoq");
    for (const Case& c : cases) {
        FxDir one;
        Bytes file = fx_single(4, "L", fx_data(4, 12), c.old_comment);
        one.write("L.47L", file);
        hx_key(KEY_F1);
        // Values below 0x80 are characters and are turned into key codes first; higher values are
        // passed on as the key codes they are.
        for (uint16_t k : c.keys) hx_key(k < 0x80 ? kbd_code_for_char(static_cast<char>(k)) : k);
        hx_key(KEY_ESC);
        screens_run_comment();
        Bytes after = one.read("L.47L");
        ASSERT_EQ(after.size(), file.size());
        // Bytes 11 to 52 are the comment field, filled up to 42 with blanks. The bytes from 53 on,
        // checksum included, have to stay the same.
        EXPECT_EQ(std::string(after.begin() + 11, after.begin() + 53), c.want) << c.old_comment;
        EXPECT_TRUE(std::equal(file.begin() + 53, file.end(), after.begin() + 53)) << c.old_comment;
        EXPECT_EQ(std::string(screens_list().files.entries[0].comment), c.want);
    }
    EXPECT_FALSE(hx_ran_dry());
}

TEST_F(Screens, CommentsOfBackupsAndGroupsChangeAndBadFilesShowTheErrorBox) {
    Bytes backup = fx_backup({fx_bytes(40), fx_bytes(3)});
    Bytes group = fx_group({fx_entry(4, "A", fx_data(4, 10)), fx_entry(12, "S", fx_data(12, 2))});
    Bytes bad = fx_break(fx_single(0, "X", fx_bytes(10), "kept"), FX_BAD_CHECKSUM);
    dir.write("B.47B", backup);
    dir.write("BADSUM.47N", bad);
    dir.write("G.47G", group);
    // Rows: B (backup), X (real, bad checksum), G (group).
    hx_keys({KEY_F1, 'b', KEY_ENTER, KEY_DOWN, 'M', KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_F1, 'g', KEY_ENTER});
    hx_keys({KEY_F1, KEY_ESC, KEY_ESC});   // Escape in the prompt changes nothing
    screens_run_comment();
    Bytes b_after = dir.read("B.47B");
    Bytes g_after = dir.read("G.47G");
    EXPECT_EQ(fx_comment(b_after), "backup fixture" + std::string(28, ' '));   // typing replaces
    EXPECT_EQ(fx_comment(g_after), "grouped fixture" + std::string(27, ' '));
    EXPECT_TRUE(std::equal(backup.begin() + 53, backup.end(), b_after.begin() + 53));
    EXPECT_TRUE(std::equal(group.begin() + 53, group.end(), g_after.begin() + 53));
    EXPECT_EQ(dir.read("BADSUM.47N"), bad);
    // M opens the prompt for BADSUM.47N as F1 does, and key 5 accepts the old text. The update is
    // refused, so key 6 finds the error box and closes it, and key 7 sees the list again.
    const HxScreen& box = hx_at(6);
    EXPECT_EQ(box.text(23, 15, 34), "A File error occurred updating the");
    EXPECT_EQ(box.text(24, 16, 10), "comment in");
    EXPECT_EQ(box.text(40, 16, 10), "BADSUM.47N");
    EXPECT_EQ(hx_at(7).text(28, FIRST_ROW + 1, 4), "kept");   // the row keeps the old comment
    EXPECT_FALSE(hx_ran_dry());
}

}   // namespace
