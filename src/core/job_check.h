// job_check.h: what a job over files may be given, checked before it
// starts.
//
// Principles of operation: a file goes to a job only when it is a valid
// variable file (var_check_image) whose extension names the kind of its
// contents (every range kind shares the letter R; a ".47G" file is a group
// whatever it holds; a file without a name, read from standard input or a
// pipe, is of its contents' kind). A send or a group takes at most one range of each
// kind, since the calculator keeps one range of each kind: the ranges of
// every variable count, a group's members too. A group takes no backup and
// no group as a member. No file is named twice. The command line checks its
// arguments by this rule before a send, a group, a comment or an ungroup;
// the screens, whose lists hold only sound files of one folder, keep its
// range part while the user marks (group_mark_toggle, group_mark_every,
// core/group.h).
//
// Interface summary:
//   JobRanges, job_check_take_range(ranges, kind)   one range of each kind
//   JobCheckFile                     one file as its front end read it
//   JobCheck, job_check_file(check, file)           the checks of one file, in order
//   job_check_named_once(files, n)   the first file named a second time
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/kind.h"
#include "core/varfile.h"

// The range kinds taken so far.
struct JobRanges {
    bool taken[KIND_COUNT] = {};
};
// Takes kind: false when it is a range kind and a range of that kind is
// taken already; a kind that is no range is always taken.
bool job_check_take_range(JobRanges& ranges, FileKind kind);

// What the files are checked for.
enum JobCheckFor : int16_t {
    JOB_CHECK_SEND = 0,    // a send: sound files, one range of each kind
    JOB_CHECK_GROUP = 1,   // a group's members: no backup or group, one range of each kind
    JOB_CHECK_ONE = 2,     // one file for comment or ungroup: sound and of its extension's kind
};

// Why a file cannot go, in the order of the checks.
enum JobCheckFault : int16_t {
    JOB_CHECK_OK = 0,
    JOB_CHECK_INVALID = 1,       // no valid variable file (JobCheck::why says which rule it breaks)
    JOB_CHECK_EXTENSION = 2,     // its extension names no kind, or another than its contents'
    JOB_CHECK_NO_MEMBER = 3,     // a backup or group file as a group's member
    JOB_CHECK_RANGE_TWICE = 4,   // a second range of one kind
};

// One file as its front end read it.
struct JobCheckFile {
    const uint8_t* image = nullptr;   // the file's bytes
    size_t size = 0;
    FileKind extension = -1;          // the kind its name's extension names, -1 when none
    uint64_t device = 0, inode = 0;   // which file it is (both 0: not known)
    bool nameless = false;            // it has no name (standard input, a pipe): no extension to match,
                                      // its kind is its contents'
};

// The checks of the files of one job, one file after another.
struct JobCheck {
    JobCheckFor purpose = JOB_CHECK_SEND;
    JobRanges ranges{};
    FileKind kind = -1;   // the kind of the last file checked (KIND_GROUP for a group file), -1 when invalid
    VarCheck why{};       // the broken rule of the last file found invalid
};

// Checks the next file of the job: JOB_CHECK_OK, or why it cannot go
// (check.kind and check.why tell more). The ranges of a file that goes are taken.
JobCheckFault job_check_file(JobCheck& check, const JobCheckFile& file);
// The index of the first file that is one named earlier (by device and
// inode), or -1 when each is named once.
int job_check_named_once(const JobCheckFile* files, int count);
