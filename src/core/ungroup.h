// ungroup.h: the job Ungroup: one group file's variables, each stored as a
// file of its own.
//
// Ungroup reads the group file its front end names (core/job_files.h),
// walks it into one row per variable (cx.rows, core/job_rows.h) and saves
// each variable under its own name with a fresh comment, going through
// every naming question. Saving stops at EXIT, a full disk or a disk error;
// what was stored before stays. Progress goes to the front end: row 0
// says "UnGroup " while the group is read; then each row is added, says
// "Storing" and gets its result.
#pragma once
#include "core/frontend.h"
#include "core/job_files.h"
#include "core/varfile.h"

// Ungroups the group file: its row 0 says "UnGroup " while it is read into
// buffer (and why, when it cannot be); then one row per variable from row
// 0, each stored as a file of its own in store_dir (an absolute folder;
// nullptr: where the group lies) until EXIT, a full disk, a disk error or a
// stop. Gives the rows attempted, or 0 when the group could not be read.
int ungroup_file(const CoreContext& cx, const JobFile& group, const char* store_dir, DataBuffer& buffer);
