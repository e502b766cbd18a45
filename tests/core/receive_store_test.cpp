// receive_store_test.cpp: Receive through the core alone, with the
// decisions taken by a scripted front end: a name that is already in the
// folder (overwrite, rename, skip, exit, and no front end at all) and a
// received name that cannot name a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "core/receive_store.h"
#include "core/result.h"
#include "core/varfile.h"
#include "core_fixture.h"

namespace {

using namespace calc_peer;
using SF = ScriptedFrontend;

class ReceiveStore : public CoreTest {
protected:
    // Lets the calculator send the variables and end, receives them into
    // individual files through front end fe (nullptr: none) and gives the job.
    ReceiveJob receive_to_files(const std::vector<CalcVar>& vars, Frontend* fe, int destination = RECEIVE_TO_FILES) {
        for (const CalcVar& v : vars) sends_variable(peer, v.header(), v.data);
        sends_eot(peer);
        peer.attach();
        CoreContext context{&config, fe, &rows};
        ReceiveJob job{destination, 0, 0, false};
        EXPECT_EQ(receive_wait(*peer.link), RES_OK);
        EXPECT_FALSE(receive_transfer(context, *peer.link, &job));
        receive_store(context, &job);
        EXPECT_EQ(peer.pc_log, peer.pc_expected());
        return job;
    }
};

// The folder already holds X.47N; the calculator sends X and then S.
TEST_F(ReceiveStore, ANameClashIsSettledByTheFrontEnd) {
    const Bytes old_x = fx_single(0, "X", fx_bytes(10, 7));
    const CalcVar renamed = {0, "Y", kCalcReal.data};
    struct Case {
        const char* what;
        bool no_frontend;
        std::vector<SF::Answer> script;
        std::vector<std::string> asked;
        int16_t x_result, s_result;
        std::vector<std::string> files;
        Bytes x_section;   // what X.47N holds afterwards
    } cases[] = {
        {"overwrite", false, {SF::exists(CHOICE_OVERWRITE)}, {"file_exists X.47N"}, RES_OK, RES_OK,
         {"S.47S", "X.47N"}, kCalcReal.entry()},
        {"rename", false, {SF::exists(CHOICE_RENAME), SF::name("Y")}, {"file_exists X.47N", "new_name 0"}, RES_OK,
         RES_OK, {"S.47S", "X.47N", "Y.47N"}, fx_section(old_x)},
        {"skip", false, {SF::exists(CHOICE_SKIP)}, {"file_exists X.47N"}, RES_SKIPPED, RES_OK, {"S.47S", "X.47N"},
         fx_section(old_x)},
        {"exit stops the storing", false, {SF::exists(CHOICE_EXIT)}, {"file_exists X.47N"}, RES_NOT_ACCEPTED,
         RES_RECEIVED, {"X.47N"}, fx_section(old_x)},
        {"no front end keeps the file", true, {}, {}, RES_SKIPPED, RES_OK, {"S.47S", "X.47N"}, fx_section(old_x)},
        {"an answer not offered keeps the file", false, {SF::exists(42)}, {"file_exists X.47N"}, RES_SKIPPED, RES_OK,
         {"S.47S", "X.47N"}, fx_section(old_x)},
        {"a new name too long is no name", false, {SF::exists(CHOICE_RENAME), SF::name("NINECHARS")},
         {"file_exists X.47N", "new_name 0"}, RES_SKIPPED, RES_OK, {"S.47S", "X.47N"}, fx_section(old_x)},
        {"a new name leading out of the folder is no name", false, {SF::exists(CHOICE_RENAME), SF::name("../X")},
         {"file_exists X.47N", "new_name 0"}, RES_SKIPPED, RES_OK, {"S.47S", "X.47N"}, fx_section(old_x)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FxDir folder;
        folder.write("X.47N", old_x);
        peer = Peer{};
        frontend = ScriptedFrontend{};
        frontend.script.assign(c.script.begin(), c.script.end());
        ReceiveJob job = receive_to_files({kCalcReal, kCalcString}, c.no_frontend ? nullptr : &frontend);
        ASSERT_EQ(job.rows, 2);
        EXPECT_EQ(frontend.asked, c.asked);
        EXPECT_TRUE(frontend.script.empty());
        EXPECT_EQ(rows.row[0].status, c.x_result);
        EXPECT_EQ(rows.row[1].status, c.s_result);
        EXPECT_EQ(folder.names(), c.files);   // nothing else, no temporary file
        Bytes x = folder.read("X.47N");
        EXPECT_EQ(var_check_image(x.data(), x.size()), RES_OK);
        EXPECT_EQ(fx_section(x), c.x_section);
        if (folder.exists("S.47S")) {
            EXPECT_EQ(fx_section(folder.read("S.47S")), kCalcString.entry());
        }
        if (folder.exists("Y.47N")) {
            EXPECT_EQ(fx_section(folder.read("Y.47N")), renamed.entry());   // the entry carries the new name
            EXPECT_STREQ(rows.row[0].name, "Y");
            EXPECT_NE(std::find(frontend.events.begin(), frontend.events.end(), "name 0 Y"), frontend.events.end());
        }
    }
}

// A reserved new name is a bad name: the front end is asked again.
TEST_F(ReceiveStore, ARenameToAReservedNameAsksAgain) {
    dir.write("X.47N", fx_single(0, "X", fx_bytes(10, 7)));
    frontend.script = {SF::exists(CHOICE_RENAME), SF::name("SIN"), SF::bad(CHOICE_RENAME), SF::name("Z")};
    receive_to_files({kCalcReal}, &frontend);
    EXPECT_EQ(frontend.asked,
              (std::vector<std::string>{"file_exists X.47N", "new_name 0", "bad_name 1 SIN", "new_name 0"}));
    EXPECT_EQ(rows.row[0].status, RES_OK);
    EXPECT_EQ(fx_section(dir.read("Z.47N")), (CalcVar{0, "Z", kCalcReal.data}.entry()));
}

// A received name with a "/" cannot name a file: it is settled before
// anything is written, and the entries behind it move with the new name.
TEST_F(ReceiveStore, AnUnusableReceivedNameIsRenamedInTheBuffer) {
    const CalcVar slash = {12, "A/B", {0x01, 0x00, 'Q'}};
    struct Case {
        const char* what;
        std::vector<SF::Answer> script;
        int16_t first;
        std::vector<std::string> files;
    } cases[] = {
        {"renamed", {SF::bad(CHOICE_RENAME), SF::name("LONGNAME")}, RES_OK, {"LONGNAME.47S", "X.47N"}},
        {"skipped", {SF::bad(CHOICE_SKIP)}, RES_SKIPPED, {"X.47N"}},
        {"no name given", {SF::bad(CHOICE_RENAME), SF::name("")}, RES_SKIPPED, {"X.47N"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FxDir folder;
        peer = Peer{};
        frontend = ScriptedFrontend{};
        frontend.script.assign(c.script.begin(), c.script.end());
        receive_to_files({slash, kCalcReal}, &frontend);
        EXPECT_TRUE(frontend.script.empty());
        EXPECT_EQ(frontend.asked.front(), "bad_name 2 A/B");
        EXPECT_EQ(rows.row[0].status, c.first);
        EXPECT_EQ(rows.row[1].status, RES_OK);
        EXPECT_EQ(folder.names(), c.files);
        EXPECT_EQ(fx_section(folder.read("X.47N")), kCalcReal.entry());
        if (c.first == RES_OK) {
            EXPECT_EQ(fx_section(folder.read("LONGNAME.47S")), (CalcVar{12, "LONGNAME", slash.data}.entry()));
        }
    }
}

// A disk error names the file as it is on disk: a new one in the capitals
// it gets there (a group's name is given ".47g"), an overwritten one in
// its own spelling.
TEST_F(ReceiveStore, ADiskErrorNamesTheFileAsItIsOnDisk) {
    struct Case {
        const char* what;
        int destination;
        std::vector<SF::Answer> script;
        int op, err;
        const char* named;
    } cases[] = {
        {"a new group file", RECEIVE_TO_GROUP, {SF::name("Gr"), SF::disk(false)}, DOSFILE_OP_CREATE, EROFS, "GR.47G"},
        {"an overwritten file", RECEIVE_TO_FILES, {SF::exists(CHOICE_OVERWRITE), SF::disk(false)}, DOSFILE_OP_WRITE,
         EIO, "x.47n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FxDir folder;
        folder.write("x.47n", fx_single(0, "X", fx_bytes(10, 7)));
        peer = Peer{};
        frontend = ScriptedFrontend{};
        frontend.script.assign(c.script.begin(), c.script.end());
        dosfile_fail_next(c.op, c.err, 0);
        receive_to_files({kCalcReal}, &frontend, c.destination);
        EXPECT_TRUE(frontend.script.empty());
        EXPECT_EQ(rows.row[0].status, RES_DISK_ERROR);
        EXPECT_EQ(frontend.last_disk_error_name, c.named);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"x.47n"});
    }
}

}  // namespace
