// dialogs_test.cpp: the name rules, the name prompt, the two dialogs and
// the saves and rewrites that go through them, driven headless.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/result.h"
#include "platform/dosfile.h"
#include "support/harness.h"
#include "support/varfile_fixture.h"
#include "ui/screen.h"
#include "core/filelist.h"
#include "core/naming.h"
#include "core/varfile.h"
#include "varfiles_hx.h"
#include "screens/screen_frontend.h"
#include "screens/naming_dialogs.h"
#include "screens/list_window.h"

namespace {

// Screen position of the dialog window's outer corner.
constexpr int DLG_COL = 20, DLG_ROW = 14;

TEST(CheckName, ReservedNamesAndRulesByKind) {
    struct Case {
        const char* name;
        FileKind kind;
        int16_t want;
    } cases[] = {
        {"ABS", KIND_LIST, NAME_RESERVED},      {"ABS", KIND_EQUATION, NAME_RESERVED},
        {"ZTRIG", KIND_REAL, NAME_RESERVED},    {"PRTSCRN", KIND_PROGRAM, NAME_RESERVED},
        {"ABSX", KIND_LIST, NAME_USABLE},       {"abs", KIND_LIST, NAME_USABLE},
        {"Q1", KIND_PROGRAM, NAME_RESERVED},    {"QI9", KIND_PICTURE, NAME_RESERVED},
        {"Q1", KIND_LIST, NAME_USABLE},         {"Q1", KIND_GDATABASE, NAME_RESERVED},
        {"Q'3", KIND_EQUATION, NAME_USABLE},    {"Q'3", KIND_LIST, NAME_RESERVED},
        {"Q'", KIND_LIST, NAME_USABLE},         {"A'B", KIND_EQUATION, NAME_INVALID},
        {"1ABC", KIND_LIST, NAME_NOT_ALPHA},    {"X1", KIND_LIST, NAME_USABLE},
    };
    for (const Case& c : cases) EXPECT_EQ(naming_check(c.name, c.kind), c.want) << c.name << " kind " << c.kind;

    for (const char* bad : {"", "A B", "A/B", "A\x7F", "\x80X", "A\tB"}) EXPECT_TRUE(naming_has_invalid_characters(bad)) << bad;
    for (const char* good : {"A", "X!~", "Q'1"}) EXPECT_FALSE(naming_has_invalid_characters(good)) << good;
    // The name prompt's rule, which the command line applies to the names it is given.
    for (const char* bad : {"", "1A", "'A", "A-B", "A B", "ABCDEFGHI", "A.B"})
        EXPECT_FALSE(naming_is_prompt_name(bad)) << bad;
    for (const char* good : {"A", "z", "A1'B", "Q'", "ABCDEFGH"}) EXPECT_TRUE(naming_is_prompt_name(good)) << good;
}

class Dialogs : public VarfilesHx {
protected:
    char name[13];
    int16_t save(const char* file, const Bytes& section, FileKind kind, const char* row_name) {
        std::strcpy(name, file);
        job_rows_set(screens_context(), 0, RES_RECEIVED, kind, static_cast<uint16_t>(section.size()), row_name);
        return varfile_save(screens_context(), name, section.data(), static_cast<uint16_t>(section.size()), kind, 0);
    }
    // The choice line highlighted in a snapshot of the dialog, by its text.
    static std::string highlighted(const HxScreen& s) {
        for (int r = DLG_ROW + 2; r <= DLG_ROW + 6; ++r)
            if (s.attr(DLG_COL + 10, r) == screen_attr(BLACK, LIGHTGRAY)) return s.text(DLG_COL + 4, r, 30);
        return "";
    }
};

TEST_F(Dialogs, FileExistsChoicesKeysAndRememberedChoice) {
    struct Case {
        std::initializer_list<uint16_t> keys;
        bool without_exit;
        int16_t want;
        const char* starts_on;
    } cases[] = {
        {{'o'}, false, CHOICE_OVERWRITE, " OVERWRITE the existing file. "},
        {{'R'}, false, CHOICE_RENAME, " OVERWRITE the existing file. "},
        {{KEY_ENTER}, false, CHOICE_RENAME, " RENAME the file.             "},   // remembered
        {{KEY_ESC}, false, CHOICE_SKIP, " RENAME the file.             "},
        {{'x'}, false, CHOICE_EXIT, " SKIP, discard the data.      "},
        // Without EXIT a remembered EXIT becomes OVERWRITE and "X" does nothing.
        {{'x', KEY_ENTER}, true, CHOICE_OVERWRITE, " OVERWRITE the existing file. "},
        {{KEY_UP, KEY_ENTER}, true, CHOICE_SKIP, " OVERWRITE the existing file. "},
        {{KEY_DOWN, KEY_ENTER}, false, CHOICE_EXIT, " SKIP, discard the data.      "},
        {{KEY_DOWN, KEY_ENTER}, false, CHOICE_OVERWRITE, " EXIT, quit saving files.     "},
    };
    for (const Case& c : cases) {
        size_t first = hx_keys_taken();
        hx_keys(c.keys);
        EXPECT_EQ(naming_dialogs_exists("DATA.47L", c.without_exit), c.want) << c.starts_on;
        const HxScreen& open = hx_at(first);
        EXPECT_EQ(open.text(DLG_COL + 2, DLG_ROW + 1, 31), "File  DATA.47L  already exists.");
        EXPECT_EQ(highlighted(open), c.starts_on);
        EXPECT_EQ(open.text(DLG_COL + 4, DLG_ROW + 5, 30),
                  c.without_exit ? std::string(30, ' ') : " EXIT, quit saving files.     ");
    }
    EXPECT_FALSE(hx_ran_dry());
    EXPECT_EQ(hx_page().text(DLG_ROW + 1), hx_background().text(DLG_ROW + 1));   // the dialog is gone
}

TEST_F(Dialogs, NameErrorDialogTextsAndChoices) {
    struct Case {
        int16_t reason;
        uint16_t key;
        int16_t want;
        const char* line1;
        int col2;
        const char* line2;
    } cases[] = {
        {NAME_RESERVED, 's', CHOICE_SKIP, "Filename  ABS  is a reserved", 3, "name."},
        {NAME_INVALID, KEY_ENTER, CHOICE_SKIP, "Filename  ABS  contains invalid", 2, "characters."},
        {NAME_NOT_ALPHA, 'r', CHOICE_RENAME, "Filename  ABS  doesn't begin", 3, "with an alpha character."},
        {NAME_RESERVED, KEY_UP, CHOICE_EXIT, nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        size_t first = hx_keys_taken();
        hx_key(c.key);
        if (c.key == KEY_UP) hx_key(KEY_ENTER);
        EXPECT_EQ(naming_dialogs_error(c.reason, "ABS"), c.want);
        if (!c.line1) continue;
        const HxScreen& open = hx_at(first);
        EXPECT_EQ(open.text(DLG_COL + 2, DLG_ROW + 1, static_cast<int>(std::strlen(c.line1))), c.line1);
        EXPECT_EQ(open.text(DLG_COL + c.col2, DLG_ROW + 2, static_cast<int>(std::strlen(c.line2))), c.line2);
    }
}

TEST_F(Dialogs, NamePromptFoldsFiltersAndNeedsText) {
    struct Case {
        const char* proposal;   // the name the field starts with, or none
        std::initializer_list<uint16_t> keys;
        int16_t want;
        const char* name;
    } cases[] = {
        {nullptr, {'a', 'b', '1', '\'', 'c', KEY_ENTER}, 0, "AB1'C"},
        {nullptr, {'1', '\'', 'q', KEY_ENTER}, 0, "Q"},                       // no digit or apostrophe first
        {nullptr, {KEY_ENTER, 'z', KEY_ENTER}, 0, "Z"},                       // Enter on an empty field
        {nullptr, {'a', 'b', 'c', KEY_LEFT, KEY_LEFT, ' ', 'd', KEY_ENTER}, 0, "AD"},   // a blank clears to the end
        {nullptr, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', KEY_ENTER}, 0, "ABCDEFGI"},   // the last cell is retyped
        {nullptr, {'a', KEY_ESC}, -1, ""},
        {"COPYDISP", {KEY_ENTER}, 0, "COPYDISP"},                            // Enter takes the proposal
        {"COPYDISP", {'x', KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, ' ', KEY_ENTER}, 0, "XOPY"},
        {"COPYDISP", {' ', KEY_ENTER, 'n', KEY_ENTER}, 0, "N"},              // cleared: Enter is refused
        {"TOOLONGNAME", {KEY_ENTER}, 0, "TOOLONGN"},                         // only 8 characters fit
        {"COPYDISP", {KEY_ESC}, -1, ""},
    };
    for (const Case& c : cases) {
        size_t first = hx_keys_taken();
        for (uint16_t k : c.keys) hx_key(k < 0x80 ? kbd_code_for_char(static_cast<char>(k)) : k);
        char out[9] = "";
        EXPECT_EQ(naming_dialogs_prompt(out, c.proposal), c.want) << c.name;
        EXPECT_STREQ(out, c.want == 0 ? c.name : "");
        const HxScreen& open = hx_at(first);
        EXPECT_EQ(open.text(DLG_COL + 4, DLG_ROW + 1, 32), "Please enter the filename in the");
        std::string shown = c.proposal ? std::string(c.proposal).substr(0, 8) : "";
        EXPECT_EQ(open.text(DLG_COL + 10, DLG_ROW + 5, 8), shown + std::string(8 - shown.size(), ' ')) << c.name;
        EXPECT_EQ(open.attr(DLG_COL + 17, DLG_ROW + 5), screen_attr(BLACK, LIGHTGRAY)) << c.name;
    }
    EXPECT_FALSE(hx_page().cursor.visible);
}

TEST_F(Dialogs, RenameDuringSaveKeepsEveryLengthFieldConsistent) {
    Bytes old_file = fx_single(4, "OLD", fx_data(4, 5));
    dir.write("L1.47L", old_file);
    list_status_open();
    hx_key('r');
    hx_text("abs\r");          // reserved: the name-error dialog
    hx_key('r');
    hx_text("newname\r");
    Bytes entry = fx_entry(4, "L1", fx_data(4, 33));
    ASSERT_EQ(save("L1.47L", entry, KIND_LIST, "L1"), RES_OK);
    EXPECT_STREQ(name, "NEWNAME.47L");
    EXPECT_STREQ(screens_rows().row[0].name, "NEWNAME");
    EXPECT_EQ(hx_page().text(DLG_COL + 5, 7, 8), "NEWNAME ");   // redrawn on status line 0
    EXPECT_EQ(dir.read("L1.47L"), old_file);
    Bytes renamed = dir.read("NEWNAME.47L");
    ASSERT_EQ(var_check_image(renamed.data(), renamed.size()), RES_OK);
    EXPECT_EQ(renamed, fx_file(fx_entry(4, "NEWNAME", fx_data(4, 33)), "List file dated 11/08/93, 11:42"));
}

TEST_F(Dialogs, GroupAndBackupRenamesChangeOnlyTheFileName) {
    Bytes group = fx_section(fx_group({fx_entry(0, "A", fx_bytes(10)), fx_entry(12, "S", fx_data(12, 3))}));
    Bytes backup = fx_backup_entry({fx_bytes(20), fx_bytes(3)});
    dir.write("ALL.47G", fx_file(group));
    dir.write("BACKUP.47B", fx_file(backup));
    hx_key('r');
    hx_text("other\r");
    hx_key('r');
    hx_text("saved\r");
    ASSERT_EQ(save("ALL.47g", group, KIND_GROUP, "ALL"), RES_OK);
    ASSERT_EQ(save("BACKUP.47B", backup, KIND_BACKUP, "BACKUP"), RES_OK);
    EXPECT_EQ(fx_section(dir.read("OTHER.47G")), group);
    EXPECT_EQ(fx_section(dir.read("SAVED.47B")), backup);
}

TEST_F(Dialogs, UnusableReceivedNamesGoThroughTheNameErrorDialog) {
    Bytes blank = fx_entry(4, "A B", fx_data(4, 5));
    Bytes slash = fx_entry(4, "../X", fx_data(4, 5));
    Bytes high = fx_entry(4, "\xC1", fx_data(4, 5));
    hx_key('s');
    EXPECT_EQ(save("A B.47L", blank, KIND_LIST, "A B"), RES_SKIPPED);
    hx_key('x');
    EXPECT_EQ(save("../X.47L", slash, KIND_LIST, "../X"), RES_NOT_ACCEPTED);
    const char* text = "Filename  ../X  contains invalid";
    EXPECT_EQ(hx_at(1).text(DLG_COL + 2, DLG_ROW + 1, static_cast<int>(std::strlen(text))), text);
    hx_key('r');
    hx_text("theta\r");
    EXPECT_EQ(save("\xC1.47L", high, KIND_LIST, "\xC1"), RES_OK);
    EXPECT_EQ(fx_section(dir.read("THETA.47L")), fx_entry(4, "THETA", fx_data(4, 5)));
    // Names no one could type at the name prompt: the dialog names the rule they break.
    struct Given {
        const char* name;
        const char* says;
    } given[] = {
        {"-rf", "Filename  -rf  doesn't begin"}, {".", "Filename  .  doesn't begin"}, {"..", "Filename  ..  doesn't begin"},
        {"*", "Filename  *  doesn't begin"},     {"A*B", "Filename  A*B  contains invalid"},
        {"SIN", "Filename  SIN  is a reserved"},
    };
    for (const Given& g : given) {
        size_t key = hx_keys_taken();
        hx_key('s');
        EXPECT_EQ(save((std::string(g.name) + ".47L").c_str(), fx_entry(4, g.name, fx_data(4, 5)), KIND_LIST, g.name), RES_SKIPPED);
        EXPECT_EQ(hx_at(key).text(DLG_COL + 2, DLG_ROW + 1, static_cast<int>(std::strlen(g.says))), g.says) << g.name;
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"THETA.47L"});
}

TEST_F(Dialogs, OverwriteReplacesOnlyWhenTheNewFileIsComplete) {
    Bytes old_file = fx_single(4, "L1", fx_data(4, 300));
    Bytes entry = fx_entry(4, "L1", fx_data(4, 200, 7));
    struct Case {
        int err;
        long after;
        std::initializer_list<uint16_t> keys;   // the dialogs' answers
        int16_t want;
    } cases[] = {
        {ENOSPC, 100, {'o'}, RES_DISK_FULL},
        {EIO, 150, {'o', KEY_ENTER}, RES_DISK_ERROR},   // then Cancel in the disk-error dialog
        {EIO, 0, {'o', KEY_ENTER}, RES_DISK_ERROR},
    };
    for (const Case& c : cases) {
        dir.write("L1.47L", old_file);
        hx_keys(c.keys);
        dosfile_fail_next(DOSFILE_OP_WRITE, c.err, c.after);
        EXPECT_EQ(save("L1.47L", entry, KIND_LIST, "L1"), c.want) << c.after;
        EXPECT_EQ(dir.read("L1.47L"), old_file) << c.after;
        EXPECT_EQ(dir.names(), std::vector<std::string>{"L1.47L"}) << c.after;
    }
    // The file replaced keeps its mode and (where the process may) its owner and group.
    const std::string old_path = dir.path() + "/L1.47L";
    ASSERT_EQ(chmod(old_path.c_str(), 0640), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(old_path.c_str(), 4242, 4343), 0);
    }
    hx_key('o');
    ASSERT_EQ(save("l1.47l", entry, KIND_LIST, "L1"), RES_OK);   // folded: the same file
    EXPECT_EQ(dir.read("L1.47L"), fx_file(entry, "List file dated 11/08/93, 11:42"));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"L1.47L"});
    struct stat st;
    ASSERT_EQ(stat(old_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4242u);
        EXPECT_EQ(st.st_gid, 4343u);
    }
}

TEST_F(Dialogs, CriticalErrorsOfferRetryOnOpenAndCancelOnRead) {
    DataBuffer buffer{};
    Bytes entry = fx_entry(4, "L1", fx_data(4, 20));
    dosfile_fail_next(DOSFILE_OP_CREATE, EROFS, 0);
    hx_key(KEY_ENTER);   // Retry
    EXPECT_EQ(save("L1.47L", entry, KIND_LIST, "L1"), RES_OK);
    EXPECT_NE(hx_at(0).find("Write Protected Disk."), -1);
    EXPECT_NE(hx_at(0).find("Retry the operation."), -1);

    dosfile_fail_next(DOSFILE_OP_READ, EIO, 10);
    hx_key(KEY_ENTER);   // Cancel, the only answer
    EXPECT_EQ(varfile_read(screens_context(), "L1.47L", buffer), RES_DISK_ERROR);
    EXPECT_NE(hx_at(1).find("Disk Read Error."), -1);
    EXPECT_EQ(hx_at(1).find("Retry the operation."), -1);

    // A failing directory search: Cancel gives -1, the list stays empty.
    dosfile_fail_next(DOSFILE_OP_FIND, EIO, 0);
    hx_key(KEY_ESC);
    auto list = std::make_unique<FileList>();
    EXPECT_EQ(filelist_scan(screens_context(), SCAN_MATCHING, list.get()), -1);
    EXPECT_EQ(list->count, 0);
    EXPECT_NE(hx_at(2).find("Retry the operation."), -1);
    EXPECT_FALSE(hx_ran_dry());
}

TEST_F(Dialogs, RewriteCommentWritesTheHeaderOnlyAndFailsWithoutTrace) {
    DataBuffer buffer{};
    Bytes file = fx_group({fx_entry(0, "A", fx_bytes(10)), fx_entry(12, "S", fx_data(12, 3))}, "old");
    dir.write("G.47G", file);
    std::string comment = std::string("new comment") + std::string(31, ' ');
    ASSERT_EQ(varfile_rewrite_comment(screens_context(), "G.47G", comment.c_str(), buffer), RES_OK);
    Bytes after = dir.read("G.47G");
    ASSERT_EQ(after.size(), file.size());
    EXPECT_EQ(std::string(after.begin() + 11, after.begin() + 53), comment);   // 42 bytes, no NUL
    EXPECT_TRUE(std::equal(file.begin() + 53, file.end(), after.begin() + 53));

    for (long cut : {0L, 20L, 52L}) {
        dosfile_fail_next(DOSFILE_OP_WRITE, EIO, cut);
        hx_key(KEY_ENTER);
        EXPECT_EQ(varfile_rewrite_comment(screens_context(), "G.47G", std::string(42, 'z').c_str(), buffer), RES_DISK_ERROR) << cut;
        EXPECT_EQ(dir.read("G.47G"), after) << cut;
    }
    // A seek that fails without a critical error is still reported: the
    // screen shows nothing more for a disk error.
    size_t seek_key = hx_keys_taken();
    dosfile_fail_next(DOSFILE_OP_SEEK, EINVAL, 0);
    hx_key(KEY_ENTER);
    EXPECT_EQ(varfile_rewrite_comment(screens_context(), "G.47G", std::string(42, 'z').c_str(), buffer), RES_DISK_ERROR);
    EXPECT_EQ(hx_keys_taken(), seek_key + 1);
    EXPECT_NE(hx_at(seek_key).find("A Disk Error Occurred on Drive"), -1);
    EXPECT_EQ(dir.read("G.47G"), after);
    Bytes bad = fx_break(file, FX_BAD_CHECKSUM);
    dir.write("BAD.47G", bad);
    EXPECT_EQ(varfile_rewrite_comment(screens_context(), "BAD.47G", comment.c_str(), buffer), RES_INVALID_FILE);
    EXPECT_EQ(dir.read("BAD.47G"), bad);
    EXPECT_EQ(varfile_rewrite_comment(screens_context(), "NONE.47G", comment.c_str(), buffer), RES_CANNOT_OPEN);
    // Sound files of 42999 bytes are rewritten, of 43000 refused untouched.
    for (size_t total : {DATA_BUFFER_SIZE - 1, DATA_BUFFER_SIZE}) {
        Bytes sized = fx_single(12, "S", fx_data(12, total - 57 - 9));   // H 5: the entry takes D + 9
        dir.write("SIZED.47S", sized);
        EXPECT_EQ(varfile_rewrite_comment(screens_context(), "SIZED.47S", comment.c_str(), buffer), total < DATA_BUFFER_SIZE ? RES_OK : RES_INVALID_FILE);
        EXPECT_EQ(fx_comment(dir.read("SIZED.47S")), total < DATA_BUFFER_SIZE ? comment : "Fixture file") << total;
    }
}

}   // namespace
