// scan_test.cpp: every selection code against one directory of fixtures,
// the sort order, names on disk and the file-name builder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/result.h"
#include "support/varfile_fixture.h"
#include "core/filelist.h"
#include "core/varfile.h"
#include "screens/screen_frontend.h"

namespace {

// The list the scans fill.
FileList& scanned() {
    // The list is made at the first call and lives until the program ends, so it still holds the
    // last scan's entries, even those of another test. A test has to scan before it reads.
    static FileList list;
    return list;
}

// The listed names after a scan, in list order, separated by blanks.
std::string listed() {
    std::string s;
    for (int i = 0; i < scanned().count; ++i) {
        if (i) s += ' ';
        s += scanned().entries[i].name;
    }
    return s;
}

// Compares the name on disk exactly, case included. The pointer goes into the shared list, so it
// is good until the next scan fills that list. Null means the file was not listed, and the tests
// assert on that before they look inside.
const FileEntry* find_real(const char* real) {
    for (int i = 0; i < scanned().count; ++i)
        if (std::strcmp(scanned().entries[i].real, real) == 0) return &scanned().entries[i];
    return nullptr;
}

// One directory holds a file of each kind, then files at the edges of what a scan accepts. The
// expected strings depend on these names, so a new fixture that gets listed has to be added to
// each selection that takes it.
class Scan : public ::testing::Test {
protected:
    FxDir dir;
    void SetUp() override {
        // File names and entry names run in different orders: P1, P2 and P3 hold PROG1, abc and
        // ABC. The expected order ABC PROG1 abc therefore shows a sort by entry name, with
        // capitals before small letters.
        dir.write("P1.47P", fx_single(18, "PROG1", fx_data(18, 20)));
        dir.write("P2.47P", fx_single(18, "abc", fx_data(18, 20)));
        dir.write("P3.47P", fx_single(18, "ABC", fx_data(18, 20)));
        dir.write("M.47M", fx_single(6, "MAT", fx_data(6, 20)));
        dir.write("D.47D", fx_single(15, "GDB", fx_bytes(20)));
        dir.write("L.47L", fx_single(5, "CLIST", fx_data(5, 20)));   // a complex list
        dir.write("V.47V", fx_single(2, "VEC", fx_data(2, 20)));
        dir.write("N.47N", fx_single(0, "X", fx_bytes(10)));
        dir.write("C.47C", fx_single(1, "Z", fx_bytes(20)));
        dir.write("E.47E", fx_single(10, "EQ", fx_data(10, 20)));
        dir.write("K.47K", fx_single(9, "KON", fx_bytes(20)));
        dir.write("I.47I", fx_single(17, "PIC", fx_data(17, 20)));
        // The range kinds are consecutive values. Each file is named after its row in the kind
        // table, and the expected order Func, Polar, Param, DifEq, ZRCL follows the kind value; by
        // name DifEq would come first.
        for (int16_t k = KIND_RANGE_FUNC; k <= KIND_RANGE_ZRCL; ++k)
            dir.write(std::string(g_file_kinds[k].range_name) + ".47R", fx_sample(k, ""));
        dir.write("S.47S", fx_single(12, "STR", fx_data(12, 5)));
        // A group has no single entry to name it, so the list shows the file's base: G and X, not
        // R1, S1 or L1.
        dir.write("G.47G", fx_group({fx_entry(0, "R1", fx_bytes(10)), fx_entry(12, "S1", fx_data(12, 2))}));
        dir.write("x.47g", fx_group({fx_entry(4, "L1", fx_data(4, 10))}));
        dir.write("B.47B", fx_backup({fx_bytes(30), fx_bytes(3), fx_bytes(1)}));
        // Left out everywhere or listed in spite of a fault:
        dir.write("MISMATCH.47L", fx_single(0, "REALINL", fx_bytes(10)));   // a real in a list file
        dir.write("BADSUM.47N", fx_break(fx_single(0, "BS", fx_bytes(10)), FX_BAD_CHECKSUM));
        // Unlike the wrong checksum above, a wrong signature, length or name length keeps a file
        // off the list: BS is expected under code 6, while SIG, LEN and NINE appear in no expected
        // string.
        dir.write("BADSIG.47N", fx_break(fx_single(0, "SIG", fx_bytes(10)), FX_BAD_SIGNATURE));
        dir.write("BADLEN.47N", fx_break(fx_single(0, "LEN", fx_bytes(10)), FX_WRONG_LENGTH));
        dir.write("NAME9.47N", fx_break(fx_single(0, "NINE", fx_bytes(10)), FX_BAD_NAME_LENGTH));
        dir.write("TRAIL.47G", fx_break(fx_group({fx_entry(0, "T", fx_bytes(10))}), FX_TRAILING_BYTE));
        dir.write("BACKUP.47G", fx_backup({fx_bytes(5)}));                  // a group holds no backup
        dir.write("SHORT.47N", fx_break(fx_single(0, "SH", fx_bytes(10)), FX_SHORT_FILE));
        dir.write("lower.47n", fx_single(0, "low", fx_bytes(10)));
        dir.write("LONGFILENAME.47n", fx_single(0, "LONG", fx_bytes(10)));
        dir.write("README.TXT", fx_single(0, "TXT", fx_bytes(10)));
        mkdir((dir.path() + "/SUB.47N").c_str(), 0700);
    }
};

// Codes 0 to 17 pick one kind each and the SCAN_ constants pick sets. SCAN_GROUPABLE is the full
// list without the backup B and the groups G and X; SCAN_EXPORTABLE also drops the programs, GDB,
// EQ and PIC.
TEST_F(Scan, EachSelectionCodeListsItsKindsSortedByKindThenName) {
    struct Case {
        int16_t code;
        const char* want;
    } cases[] = {
        {0, "B"},
        {1, "ABC PROG1 abc"},
        {2, "MAT"},
        {3, "GDB"},
        {4, "CLIST"},
        {5, "VEC"},
        {6, "BS LONG X low"},
        {7, "Z"},
        {8, "EQ"},
        {9, "KON"},
        {10, "PIC"},
        {11, "Func"},
        {12, "Polar"},
        {13, "Param"},
        {14, "DifEq"},
        {15, "ZRCL"},
        {16, "STR"},
        {17, "G X"},
        {SCAN_MATCHING, "B ABC PROG1 abc MAT GDB CLIST VEC BS LONG X low Z EQ KON PIC Func Polar Param DifEq ZRCL STR G X"},
        {SCAN_GROUPABLE, "ABC PROG1 abc MAT GDB CLIST VEC BS LONG X low Z EQ KON PIC Func Polar Param DifEq ZRCL STR"},
        {SCAN_RANGES, "Func Polar Param DifEq ZRCL"},
        {SCAN_EXPORTABLE, "MAT CLIST VEC BS LONG X low Z KON Func Polar Param DifEq ZRCL STR"},
    };
    for (const Case& c : cases) {
        int16_t n = filelist_scan(screens_context(), c.code, &scanned());
        EXPECT_EQ(listed(), c.want) << "code " << c.code;
        EXPECT_EQ(n, scanned().count) << "code " << c.code;
    }
}

TEST_F(Scan, EntriesCarryKindCommentDosBaseAndRealName) {
    DataBuffer buffer{};
    ASSERT_GT(filelist_scan(screens_context(), SCAN_MATCHING, &scanned()), 0);
    const FileEntry* group = find_real("x.47g");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->kind, KIND_GROUP);   // by its extension, though it holds a list
    EXPECT_STREQ(group->base, "X");
    EXPECT_STREQ(group->name, "X");
    EXPECT_STREQ(group->comment, "Grouped fixture");
    EXPECT_EQ(group->mark, 0);

    const FileEntry* low = find_real("lower.47n");
    ASSERT_NE(low, nullptr);
    EXPECT_STREQ(low->base, "LOWER");
    EXPECT_STREQ(low->name, "low");
    const FileEntry* long_name = find_real("LONGFILENAME.47n");
    ASSERT_NE(long_name, nullptr);
    EXPECT_STREQ(long_name->base, "LONGFILE");

    // Each listed file opens by the name filelist_file_name gives.
    for (int16_t i = 0; i < scanned().count; ++i) {
        char name[FILE_NAME_SIZE];
        EXPECT_EQ(filelist_file_name(scanned().entries[i], name, sizeof name), 0);
        EXPECT_STREQ(name, scanned().entries[i].real);
        int16_t r = varfile_read(screens_context(), name, buffer);
        bool bad_checksum = std::strcmp(scanned().entries[i].name, "BS") == 0;   // listed all the same
        // Being listed does not mean that a file can be read: the scan takes BADSUM.47N, but the
        // read refuses it for its checksum.
        EXPECT_EQ(r, bad_checksum ? RES_INVALID_FILE : RES_OK) << name;
    }
}

// A caller without a table takes the entries one by one: the same files
// as the sorted list, and a caller whose room runs out ends the scan.
TEST_F(Scan, EntriesComeOneByOneToACallerWithoutATable) {
    struct Taker {
        std::vector<std::string> names;
        size_t room;
    };
    // The first function is asked whether there is room, the second takes an entry, and both reach
    // their Taker through ctx. That pointer starts null and has to be set before a scan.
    FileScanSink sink{[](void* ctx) {
                          auto* t = static_cast<Taker*>(ctx);
                          return t->names.size() < t->room;
                      },
                      [](void* ctx, const FileEntry& e) { static_cast<Taker*>(ctx)->names.push_back(e.real); }, nullptr};
    Taker all{{}, SIZE_MAX};
    sink.ctx = &all;
    int16_t n = filelist_scan_into(screens_context(), SCAN_MATCHING, sink);
    ASSERT_EQ(filelist_scan(screens_context(), SCAN_MATCHING, &scanned()), n);
    std::vector<std::string> sorted;
    for (int i = 0; i < scanned().count; ++i) sorted.push_back(scanned().entries[i].real);
    // Both sides are sorted, so the test compares which files arrive and leaves the sink's own
    // order open.
    std::sort(sorted.begin(), sorted.end());
    std::sort(all.names.begin(), all.names.end());
    EXPECT_EQ(all.names, sorted);
    Taker two{{}, 2};
    sink.ctx = &two;
    // With room for two, no third entry is delivered, and the result counts the entries taken, not
    // the files that match.
    EXPECT_EQ(filelist_scan_into(screens_context(), SCAN_MATCHING, sink), 2);
    EXPECT_EQ(two.names.size(), 2u);
}

TEST(FileNames, SplitAndBuildDosNames) {
    struct Split {
        const char* found;
        const char* base;
        const char* ext;
    } splits[] = {
        {"PROG.47P", "PROG", "47P"},
        {"longfilename.47p", "LONGFILE", "47P"},
        {"NOEXT", "NOEXT", ""},
        {".47P", ".", "47P"},
        {"A.B.47G", "A", "47G"},
    };
    for (const Split& s : splits) {
        // Room for eight letters and three, each with its ending zero. The base stops at the first
        // dot and the extension starts after the last, so A.B.47G gives A and 47G. A leading dot
        // gives a base of one dot, not an empty one.
        char base[9], ext[4];
        filelist_split_dos_name(s.found, base, ext);
        EXPECT_STREQ(base, s.base) << s.found;
        EXPECT_STREQ(ext, s.ext) << s.found;
    }

    struct Row {
        int16_t kind;
        const char* name;
        int16_t result;
        const char* want;
    } rows[] = {
        {KIND_LIST, "L1", 0, "L1.47L"},   {KIND_RANGE_DIFEQ, "DifEq", 0, "DifEq.47R"},
        {KIND_GROUP, "ALL", 0, "ALL.47G"}, {KIND_BACKUP, "BACKUP", 0, "BACKUP.47B"},
        {KIND_LCD, "PRTSCRN", KIND_LCD, "PRTSCRN"}, {KIND_BLANK, "        ", KIND_BLANK, "        "},
    };
    for (const Row& r : rows) {
        StatusRow row{};
        row.kind = r.kind;
        std::strcpy(row.name, r.name);
        char out[13];
        // A result of 0 means that a file name was built from name and extension. KIND_LCD and
        // KIND_BLANK come back as the result themselves, and the name is copied as it stands.
        EXPECT_EQ(job_rows_file_name(row, out, sizeof out), r.result) << r.name;
        EXPECT_STREQ(out, r.want);
    }
}

}   // namespace
