// save_test.cpp: writing new variable files where no dialog is needed:
// the bytes written, fixed range names, devices, refused data and a disk
// that fills up half-way.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/result.h"
#include "platform/crit_error.h"
#include "platform/dosfile.h"
#include "support/scripted_peer.h"
#include "support/varfile_fixture.h"
#include "core/varfile.h"

namespace {

int open_fd_count() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

class Save : public ::testing::Test {
protected:
    FxDir dir;
    DosDateTime when{1993, 11, 8, 11, 42, 0};
    void SetUp() override { dosfile_set_fixed_time(&when); }
    void TearDown() override {
        dosfile_set_fixed_time(nullptr);
        dosfile_fail_clear();
    }
    // Saves a data section for row 0 with the given row name; gives the result.
    int16_t save(const char* file, const Bytes& section, FileKind kind, const char* row_name) {
        std::strcpy(name, file);
        CoreContext cx{nullptr, nullptr, &rows};
        job_rows_set(cx, 0, RES_RECEIVED, kind, static_cast<uint16_t>(section.size()), row_name);
        return varfile_save(cx, name, section.data(), static_cast<uint16_t>(section.size()), kind, 0);
    }
    char name[13];
    JobRows rows{};
};

TEST_F(Save, WritesHeaderCommentSectionAndChecksum) {
    Bytes entry = fx_entry(4, "L1", fx_data(4, 33));
    ASSERT_EQ(save("L1.47L", entry, KIND_LIST, "L1"), RES_OK);
    Bytes file = dir.read("L1.47L");
    EXPECT_EQ(file, fx_file(entry, "List file dated 11/08/93, 11:42"));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"L1.47L"});   // no temporary file left
}

TEST_F(Save, KindsKeepTheirNamesRangesTheirFixedOnes) {
    // A range arrives under any name: file and entry carry the fixed name.
    ASSERT_EQ(save("Polar.47R", fx_entry(24, "junk", fx_bytes(40)), KIND_RANGE_POLAR, "Polar"), RES_OK);
    Bytes range = dir.read("POLAR.47R");
    ASSERT_EQ(var_check_image(range.data(), range.size()), RES_OK);
    EXPECT_EQ(fx_section(range), fx_entry(24, "Polar", fx_bytes(40)));
    EXPECT_STREQ(name, "Polar.47R");

    // Group and backup data sections are written as they are; the group's
    // lower-case extension lands in capitals.
    Bytes group = fx_section(fx_group({fx_entry(0, "A", fx_bytes(10)), fx_entry(12, "S", fx_data(12, 3))}));
    ASSERT_EQ(save("ALL.47g", group, KIND_GROUP, "ALL"), RES_OK);
    EXPECT_EQ(dir.read("ALL.47G"), fx_file(group, "Grouped file dated 11/08/93, 11:42"));
    Bytes backup = fx_backup_entry({fx_bytes(100), fx_bytes(5), fx_bytes(2)});
    ASSERT_EQ(save("BACKUP.47B", backup, KIND_BACKUP, "BACKUP"), RES_OK);
    EXPECT_EQ(dir.read("BACKUP.47B"), fx_file(backup, "Backup file dated 11/08/93, 11:42"));
}

TEST_F(Save, DevicesAreRefusedWithNoHandleLeftOpen) {
    ASSERT_EQ(0, mkfifo((dir.path() + "/PIPE.47L").c_str(), 0600));
    ASSERT_EQ(0, mkdir((dir.path() + "/DIR.47L").c_str(), 0700));
    auto before = dir.names();
    int fds = open_fd_count();
    Bytes entry = fx_entry(4, "L1", fx_data(4, 10));
    for (const char* device : {"CON.47L", "nul.47L", "PRN.47L", "AUX.47L", "COM4.47L", "LPT1.47L", "PIPE.47L", "DIR.47L"})
        EXPECT_EQ(save(device, entry, KIND_LIST, "L1"), RES_CANNOT_OPEN) << device;
    EXPECT_EQ(open_fd_count(), fds);
    EXPECT_EQ(dir.names(), before);
}

TEST_F(Save, DataThatWouldMakeAnInvalidFileIsRefused) {
    Bytes wrong_h = fx_entry(4, "L1", fx_data(4, 10));
    wrong_h[0] = 7;
    Bytes two_entries = fx_entry(4, "L1", fx_data(4, 10));
    Bytes second = fx_entry(4, "L2", fx_data(4, 10));
    two_entries.insert(two_entries.end(), second.begin(), second.end());
    Bytes bad_group = fx_section(fx_break(fx_group({fx_entry(0, "A", fx_bytes(10))}), FX_TRAILING_BYTE));
    EXPECT_EQ(save("L1.47L", wrong_h, KIND_LIST, "L1"), RES_INVALID_FILE);
    EXPECT_EQ(save("L1.47L", two_entries, KIND_LIST, "L1"), RES_INVALID_FILE);
    EXPECT_EQ(save("G.47g", bad_group, KIND_GROUP, "G"), RES_INVALID_FILE);
    EXPECT_EQ(save("B.47B", fx_entry(4, "L1", fx_data(4, 10)), KIND_BACKUP, "B"), RES_INVALID_FILE);
    // Counts that disagree with the data (the calculator would read past them), alone or in a group.
    Bytes nine_of_two = fx_entry(4, "L1", Bytes{9, 0} + fx_bytes(20));
    EXPECT_EQ(save("L1.47L", nine_of_two, KIND_LIST, "L1"), RES_INVALID_FILE);
    EXPECT_EQ(save("G.47g", fx_entry(0, "A", fx_bytes(10)) + nine_of_two, KIND_GROUP, "G"), RES_INVALID_FILE);
    // An entry whose type is not of the file's kind would make a file that
    // no reader takes or that no list shows under its extension.
    struct Mismatch {
        uint8_t type;
        FileKind kind;
        const char* file;
    } mismatches[] = {
        {11, KIND_LIST, "T.47L"},           // a code without a kind
        {0, KIND_LIST, "T.47L"},            // a real in a list file
        {20, KIND_PROGRAM, "T.47P"},        // a screen image
        {29, KIND_PROGRAM, "T.47P"},        // the backup code in an ordinary file
        {24, KIND_RANGE_FUNC, "Func.47R"},  // a Polar range under the Func name
    };
    for (const Mismatch& m : mismatches)
        EXPECT_EQ(save(m.file, fx_entry(m.type, "T", fx_bytes(10)), m.kind, "T"), RES_INVALID_FILE)
            << "type " << int(m.type) << " kind " << m.kind;
    EXPECT_TRUE(dir.names().empty());
}

TEST_F(Save, AFullDiskLeavesNoFileBehind) {
    Bytes entry = fx_entry(4, "L1", fx_data(4, 200));
    for (long after : {0L, 30L, 100L, 256L}) {
        dosfile_fail_next(DOSFILE_OP_WRITE, ENOSPC, after);
        EXPECT_EQ(save("L1.47L", entry, KIND_LIST, "L1"), RES_DISK_FULL) << after;
        EXPECT_TRUE(dir.names().empty()) << after;
    }
    // The seam is spent: the next save succeeds.
    EXPECT_EQ(save("L1.47L", entry, KIND_LIST, "L1"), RES_OK);
}

TEST(DosFile, ErrnoMapsToTheCriticalErrorDosWouldRaise) {
    FxDir dir;
    dir.write("F.47N", fx_single(0, "F", fx_bytes(10)));
    struct Case {
        int op;
        int err;
        bool crit;
        uint16_t code;
    } cases[] = {
        {DOSFILE_OP_OPEN, EROFS, true, 0},    {DOSFILE_OP_OPEN, EACCES, true, 0},
        {DOSFILE_OP_OPEN, ENXIO, true, 2},    {DOSFILE_OP_OPEN, ENOMEDIUM, true, 2},
        {DOSFILE_OP_OPEN, EIO, true, 11},     {DOSFILE_OP_OPEN, ENOENT, false, 0},
        {DOSFILE_OP_WRITE, EIO, true, 10},    {DOSFILE_OP_WRITE, EROFS, true, 0},
        {DOSFILE_OP_WRITE, ENOSPC, false, 0}, {DOSFILE_OP_READ, EIO, true, 11},
        {DOSFILE_OP_READ, EOVERFLOW, true, 12},
    };
    for (const Case& c : cases) {
        int h = dosfile_open("F.47N", DOSFILE_READ_WRITE);
        if (c.op != DOSFILE_OP_OPEN) {
            ASSERT_GE(h, 0);
        }
        dosfile_fail_next(c.op, c.err, 0);
        crit_raise(0, 0xFF);   // a code each critical error must write over
        char byte = 0;
        long r = 0;
        if (c.op == DOSFILE_OP_OPEN) r = dosfile_open("F.47N", DOSFILE_WRITE);
        if (c.op == DOSFILE_OP_WRITE) r = dosfile_write(h, &byte, 1);
        if (c.op == DOSFILE_OP_READ) r = dosfile_read(h, &byte, 1);
        EXPECT_EQ(g_crit_flag != 0, c.crit) << "op " << c.op << " errno " << c.err;
        if (c.crit) {
            EXPECT_EQ(g_crit_code, c.code) << "op " << c.op << " errno " << c.err;
        }
        EXPECT_EQ(r, c.op == DOSFILE_OP_WRITE && c.err == ENOSPC ? 0 : -1) << "op " << c.op << " errno " << c.err;
        if (h >= 0) dosfile_close(h);
        if (r >= 0 && c.op == DOSFILE_OP_OPEN) dosfile_close(static_cast<int>(r));
        dosfile_fail_clear();
    }
    // A read-only open that is refused is no critical error.
    dosfile_fail_next(DOSFILE_OP_OPEN, EACCES, 0);
    EXPECT_EQ(dosfile_open("F.47N", DOSFILE_READ), -1);
    EXPECT_EQ(g_crit_flag, 0);
}

// A name is found in whatever case it is on disk, in a small directory and
// in one of thousands of files alike (the two cost different ways to look,
// with one answer), and each answer is the directory's as it is then: a
// file made or removed after one call counts at the next.
TEST(DosFile, NamesAreFoundInAnyCaseInDirectoriesSmallAndLarge) {
    struct Case {
        const char* asked;
        int found;
        const char* real;
        bool device;
    };
    const Case cases[] = {
        {"ABCDE.47L", 1, "abCde.47l", false}, {"abcde.47l", 1, "abCde.47l", false},
        {"abCde.47l", 1, "abCde.47l", false}, {"LINK.47L", 1, "lInk.47l", true},    // a link to nothing, not followed
        {"DIR.47L", 1, "dIr.47l", true},      {"1234.567", 1, "1234.567", false},
        {"NONE.47L", 0, "", false},           {"1234.568", 0, "", false},
        {"ABCDE.47", 0, "", false},
    };
    for (int others : {0, 3000}) {
        SCOPED_TRACE(std::to_string(others) + " other files");
        FxDir dir;
        for (int i = 0; i < others; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "N%04d.47N", i);
            dir.write(name, {});
        }
        dir.write("abCde.47l", {1});
        dir.write("1234.567", {2});
        ASSERT_EQ(symlink("no-such-target", "lInk.47l"), 0);
        ASSERT_EQ(mkdir("dIr.47l", 0700), 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.asked);
            char real[DOSFILE_NAME_SIZE] = "";
            EXPECT_EQ(dosfile_resolve(c.asked, real, sizeof real), c.found);
            if (c.found) {
                EXPECT_STREQ(real, c.real);
            }
            EXPECT_EQ(dosfile_is_device_name(c.asked), c.device);
        }
        char real[DOSFILE_NAME_SIZE];
        EXPECT_EQ(dosfile_resolve("NEW.47M", real, sizeof real), 0);
        dir.write("nEw.47m", {3});
        EXPECT_EQ(dosfile_resolve("NEW.47M", real, sizeof real), 1) << "made after the last look";
        EXPECT_STREQ(real, "nEw.47m");
        ASSERT_EQ(unlink("nEw.47m"), 0);
        EXPECT_EQ(dosfile_resolve("NEW.47M", real, sizeof real), 0) << "removed after the last look";
    }
}

// A refused name in words: what stands there (a link followed, found in
// any case), a device's name even where a file of it exists, or the
// system's reason for any other error.
TEST(DosFile, ARefusedNameIsSaidInWords) {
    FxDir dir;
    ASSERT_EQ(mkdir("dIr.47l", 0700), 0);
    ASSERT_EQ(symlink("no-such-target", "lInk.47l"), 0);
    ASSERT_EQ(symlink("dIr.47l", "toDir.47l"), 0);
    ASSERT_EQ(mkfifo("fifo.47l", 0600), 0);
    dir.write("con.txt", {1});
    struct Case {
        const char* name;
        int err;
        const char* said;
    };
    const Case cases[] = {
        {"DIR.47L", DOSFILE_E_DEVICE, "a directory"},
        {"LINK.47L", DOSFILE_E_DEVICE, "a symbolic link to a missing file"},
        {"TODIR.47L", DOSFILE_E_DEVICE, "a directory"},
        {"FIFO.47L", DOSFILE_E_DEVICE, "a FIFO"},
        {"CON.TXT", DOSFILE_E_DEVICE, "the name of a DOS device"},
        {"A/B.47L", DOSFILE_E_DEVICE, "not a name of a file in this folder"},
        {"NONE.47L", ENOENT, "No such file or directory"},
    };
    for (const Case& c : cases) {
        char out[80];
        EXPECT_STREQ(dosfile_error_text(c.name, c.err, out, sizeof out), c.said) << c.name;
    }
}

}   // namespace
