// Exporting files of a data directory, and the Export screen driven
// headless: output names, existing files, devices, full and failing disks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli.h"
#include "core/calcreal.h"
#include "core/export.h"
#include "core/result.h"
#include "platform/dosfile.h"
#include "platform/keyboard.h"
#include "screens/screens.h"
#include "support/harness.h"
#include "support/varfile_fixture.h"
#include "ui/screen.h"
#include "core/naming.h"
#include "screens/screen_frontend.h"
#include "screens/naming_dialogs.h"

namespace {

// Data bytes: the leading bytes given, then the values.
Bytes data_of(Bytes lead, std::initializer_list<const char*> values) {
    for (const char* v : values) {
        CalcReal r;
        EXPECT_EQ(calcreal_parse(v, &r), 0) << v;
        lead.insert(lead.end(), r.bytes, r.bytes + CALC_REAL_SIZE);
    }
    return lead;
}

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

const std::string LIST_TEXT = "\r\n//L1\r\n          { 1 2.5 -3 }\r\n";
const std::string REAL_TEXT = "\r\n//A\r\n           1.5\r\n";

class ExportFileTest : public HxTest {
protected:
    FxDir dir;
    void SetUp() override {
        HxTest::SetUp();
        naming_dialogs_reset();
        dir.write("L1.47L", fx_single(4, "L1", data_of({3, 0}, {"1", "2.5", "-3"})));
        dir.write("A.47N", fx_single(0, "A", data_of({}, {"1.5"})));
    }
    void TearDown() override {
        dosfile_fail_clear();
        HxTest::TearDown();
    }
    int16_t run_export(const char* input, const char* output_name) {
        std::strcpy(output, output_name);
        return export_var_file(screens_context(), input, output, buffer, &output_error);
    }
    char output[EXPORT_NAME_SIZE];
    int output_error = -1;   // why the output was not stored
    DataBuffer buffer;
};

TEST_F(ExportFileTest, WritesTheTextAndExportsReadOnlyFiles) {
    EXPECT_EQ(run_export("L1.47L", "OUT.TXT"), RES_OK);
    EXPECT_EQ(text_of(dir.read("OUT.TXT")), LIST_TEXT);
    // Root may open any file for writing, so the seam refuses it the way
    // the system refuses everyone else a read-only file.
    ::chmod("A.47N", 0444);
    dosfile_fail_next(DOSFILE_OP_OPEN_WRITE, EACCES, 0);
    // The lower-case input name must still find A.47N.
    EXPECT_EQ(run_export("a.47n", "REAL.TXT"), RES_OK);
    EXPECT_EQ(text_of(dir.read("REAL.TXT")), REAL_TEXT);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.47N", "L1.47L", "OUT.TXT", "REAL.TXT"}));
}

TEST_F(ExportFileTest, RefusedInputsCreateNothing) {
    dir.write("BAD.47N", fx_break(fx_single(0, "B", data_of({}, {"1"})), FX_BAD_CHECKSUM));
    // A list that claims three values and holds two: checksum and entry fine.
    dir.write("SHORT.47L", fx_single(4, "S", data_of({3, 0}, {"1", "2"})));
    dir.write("P.47P", fx_single(18, "P", {0x02, 0x00, 0x41, 0x41}));
    struct {
        const char* input;
        int16_t result;
    } cases[] = {
        {"BAD.47N", RES_INVALID_FILE}, {"SHORT.47L", RES_INVALID_FILE}, {"P.47P", RES_INVALID_FILE},
        {"NONE.47N", RES_CANNOT_OPEN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run_export(c.input, "OUT.TXT"), c.result) << c.input;
        EXPECT_FALSE(dir.exists("OUT.TXT")) << c.input;
    }
    EXPECT_EQ(run_export("A.47N", "PRN"), RES_CANNOT_OPEN);
    EXPECT_EQ(run_export("A.47N", "LPT1.TXT"), RES_CANNOT_OPEN);
    EXPECT_EQ(dir.names().size(), 5u);
}

TEST_F(ExportFileTest, ExistingOutputOverwriteSkipOrRename) {
    // 500 characters are far more than the 23 of REAL_TEXT, so an overwrite that failed to shorten
    // the file would leave x's at its end.
    const std::string old_text(500, 'x');
    dir.write("OUT.TXT", Bytes(old_text.begin(), old_text.end()));

    // Answers are queued before the call that reads them. Skipping counts as success and leaves
    // the old text in place.
    hx_text("S");
    EXPECT_EQ(run_export("A.47N", "OUT.TXT"), RES_OK);
    EXPECT_EQ(text_of(dir.read("OUT.TXT")), old_text);
    EXPECT_NE(hx_at(0).find("File  OUT.TXT  already exists."), -1);
    // find gives -1 for text that is not on the screen: a single export must not offer to quit a
    // series.
    EXPECT_EQ(hx_at(0).find("EXIT, quit saving files."), -1);

    hx_text("O");
    EXPECT_EQ(run_export("A.47N", "out.txt"), RES_OK);
    EXPECT_EQ(text_of(dir.read("OUT.TXT")), REAL_TEXT);

    // Rename to a new name; Escape at the name prompt exports nothing.
    hx_text("R");
    hx_text("NEW.TXT\r");
    EXPECT_EQ(run_export("L1.47L", "OUT.TXT"), RES_OK);
    EXPECT_STREQ(output, "NEW.TXT");
    EXPECT_EQ(text_of(dir.read("NEW.TXT")), LIST_TEXT);
    EXPECT_EQ(text_of(dir.read("OUT.TXT")), REAL_TEXT);
    hx_text("R");
    hx_key(KEY_ESC);
    EXPECT_EQ(run_export("L1.47L", "OUT.TXT"), RES_OK);
    EXPECT_EQ(text_of(dir.read("OUT.TXT")), REAL_TEXT);
    // The queued answers were enough, so no prompt came up that the test did not expect.
    EXPECT_FALSE(hx_ran_dry());
}

// A full disk or a failing one is reported, and neither a shortened text
// nor a spoilt older file is left behind.
TEST_F(ExportFileTest, FailedWritesLeaveNoTextBehind) {
    dosfile_fail_next(DOSFILE_OP_WRITE, ENOSPC, 12);
    EXPECT_EQ(run_export("L1.47L", "OUT.TXT"), RES_DISK_FULL);
    EXPECT_EQ(output_error, ENOSPC);   // the box's reason: No space left on device
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.47N", "L1.47L"}));

    dir.write("OUT.TXT", {'o', 'l', 'd'});
    hx_text("O");
    dosfile_fail_next(DOSFILE_OP_WRITE, ENOSPC, 12);
    EXPECT_EQ(run_export("L1.47L", "OUT.TXT"), RES_DISK_FULL);
    EXPECT_EQ(text_of(dir.read("OUT.TXT")), "old");

    hx_text("O");
    hx_key(KEY_ENTER);   // Cancel in the disk-error dialog
    dosfile_fail_next(DOSFILE_OP_WRITE, EIO, 12);
    EXPECT_EQ(run_export("L1.47L", "OUT.TXT"), RES_DISK_ERROR);
    EXPECT_EQ(output_error, 0);   // the disk-error dialog said it
    EXPECT_NE(hx_at(2).find("Disk Write Error."), -1);
    EXPECT_EQ(text_of(dir.read("OUT.TXT")), "old");
    EXPECT_EQ(dir.names().size(), 3u);
}

// The command line's export on a full disk: the one message names the
// output file and its reason, nothing is left, and the run is not done.
// The command runs in a child of the test, with the file services' seam
// armed there.
TEST_F(ExportFileTest, TheCommandLineSaysAFullDiskOnce) {
    for (long after : {0L, 12L}) {
        FILE* err = std::tmpfile();
        ASSERT_NE(err, nullptr);
        pid_t child = fork();
        if (child == 0) {
            dup2(fileno(err), STDERR_FILENO);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dosfile_fail_next(DOSFILE_OP_WRITE, ENOSPC, after);
            const char* argv[] = {"zevo47", "export", "L1.47L", "-o", "OUT.TXT", nullptr};
            static const CliHost host{[](const char*, CliConfig*, char*, int) { return -1; }};
            _exit(cli_main(5, const_cast<char**>(argv), 1, &host));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::rewind(err);
        std::string said;
        for (int c; (c = std::fgetc(err)) != EOF;) said += static_cast<char>(c);
        std::fclose(err);
        EXPECT_EQ(said, "zevo47 export: OUT.TXT: No space left on device\n") << after;
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.47N", "L1.47L"}));
    }
}

class ExportScreenTest : public ExportFileTest {};

TEST_F(ExportScreenTest, ExportsTheFileUnderTheBar) {
    dir.write("P.47P", fx_single(18, "P", {0x02, 0x00, 0x41, 0x41}));
    hx_key(KEY_DOWN);                 // key 0: from L1 (a list) to A (a real)
    hx_key(KEY_F1);                   // key 1
    hx_text("AOUT.TXT\r");            // keys 2..10
    hx_key(KEY_ESC);                  // key 11 leaves
    EXPECT_EQ(screens_run_export(), 0);
    const HxScreen& list = hx_at(0);
    EXPECT_EQ(list.text(20, 1, 25), "Export to ASCII Data File");
    EXPECT_EQ(list.text(2, 3, 9), "F1-Export");
    EXPECT_EQ(list.attr(5, 3), LIGHTGRAY << 4 | BLACK);   // the hot E
    EXPECT_EQ(list.attr(2, 3), BLACK << 4 | LIGHTGRAY);
    EXPECT_EQ(list.text(2, 6, 33), "Include  Name     Type    Comment");
    EXPECT_EQ(list.text(11, 7, 13), "L1       LIST");
    EXPECT_EQ(list.text(11, 8, 13), "A        REAL");
    EXPECT_EQ(list.find("P        PRGM"), -1);
    EXPECT_NE(hx_at(2).find("Please enter the filename in the"), -1);
    EXPECT_EQ(text_of(dir.read("AOUT.TXT")), REAL_TEXT);
    EXPECT_FALSE(hx_ran_dry());
    EXPECT_EQ(hx_page().find("Include  Name"), -1);
}

// The box names the output on row 2 and, on its free rows 3 and 4, what
// stands at that name; nothing there is touched.
TEST_F(ExportScreenTest, ErrorBoxNamesTheOutputAndWhatStandsThere) {
    ASSERT_EQ(::mkdir("FX.47E", 0755), 0);
    ASSERT_EQ(::mkfifo("L2.47L", 0644), 0);
    ASSERT_EQ(::symlink("nowhere", "HELLO.47P"), 0);
    struct Case {
        const char* typed;
        const char* row3;
        const char* row4;
    };
    const Case cases[] = {
        {"PRN", "PRN: the name of a DOS device", ""},
        {"FX.47E", "FX.47E: a directory", ""},
        {"L2.47L", "L2.47L: a FIFO", ""},
        {"HELLO.47P", "a symbolic link to a missing file", ""},   // too long beside the name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        size_t first = hx_keys_taken();
        hx_text("E");
        hx_text((std::string(c.typed) + "\r").c_str());
        hx_key(KEY_ENTER);   // closes the error box
        hx_key(KEY_ESC);
        screens_run_export();
        const HxScreen& box = hx_at(first + 2 + std::strlen(c.typed));
        int col = -1;
        EXPECT_EQ(box.find("File error producing the export file", &col), 15);
        EXPECT_EQ(col, 23);
        EXPECT_EQ(box.text(23, 16, 36), (c.typed + std::string(36, ' ')).substr(0, 36));
        EXPECT_EQ(box.text(23, 17, 36), (c.row3 + std::string(36, ' ')).substr(0, 36)) << box.dump();
        EXPECT_EQ(box.text(23, 18, 36), (c.row4 + std::string(36, ' ')).substr(0, 36));
        EXPECT_NE(box.find("  Press any key to continue."), -1);
    }
    EXPECT_FALSE(hx_ran_dry());
    struct stat st;
    EXPECT_TRUE(::lstat("FX.47E", &st) == 0 && S_ISDIR(st.st_mode));
    EXPECT_TRUE(::lstat("L2.47L", &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(::lstat("HELLO.47P", &st) == 0 && S_ISLNK(st.st_mode));
    ::rmdir("FX.47E");
    ::remove("L2.47L");
    ::remove("HELLO.47P");
}

// A file listed but gone before it is exported: the box names it, not the output.
TEST_F(ExportScreenTest, ErrorBoxNamesTheInputThatCouldNotBeRead) {
    hx_text("E");
    hx_on_wait(1, [](const HxScreen&) { ::remove("L1.47L"); });   // at the name prompt
    hx_text("OUT.TXT\r");
    hx_key(KEY_ENTER);   // key 9 closes the error box
    hx_key(KEY_ESC);
    screens_run_export();
    const HxScreen& box = hx_at(9);
    EXPECT_EQ(box.text(23, 15, 36), "File error producing the export file");
    EXPECT_EQ(box.text(23, 16, 7), "OUT.TXT");
    EXPECT_EQ(box.text(23, 17, 36), "L1.47L: Cannot open file" + std::string(12, ' ')) << box.dump();
    EXPECT_FALSE(dir.exists("OUT.TXT"));
}

TEST_F(ExportScreenTest, NothingToExport) {
    ::remove("L1.47L");
    ::remove("A.47N");
    dir.write("P.47P", fx_single(18, "P", {0x02, 0x00, 0x41, 0x41}));
    hx_key(KEY_ENTER);
    EXPECT_EQ(screens_run_export(), 0);
    EXPECT_NE(hx_at(0).find("No files of this type were found."), -1);
    EXPECT_EQ(hx_keys_left(), 0u);
}

}  // namespace
