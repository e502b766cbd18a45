// job_check_test.cpp: the one rule of what a send, a group, a comment or an
// ungroup may be given, and the screens' marking that keeps its range part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/filelist.h"
#include "core/group.h"
#include "core/job_check.h"
#include "support/varfile_fixture.h"

namespace {

// A file of the check: its bytes and the kind its extension names.
struct Named {
    Bytes image;
    FileKind extension;
    bool nameless = false;   // read from standard input or a pipe
};

Bytes real_file(const char* name) { return fx_single(0, name, fx_bytes(10)); }
Bytes range_file(int16_t kind) { return fx_sample(kind, ""); }

TEST(JobCheck, EachFileInOrderByThePurposeOfTheJob) {
    const Bytes func = fx_section(range_file(KIND_RANGE_FUNC));   // a function range as a group's entry
    struct Case {
        const char* what;
        JobCheckFor purpose;
        std::vector<Named> files;
        int failing;           // the index of the file refused, -1 none
        JobCheckFault fault;
    } cases[] = {
        {"a send of any kinds, one range of each", JOB_CHECK_SEND,
         {{real_file("A"), KIND_REAL}, {range_file(KIND_RANGE_FUNC), KIND_RANGE_FUNC},
          {range_file(KIND_RANGE_POLAR), KIND_RANGE_FUNC}, {fx_group({fx_entry(0, "B", fx_bytes(10))}), KIND_GROUP}},
         -1, JOB_CHECK_OK},
        {"a group's range counts", JOB_CHECK_SEND,
         {{range_file(KIND_RANGE_FUNC), KIND_RANGE_FUNC}, {fx_group({fx_entry(0, "B", fx_bytes(10)), func}), KIND_GROUP}},
         1, JOB_CHECK_RANGE_TWICE},
        {"an invalid file", JOB_CHECK_SEND,
         {{real_file("A"), KIND_REAL}, {fx_break(real_file("B"), FX_BAD_CHECKSUM), KIND_REAL}}, 1, JOB_CHECK_INVALID},
        {"another kind than the extension's", JOB_CHECK_SEND, {{real_file("A"), KIND_LIST}}, 0, JOB_CHECK_EXTENSION},
        {"no extension of a kind", JOB_CHECK_ONE, {{real_file("A"), -1}}, 0, JOB_CHECK_EXTENSION},
        {"no name: the contents' kind", JOB_CHECK_GROUP,
         {{real_file("A"), -1, true}, {fx_group({fx_entry(0, "B", fx_bytes(10))}), -1, true}}, -1, JOB_CHECK_OK},
        {"a backup goes to the calculator", JOB_CHECK_SEND, {{fx_backup({fx_bytes(10)}), KIND_BACKUP}}, -1, JOB_CHECK_OK},
        {"a backup is no member", JOB_CHECK_GROUP,
         {{real_file("A"), KIND_REAL}, {fx_backup({fx_bytes(10)}), KIND_BACKUP}}, 1, JOB_CHECK_NO_MEMBER},
        {"a group is no member", JOB_CHECK_GROUP, {{fx_group({fx_entry(0, "B", fx_bytes(10))}), KIND_GROUP}}, 0,
         JOB_CHECK_NO_MEMBER},
        {"a group holds one range of each kind", JOB_CHECK_GROUP,
         {{range_file(KIND_RANGE_ZRCL), KIND_RANGE_FUNC}, {real_file("A"), KIND_REAL},
          {range_file(KIND_RANGE_ZRCL), KIND_RANGE_FUNC}},
         2, JOB_CHECK_RANGE_TWICE},
        {"one file takes no ranges", JOB_CHECK_ONE,
         {{range_file(KIND_RANGE_FUNC), KIND_RANGE_FUNC}, {range_file(KIND_RANGE_FUNC), KIND_RANGE_FUNC}}, -1,
         JOB_CHECK_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JobCheck check;
        check.purpose = c.purpose;
        int failing = -1;
        JobCheckFault fault = JOB_CHECK_OK;
        for (size_t i = 0; i < c.files.size() && failing < 0; ++i) {
            const Named& f = c.files[i];
            fault = job_check_file(check, JobCheckFile{f.image.data(), f.image.size(), f.extension, 0, 0, f.nameless});
            if (fault != JOB_CHECK_OK) failing = static_cast<int>(i);
        }
        EXPECT_EQ(failing, c.failing);
        EXPECT_EQ(fault, c.fault);
        if (c.fault == JOB_CHECK_INVALID) {
            EXPECT_EQ(check.why.fault, VAR_FAULT_CHECKSUM);
        }
    }
}

TEST(JobCheck, EachFileIsNamedOnce) {
    const JobCheckFile files[] = {{nullptr, 0, -1, 1, 5}, {nullptr, 0, -1, 0, 0}, {nullptr, 0, -1, 2, 5},
                                  {nullptr, 0, -1, 0, 0}, {nullptr, 0, -1, 1, 5}};
    EXPECT_EQ(job_check_named_once(files, 4), -1);   // unknown files are never the same
    EXPECT_EQ(job_check_named_once(files, 5), 4);
}

// Marking every file keeps the ranges marked already and marks the first of
// any other kind, as the rule of one range of each kind lets it.
TEST(JobCheck, MarkingEveryFileKeepsOneRangeOfEachKind) {
    FileList list{};
    const int16_t kinds[] = {KIND_RANGE_FUNC, KIND_REAL, KIND_RANGE_FUNC, KIND_RANGE_POLAR, KIND_RANGE_POLAR, KIND_LIST};
    for (int16_t kind : kinds) list.entries[list.count++].kind = kind;
    list.entries[4].mark = 0xFF;   // the second polar range was marked by hand
    group_mark_every(list);
    std::string marks;
    for (int i = 0; i < list.count; ++i) marks += list.entries[i].mark ? '1' : '0';
    EXPECT_EQ(marks, "110011");
}

}  // namespace
