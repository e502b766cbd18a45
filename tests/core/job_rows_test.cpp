// job_rows_test.cpp: a job's rows are the caller's table, and the front end
// hears whole facts: every report carries the row (name, kind, size, code)
// beside its word, and a disk-error question carries the error it is about.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/activity.h"
#include "core/filelist.h"
#include "core/group.h"
#include "core/ungroup.h"
#include "core/job_rows.h"
#include "core/result.h"
#include "core/varfile.h"
#include "core_fixture.h"

namespace {

using SF = ScriptedFrontend;

class JobRowsTest : public CoreTest {};

// Group reads X, then a file with a bad checksum: each report names its
// row whole, and the failure's report carries the code beside its word.
TEST_F(JobRowsTest, EveryReportCarriesTheWholeRow) {
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    dir.write("B.47N", fx_break(fx_single(0, "B", fx_bytes(10)), FX_BAD_CHECKSUM));
    JobFile files[] = {{nullptr, "A.47N", KIND_REAL, "A"}, {nullptr, "B.47N", KIND_REAL, "B"}};
    EXPECT_EQ(group_files(cx(), files, 2, JobFile{nullptr, "G.47G", KIND_GROUP, "G"}, buffer), 2);
    struct Want {
        std::string event;
        const char* name;
        int16_t kind, code;
        uint16_t size;
    } want[] = {
        {"added 0", "A", KIND_REAL, RES_OK, 0},
        {std::string("status 0 ") + activity_word(ACTIVITY_GROUPING), "A", KIND_REAL, RES_OK, 0},
        {std::string("status 0 ") + result_word(RES_OK), "A", KIND_REAL, RES_OK, 19},
        {"added 1", "B", KIND_REAL, RES_OK, 0},
        {std::string("status 1 ") + activity_word(ACTIVITY_GROUPING), "B", KIND_REAL, RES_OK, 0},
        {std::string("status 1 ") + result_word(RES_INVALID_FILE), "B", KIND_REAL, RES_INVALID_FILE, 0},
    };
    ASSERT_EQ(frontend.reports.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const SF::Report& r = frontend.reports[i];
        EXPECT_EQ(r.event, want[i].event) << i;
        EXPECT_STREQ(r.row.name, want[i].name) << i;
        EXPECT_EQ(r.row.kind, want[i].kind) << i;
        EXPECT_EQ(r.row.status, want[i].code) << i;
        EXPECT_EQ(r.row.size, want[i].size) << i;
    }
    // The table is the caller's and stays as the job left it.
    EXPECT_EQ(rows.row[1].status, RES_INVALID_FILE);
    EXPECT_FALSE(dir.exists("G.47G"));
}

// The question after a failed write names the file, the system's errno and
// the code and text of the failure, read when the write failed.
TEST_F(JobRowsTest, ADiskErrorCarriesTheErrorItIsAbout) {
    dir.write("X.47N", fx_single(0, "X", fx_bytes(10)));
    dosfile_fail_next(DOSFILE_OP_WRITE, EIO, 0);
    frontend.script = {SF::disk(false)};
    EXPECT_EQ(varfile_rewrite_comment(cx(), "X.47N", std::string(COMMENT_SIZE, 'c').c_str(), buffer), RES_DISK_ERROR);
    EXPECT_EQ(frontend.last_disk_error_name, "X.47N");
    EXPECT_EQ(frontend.last_disk_error.sys_errno, EIO);
    EXPECT_EQ(frontend.last_disk_error.code, 10);
    EXPECT_STREQ(frontend.last_disk_error.text, "Disk Write Error.     ");
}

// Without rows a job that walks its rows does nothing, and reports carry an
// empty row instead of another job's.
TEST_F(JobRowsTest, AContextWithoutRowsRecordsNothing) {
    dir.write("G.47G", fx_group({fx_entry(0, "X", fx_bytes(10))}));
    CoreContext bare{&config, &frontend, nullptr};
    EXPECT_EQ(ungroup_file(bare, JobFile{nullptr, "G.47G", KIND_GROUP, "G"}, nullptr, buffer), 0);
    ASSERT_FALSE(frontend.reports.empty());
    EXPECT_STREQ(frontend.reports.back().row.name, "");
    EXPECT_FALSE(dir.exists("X.47N"));
}

}  // namespace
