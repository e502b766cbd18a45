// headless_test.cpp: every operation of the program run through the core
// alone (this test program links no screen, no window system and no
// ncurses), its decisions taken by a scripted front end: send, copy the
// display to a file, export, import, comment, group and ungroup, and a
// failing disk. Receive with name clashes and the print job have tests of
// their own beside this one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/activity.h"
#include "core/copy_display.h"
#include "core/export.h"
#include "core/filelist.h"
#include "core/comment.h"
#include "core/group.h"
#include "core/ungroup.h"
#include "core/import.h"
#include "core/result.h"
#include "core/send.h"
#include "core/tiff_writer.h"
#include "core/varfile.h"
#include "core_fixture.h"
#include "support/scripted_peer.h"

namespace {

using SF = ScriptedFrontend;

class Headless : public CoreTest {};

TEST_F(Headless, SendReportsItsProgress) {
    Bytes a = fx_entry(0, "X", fx_bytes(10)), b = fx_entry(12, "S", {2, 0, 'h', 'i'});
    dir.write("G.47G", fx_group({a, b}));
    peer_start();
    Bytes wire = peer_play_variable(a, PEER_CTS);
    wire = wire + peer_play_variable(b, PEER_CTS);
    EXPECT_EQ(send_file(cx(), peer_link(), "G.47G", KIND_GROUP, 3), RES_OK);
    EXPECT_EQ(peer_received(), wire);
    std::string total = std::to_string(a.size() + b.size());
    EXPECT_EQ(frontend.events, (std::vector<std::string>{"bytes 3 " + std::to_string(a.size()) + "/" + total,
                                                         "bytes 3 " + total + "/" + total}));
    EXPECT_TRUE(frontend.asked.empty());
}

TEST_F(Headless, CopyDisplayToATiffFileWhoseNameIsTaken) {
    Bytes image(1024);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
    calc_peer::answers_screen(peer, image);
    peer.attach();
    dir.write("COPYDISP.TIF", {1, 2, 3});
    frontend.script = {SF::name("COPYDISP"), SF::exists(CHOICE_RENAME), SF::name("SHOT")};
    EXPECT_EQ(copy_display(cx(), *peer.link, COPY_TIFF, 0), RES_OK);
    EXPECT_EQ(frontend.asked, (std::vector<std::string>{"new_name 0 COPYDISP", "file_exists COPYDISP.TIF (no exit)",
                                                        "new_name 0"}));
    EXPECT_EQ(peer.pc_log, peer.pc_expected());
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"COPYDISP.TIF", "SHOT.TIF"}));
    EXPECT_EQ(dir.read("COPYDISP.TIF"), (Bytes{1, 2, 3}));
    Bytes want(TIFF_FILE_BYTES);
    tiff_build(image.data(), want.data());
    EXPECT_EQ(dir.read("SHOT.TIF"), want);
    const std::string receiving = activity_word(ACTIVITY_RECEIVING), storing = activity_word(ACTIVITY_STORING);
    EXPECT_EQ(frontend.events, (std::vector<std::string>{"status 0 " + receiving, "name 0 COPYDISP",
                                                         "status 0 " + storing, "name 0 SHOT",
                                                         std::string("status 0 ") + result_word(RES_OK)}));
}

TEST_F(Headless, ExportIntoATakenNameAndImportBack) {
    // The list {1 2}: an element count and two reals.
    const Bytes list_data = {0x02, 0x00, 0x00, 0x00, 0xFC, 0x10, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0xFC, 0x20, 0, 0, 0, 0, 0, 0};
    dir.write("L1.47L", fx_single(4, "L1", list_data));
    dir.write("L1.TXT", {'o', 'l', 'd'});
    char output[EXPORT_NAME_SIZE] = "L1.TXT";
    frontend.script = {SF::exists(CHOICE_RENAME), SF::name("NUMS.TXT")};
    DataBuffer buffer;
    EXPECT_EQ(export_var_file(cx(), "L1.47L", output, buffer), RES_OK);
    EXPECT_STREQ(output, "NUMS.TXT");
    EXPECT_EQ(frontend.asked, (std::vector<std::string>{"file_exists L1.TXT (no exit)", "new_name 1"}));
    EXPECT_EQ(dir.read("L1.TXT"), (Bytes{'o', 'l', 'd'}));
    Bytes text = dir.read("NUMS.TXT");
    std::string shown(text.begin(), text.end());
    EXPECT_EQ(shown.rfind("\r\n//L1\r\n", 0), 0u) << shown;

    // The text comes back as a list named after the file.
    frontend = ScriptedFrontend{};
    char var[9];
    import_var_name("NUMS.TXT", var);
    job_rows_set(cx(), 0, RES_BLANK, KIND_IMPORT, 0, var);
    ImportShape list{IMPORT_LIST, IMPORT_REAL, 0, 0};
    ImportOutcome out;
    EXPECT_EQ(import_text_file(cx(), "NUMS.TXT", &list, &out), RES_OK);
    EXPECT_EQ(out.values, 2);
    Bytes file = dir.read("NUMS.47L");
    ASSERT_EQ(var_check_image(file.data(), file.size()), RES_OK);
    EXPECT_EQ(fx_section(file), fx_entry(4, "NUMS", list_data));
    EXPECT_EQ(frontend.events, (std::vector<std::string>{std::string("status 0 ") + activity_word(ACTIVITY_STORING)}));
}

TEST_F(Headless, CommentGroupAndUngroupWithAClash) {
    Bytes x = fx_entry(0, "X", fx_bytes(10)), s = fx_entry(12, "S", {2, 0, 'h', 'i'});
    dir.write("X.47N", fx_file(x));
    dir.write("S.47S", fx_file(s));

    // Comment: both files get the 42 characters, each its row.
    std::string text = "Measured on the bench                     ";
    ASSERT_EQ(text.size(), COMMENT_SIZE);
    JobFile both_files[] = {{nullptr, "X.47N", KIND_REAL, "X"}, {nullptr, "S.47S", KIND_STRING, "S"}};
    ASSERT_EQ(comment_files(cx(), both_files, 2, text.c_str(), buffer), 2);
    for (const char* name : {"X.47N", "S.47S"}) {
        Bytes commented = dir.read(name);
        EXPECT_EQ(std::string(commented.begin() + VF_COMMENT, commented.begin() + VF_COMMENT + COMMENT_SIZE), text);
    }
    EXPECT_EQ(rows.row[1].status, RES_OK);

    // Group: both files, in the order given.
    EXPECT_EQ(group_files(cx(), both_files, 2, JobFile{nullptr, "BOTH.47g", KIND_GROUP, "BOTH"}, buffer), 4);
    Bytes group = dir.read("BOTH.47G");
    ASSERT_EQ(var_check_image(group.data(), group.size()), RES_OK);
    EXPECT_EQ(fx_section(group), fx_section(dir.read("X.47N")) + fx_section(dir.read("S.47S")));
    EXPECT_EQ(rows.row[3].status, RES_OK);
    EXPECT_EQ(rows.row[3].kind, KIND_GROUP);
    EXPECT_STREQ(rows.row[3].name, "BOTH");
    EXPECT_TRUE(frontend.asked.empty());

    // Ungroup it again with X.47N still there, so the front end decides
    // (overwrite); S.47S is gone and is stored afresh.
    ASSERT_EQ(std::remove("S.47S"), 0);
    frontend = ScriptedFrontend{};
    frontend.script = {SF::exists(CHOICE_OVERWRITE)};
    EXPECT_EQ(ungroup_file(cx(), JobFile{nullptr, "BOTH.47G", KIND_GROUP, "BOTH"}, nullptr, buffer), 2);
    EXPECT_EQ(frontend.asked, std::vector<std::string>{"file_exists X.47N"});
    EXPECT_EQ(rows.row[0].status, RES_OK);
    EXPECT_EQ(rows.row[1].status, RES_OK);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"BOTH.47G", "S.47S", "X.47N"}));
    EXPECT_EQ(fx_section(dir.read("S.47S")), s);
    EXPECT_EQ(fx_section(dir.read("X.47N")), x);
    EXPECT_EQ(fx_comment(dir.read("X.47N")), "Real file dated 03/07/24, 09:05");   // a fresh comment
}

// A disk that fails is the front end's question, with the device and the
// text of the error; a front end that cancels loses nothing.
TEST_F(Headless, ADiskErrorIsAskedAndCancelLeavesTheFile) {
    Bytes x = fx_single(0, "X", fx_bytes(10));
    dir.write("X.47N", x);
    dosfile_fail_next(DOSFILE_OP_WRITE, EIO, 0);
    frontend.script = {SF::disk(false)};
    std::string text(COMMENT_SIZE, 'c');
    EXPECT_EQ(varfile_rewrite_comment(cx(), "X.47N", text.c_str(), buffer), RES_DISK_ERROR);
    EXPECT_EQ(frontend.asked, std::vector<std::string>{"disk_error (cancel only)"});
    ASSERT_NE(frontend.last_disk_error.text, nullptr);
    EXPECT_EQ(std::string(frontend.last_disk_error.text).size(), 22u);
    EXPECT_EQ(dir.read("X.47N"), x);
}

// The configured data directory becomes the current one; one that cannot
// be entered leaves the current directory as it was.
TEST_F(Headless, TheConfiguredDataDirectoryIsEntered) {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(mkdir("data", 0700), 0);
    std::string data = std::string(here) + "/data";
    config.data_dir = data.c_str();
    EXPECT_EQ(core_enter_data_dir(cx()), 0);
    char now[4096];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), data);
    std::string missing = std::string(here) + "/missing";
    config.data_dir = missing.c_str();
    EXPECT_EQ(core_enter_data_dir(cx()), -1);
    EXPECT_EQ(errno, ENOENT);
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), data);
    EXPECT_EQ(core_enter_data_dir(CoreContext{}), 0);   // none configured: it stays
    ASSERT_EQ(chdir(here), 0);
}

}  // namespace
