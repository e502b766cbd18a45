// format_test.cpp: the variable file checks, the readers, the entry walk
// and the default comment, on files built byte by byte.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/result.h"
#include "platform/dosfile.h"
#include "support/scripted_peer.h"
#include "support/varfile_fixture.h"
#include "core/varfile.h"
#include "screens/screen_frontend.h"

namespace {

// A single-variable file of exactly `total` bytes (one real-list entry named "L").
Bytes file_of_length(size_t total) {
    // The 57 is the 55 bytes ahead of the data section plus the 2 checksum bytes. The 9 is the H
    // word, the 5 bytes it counts and the second copy of D. A total of 42999 leaves 42933 data
    // bytes, and a total below 66 would wrap size_t.
    size_t data = total - 57 - 9;   // H = 5, so the entry takes data + 9 bytes
    return fx_single(12, "S", fx_data(12, data));   // a string: its length word fits any size
}

// var_check_image on an exact-size heap copy, so that any read past the end is caught.
int16_t check_exact(const Bytes& b) {
    // A vector may own more memory than size() reports, which would hide a read just past the end.
    // An empty file still gets one byte, so the checker receives a real pointer with a length of
    // 0.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[b.size() ? b.size() : 1]);
    if (!b.empty()) std::memcpy(copy.get(), b.data(), b.size());
    return var_check_image(copy.get(), b.size());
}

// The images damaged by hand get their checksum recomputed, so their refusal has to come from the
// check of the entry itself and not from the sum.
TEST(VarImage, AcceptsSoundFilesAndRejectsEachFault) {
    Bytes single = fx_single(0, "X", fx_bytes(10));
    Bytes group = fx_group({fx_entry(0, "A", fx_bytes(10)), fx_entry(12, "S", fx_data(12, 3)), fx_entry(23, "Func", fx_bytes(40))});
    Bytes backup = fx_backup({fx_bytes(30), fx_bytes(4), fx_bytes(0)});
    Bytes mismatched_d = fx_single(4, "L", fx_data(4, 8));
    // Byte 63 is the high byte of the little-endian second D, so that copy becomes 264 while the
    // first still says 8.
    mismatched_d[55 + 2 + 5 + 1] ^= 1;   // the second copy of D (entry offset 2 + H) changed
    fx_fix_checksum(&mismatched_d);
    Bytes backup_block_past_end = backup;
    // Offset 66 follows the 11-byte backup header. The length 30 becomes 255, but the 51-byte
    // section has just 38 bytes left after this length word.
    backup_block_past_end[55 + 2 + 9] = 0xFF;   // first block's length runs past the section
    fx_fix_checksum(&backup_block_past_end);
    Bytes screen_image = fx_single(20, "PRTSCRN", fx_bytes(16));
    Bytes backup_in_group = fx_group({fx_entry(0, "A", fx_bytes(3)), fx_backup_entry({fx_bytes(3)})});
    Bytes long_comment = fx_single(0, "X", fx_bytes(10), std::string(42, 'c'));

    struct Case {
        const char* what;
        Bytes file;
        int16_t want;
    } cases[] = {
        {"single", single, RES_OK},
        {"group of three", group, RES_OK},
        {"backup", backup, RES_OK},
        {"comment of 42 characters", long_comment, RES_OK},
        {"bad signature", fx_break(single, FX_BAD_SIGNATURE), RES_INVALID_FILE},
        {"bad checksum", fx_break(single, FX_BAD_CHECKSUM), RES_INVALID_FILE},
        {"wrong length", fx_break(single, FX_WRONG_LENGTH), RES_INVALID_FILE},
        {"short file", fx_break(single, FX_SHORT_FILE), RES_INVALID_FILE},
        {"unknown type", fx_break(single, FX_UNKNOWN_TYPE), RES_INVALID_FILE},
        {"name length 9", fx_break(single, FX_BAD_NAME_LENGTH), RES_INVALID_FILE},
        {"name length 0", fx_break(single, FX_ZERO_NAME_LENGTH), RES_INVALID_FILE},
        {"byte after the last entry", fx_break(group, FX_TRAILING_BYTE), RES_INVALID_FILE},
        {"copies of D differ", mismatched_d, RES_INVALID_FILE},
        {"backup block past the end", backup_block_past_end, RES_INVALID_FILE},
        {"screen image", screen_image, RES_INVALID_FILE},
        {"backup inside a group", backup_in_group, RES_INVALID_FILE},
        {"empty", Bytes{}, RES_INVALID_FILE},
    };
    for (const Case& c : cases) EXPECT_EQ(check_exact(c.file), c.want) << c.what;
}

// The count, dimensions or length stored in the data must account for its size exactly. Types 4
// and 5 begin with a little-endian count word, types 2 and 3 keep the count in the second byte,
// and types 6 and 7 hold two dimension bytes, the second printed first. So 3, 2 reads as 2 x 3 and
// needs 2 * 3 * 10 + 2 = 62 bytes; types 3, 5 and 7 take 20 bytes an element. A length of 65535
// needs 65537 bytes, so that sum must not wrap at 16 bits.
TEST(VarImage, InnerSizesMustAgreeWithTheDataLength) {
    const Bytes two_reals = Bytes{2, 0} + fx_bytes(20);
    struct Case {
        uint8_t type;
        Bytes data;
        const char* reason;   // nullptr: valid
    } cases[] = {
        {4, two_reals, nullptr},
        {5, Bytes{2, 0} + fx_bytes(40), nullptr},
        {2, Bytes{0, 2} + fx_bytes(20), nullptr},
        {6, Bytes{3, 2} + fx_bytes(60), nullptr},
        {12, Bytes{3, 0, 'a', 'b', 'c'}, nullptr},
        {18, Bytes{2, 0, 0x41, 0x42}, nullptr},
        {10, Bytes{0, 0}, nullptr},
        {17, Bytes{0xF0, 0x03} + fx_bytes(1008), nullptr},
        {4, Bytes{9, 0} + fx_bytes(20), "V: a count of 9 elements needs 92 data bytes, it has 22"},
        {4, two_reals + Bytes{0}, "V: a count of 2 elements needs 22 data bytes, it has 23"},
        {5, two_reals, "V: a count of 2 elements needs 42 data bytes, it has 22"},
        {4, Bytes{2}, "V: its 1 data bytes hold no count"},
        {3, Bytes{0, 3} + fx_bytes(40), "V: a count of 3 elements needs 62 data bytes, it has 42"},
        {6, Bytes{3, 2} + fx_bytes(50), "V: a 2 x 3 matrix needs 62 data bytes, it has 52"},
        {7, Bytes{1, 1} + fx_bytes(10), "V: a 1 x 1 matrix needs 22 data bytes, it has 12"},
        {12, Bytes{10, 0, 'a', 'b'}, "V: a length of 10 needs 12 data bytes, it has 4"},
        {18, Bytes{1, 0, 0x41, 0x42}, "V: a length of 1 needs 3 data bytes, it has 4"},
        {10, Bytes{0xFF, 0xFF}, "V: a length of 65535 needs 65537 data bytes, it has 2"},
        {17, Bytes{0xE8, 0x03} + fx_bytes(1008), "V: a picture is 1010 data bytes with the length 1008, not 1010 with the length 1000"},
        {17, Bytes{0xF0, 0x03} + fx_bytes(100), "V: a picture is 1010 data bytes with the length 1008, not 102 with the length 1008"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", " + std::to_string(c.data.size()) + " data bytes");
        // Each case runs as a lone variable and as the second entry of a group. The expected text
        // is the same both times, so the reason must name V and not the sound entry before it.
        for (const Bytes& file : {fx_single(c.type, "V", c.data), fx_group({fx_entry(0, "A", fx_bytes(10)), fx_entry(c.type, "V", c.data)})}) {
            std::unique_ptr<uint8_t[]> copy(new uint8_t[file.size()]);
            std::memcpy(copy.get(), file.data(), file.size());
            // Declared inside the loop so that a reason from the previous image cannot carry over.
            VarCheck why;
            EXPECT_EQ(var_check_image(copy.get(), file.size(), &why), c.reason ? RES_INVALID_FILE : RES_OK);
            char text[160];
            EXPECT_STREQ(var_check_text(why, text, sizeof text), c.reason ? c.reason : "valid");
        }
    }
}

// Each proper prefix is tried as cut, where the stored length no longer fits, and from 57 bytes on
// also with a matching length and checksum, which leaves the entry walk to decide.
TEST(VarImage, EveryTruncationIsRejectedWithoutReadingPastTheEnd) {
    struct Case {
        Bytes file;
        // In the group, 19 is the first entry alone: 2 + 5 + 2 + 10. In the backup, 11 is the
        // header without a block and 33 adds the first block, 11 + 2 + 20. A length of 0 is not
        // listed, so an empty section has to be refused.
        std::vector<size_t> whole;   // section lengths at which only whole entries or blocks remain
    } cases[] = {
        {fx_group({fx_entry(0, "A", fx_bytes(10)), fx_entry(12, "S", fx_data(12, 3))}), {19}},
        {fx_backup({fx_bytes(20), fx_bytes(4)}), {11, 33}},
    };
    for (const Case& c : cases) {
        for (size_t n = 0; n < c.file.size(); ++n) {
            Bytes cut(c.file.begin(), c.file.begin() + static_cast<long>(n));
            EXPECT_EQ(check_exact(cut), RES_INVALID_FILE) << "cut to " << n;
            // Below 57 bytes there is no room for the header and the checksum, and n - 57 would
            // wrap.
            if (n < 57) continue;
            // Give the cut file a matching length word and checksum: it is
            // still refused unless its entries walk exactly to the end.
            Bytes patched = cut;
            // The length word is little-endian. A group cut at n = 76 stores 19 here, which is the
            // first entry alone, and is expected to pass.
            patched[53] = static_cast<uint8_t>((n - 57) & 0xFF);
            patched[54] = static_cast<uint8_t>((n - 57) >> 8);
            fx_fix_checksum(&patched);
            bool whole = std::find(c.whole.begin(), c.whole.end(), n - 57) != c.whole.end();
            EXPECT_EQ(check_exact(patched), whole ? RES_OK : RES_INVALID_FILE) << "patched cut to " << n;
        }
    }
}

class VarFileRead : public ::testing::Test {
protected:
    FxDir dir;
    // Runs even when a failed ASSERT ends the test body early, so nothing set up for one test
    // reaches the next.
    void TearDown() override { dosfile_fail_clear(); }
};

// varfile_read stores the file from its first byte, header included, and takes at most
// DATA_BUFFER_SIZE - 1 bytes. One byte more gives RES_INVALID_FILE, not RES_TOO_LARGE.
TEST_F(VarFileRead, ReadsWholeFilesUpToTheBufferSize) {
    DataBuffer buffer{};
    Bytes small = fx_single(18, "PROG", fx_data(18, 100));
    Bytes longest = file_of_length(DATA_BUFFER_SIZE - 1);
    Bytes too_long = file_of_length(DATA_BUFFER_SIZE);
    // Pins the limit as a number: this fails if the buffer size is no longer 43000 or if
    // file_of_length miscounts its overhead.
    ASSERT_EQ(longest.size(), 42999u);
    dir.write("PROG.47P", small);
    dir.write("LONGEST.47L", longest);
    dir.write("TOOLONG.47L", too_long);
    dir.write("BAD.47P", fx_break(small, FX_BAD_CHECKSUM));

    EXPECT_EQ(varfile_read(screens_context(), "PROG.47P", buffer), RES_OK);
    EXPECT_EQ(0, std::memcmp(buffer, small.data(), small.size()));
    EXPECT_EQ(varfile_read(screens_context(), "LONGEST.47L", buffer), RES_OK);
    EXPECT_EQ(0, std::memcmp(buffer, longest.data(), longest.size()));
    EXPECT_EQ(varfile_read(screens_context(), "TOOLONG.47L", buffer), RES_INVALID_FILE);
    EXPECT_EQ(varfile_read(screens_context(), "BAD.47P", buffer), RES_INVALID_FILE);
    EXPECT_EQ(varfile_read(screens_context(), "MISSING.47P", buffer), RES_CANNOT_OPEN);
}

TEST_F(VarFileRead, FoldsCaseAndRefusesDevices) {
    DataBuffer buffer{};
    Bytes small = fx_single(0, "x", fx_bytes(10));
    dir.write("lower.47n", small);
    EXPECT_EQ(varfile_read(screens_context(), "LOWER.47N", buffer), RES_OK);
    EXPECT_EQ(0, std::memcmp(buffer, small.data(), small.size()));
    ASSERT_EQ(0, mkdir((dir.path() + "/DIR.47N").c_str(), 0700));
    // An ordinary blocking open of a FIFO for reading waits for a writer, and there is none here,
    // so it would hang the whole run.
    ASSERT_EQ(0, mkfifo((dir.path() + "/FIFO.47N").c_str(), 0600));
    EXPECT_EQ(varfile_read(screens_context(), "DIR.47N", buffer), RES_CANNOT_OPEN);
    EXPECT_EQ(varfile_read(screens_context(), "FIFO.47N", buffer), RES_CANNOT_OPEN);   // never blocks on the FIFO
    EXPECT_EQ(varfile_read(screens_context(), "NUL.47N", buffer), RES_CANNOT_OPEN);
}

// Unlike varfile_read, the append keeps just the data section and reports its length, which the
// caller adds to the offset for the next file. A gives 9 + 20 = 29 bytes and B gives 9 + 7 = 16,
// so B starts at 29 and 45 bytes are compared.
TEST_F(VarFileRead, AppendsDataSectionsBackToBackUpTo32000Bytes) {
    DataBuffer buffer{};
    Bytes a = fx_single(4, "A", fx_data(4, 20));
    Bytes b = fx_single(12, "B", fx_data(12, 7, 9));
    dir.write("A.47L", a);
    dir.write("B.47S", b);
    uint16_t la = 0, lb = 0;
    ASSERT_EQ(varfile_append_section(screens_context(), "A.47L", buffer, 0, &la), RES_OK);
    ASSERT_EQ(varfile_append_section(screens_context(), "B.47S", buffer, la, &lb), RES_OK);
    Bytes want = fx_section(a);
    Bytes sb = fx_section(b);
    want.insert(want.end(), sb.begin(), sb.end());
    ASSERT_EQ(la + lb, static_cast<int>(want.size()));
    EXPECT_EQ(0, std::memcmp(buffer, want.data(), want.size()));

    // offset + file length: exactly 32000 is taken, 32001 refused.
    Bytes fits = file_of_length(32000 - la);
    // The limit counts the whole file, with the 57 bytes around its section, on top of the offset.
    // With la at 29 the two files are 31971 and 31972 bytes long.
    Bytes over = file_of_length(32001 - la);
    dir.write("FITS.47L", fits);
    dir.write("OVER.47L", over);
    uint16_t l = 0;
    EXPECT_EQ(varfile_append_section(screens_context(), "OVER.47L", buffer, la, &l), RES_TOO_LARGE);
    EXPECT_EQ(varfile_append_section(screens_context(), "FITS.47L", buffer, la, &l), RES_OK);
    EXPECT_EQ(la + l + 57, 32000);

    dir.write("BACK.47B", fx_backup({fx_bytes(10)}));
    dir.write("BAD.47L", fx_break(a, FX_BAD_CHECKSUM));
    // A backup passes the image check but is not accepted as a section to append.
    EXPECT_EQ(varfile_append_section(screens_context(), "BACK.47B", buffer, 0, &l), RES_INVALID_FILE);
    EXPECT_EQ(varfile_append_section(screens_context(), "BAD.47L", buffer, 0, &l), RES_INVALID_FILE);
    EXPECT_EQ(varfile_append_section(screens_context(), "NONE.47L", buffer, 0, &l), RES_CANNOT_OPEN);
}

// A row's size is H + 4 + D, the 4 being the H word and the second copy of D. The type 24 entry is
// listed as Polar whatever name it stores, yet its size still uses the H of 8 that comes from the
// four letters of junk: 8 + 4 + 30 = 42.
TEST(IndexSection, FillsOneRowPerEntryWithFixedRangeNames) {
    Bytes section = fx_section(fx_group({fx_entry(4, "LST", fx_data(4, 12)), fx_entry(24, "junk", fx_bytes(30)),
                                         fx_entry(18, "PROGRAM8", fx_data(18, 5))}));
    JobRows rows{};
    CoreContext cx{nullptr, nullptr, &rows};
    rows.row[1].status = RES_RECEIVED;   // the status is left as it is
    ASSERT_EQ(varfile_index_section(cx, section.data(), static_cast<uint16_t>(section.size())), 3);
    struct Want {
        const char* name;
        int16_t kind;
        uint16_t size;
    } want[] = {{"LST", KIND_LIST, 7 + 4 + 12}, {"Polar", KIND_RANGE_POLAR, 8 + 4 + 30}, {"PROGRAM8", KIND_PROGRAM, 12 + 4 + 5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(rows.row[i].name, want[i].name) << i;
        EXPECT_EQ(rows.row[i].kind, want[i].kind) << i;
        EXPECT_EQ(rows.row[i].size, want[i].size) << i;
    }
    EXPECT_EQ(rows.row[1].status, RES_RECEIVED);
    // One byte short of the last entry: the walk does not end at the end.
    EXPECT_EQ(varfile_index_section(cx, section.data(), static_cast<uint16_t>(section.size() - 1)), RES_INVALID_FILE);
    // Without a table there is nothing to index into.
    EXPECT_EQ(varfile_index_section(CoreContext{nullptr, nullptr, nullptr}, section.data(),
                                 static_cast<uint16_t>(section.size())),
              RES_INVALID_FILE);
}

// The entry has no data and takes 9 bytes. The same bytes are indexed with two lengths one entry
// apart: one row too many refuses the section, while STATUS_ROWS_MAX entries just fill the table.
// The product must stay below 65536, or the cast would shorten the section.
TEST(IndexSection, RefusesMoreVariablesThanTheTableHolds) {
    Bytes entry = fx_entry(0, "R", {});
    size_t n = STATUS_ROWS_MAX + 1;
    Bytes section;
    for (size_t i = 0; i < n; ++i) section.insert(section.end(), entry.begin(), entry.end());
    JobRows rows{};
    CoreContext cx{nullptr, nullptr, &rows};
    EXPECT_EQ(varfile_index_section(cx, section.data(), static_cast<uint16_t>(n * entry.size())), RES_INVALID_FILE);
    EXPECT_EQ(varfile_index_section(cx, section.data(), static_cast<uint16_t>((n - 1) * entry.size())), STATUS_ROWS_MAX);
}

// The year is cut to two digits, the other numbers are padded to two and the seconds are dropped,
// so 2005, 1, 2, 0, 7, 59 reads 01/02/05, 00:07.
TEST(FileComment, DefaultCommentCarriesKindDateAndTime) {
    struct Case {
        DosDateTime when;
        FileKind kind;
        const char* want;
    } cases[] = {
        {{1993, 11, 8, 11, 42, 0}, KIND_PROGRAM, "Program file dated 11/08/93, 11:42"},
        {{2005, 1, 2, 0, 7, 59}, KIND_GDATABASE, "GDatabase file dated 01/02/05, 00:07"},
        {{2026, 12, 31, 23, 59, 0}, KIND_GROUP, "Grouped file dated 12/31/26, 23:59"},
        {{2026, 12, 31, 23, 59, 0}, KIND_RANGE_ZRCL, "Range file dated 12/31/26, 23:59"},
        {{2026, 12, 31, 23, 59, 0}, KIND_LCD, ""},
    };
    for (const Case& c : cases) {
        dosfile_set_fixed_time(&c.when);
        char field[COMMENT_SIZE];
        // The filler exposes bytes the routine leaves alone. The first case has 34 characters, so
        // index 34 up to the end of the field must be zeroed, not just one terminator.
        std::memset(field, 'z', sizeof field);
        varfile_make_comment(c.kind, field);
        EXPECT_EQ(std::string(field, strnlen(field, COMMENT_SIZE)), c.want);
        for (size_t i = std::strlen(c.want); i < COMMENT_SIZE; ++i) EXPECT_EQ(field[i], 0) << c.want << " at " << i;
    }
    // The fixed time would otherwise outlast this test. The loop uses EXPECT and not ASSERT, so a
    // mismatch does not skip this reset.
    dosfile_set_fixed_time(nullptr);
}

}   // namespace
