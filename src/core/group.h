// group.h: the job Group over the files its front end names
// (core/job_files.h), with its rows in the job's rows (cx.rows,
// core/job_rows.h), and the marking rules of the file list.
//
// Group joins the data sections of its files, in order, into one new group
// file: at most one range of each range kind can be grouped, since the
// calculator keeps one range of each kind. Each file gets one row; after
// the last, a blank row and the group row close the list, and the group
// file is written by varfile_save. The first file that cannot be taken
// ends the grouping and no group file is written.
//
// Progress goes to the front end: row_added before a row is first shown,
// row_status with its activity word (Grouping) and then its result.
#pragma once
#include <cstdint>

#include "core/filelist.h"
#include "core/frontend.h"
#include "core/job_files.h"
#include "core/varfile.h"

// The marking rule of Group and Send on a list (core/filelist.h), whose
// marks are its holder's selection, keeps the job's rule of one range of
// each kind (core/job_check.h): toggles entry index's mark; marking a range
// takes the mark off every other marked range of its kind, each of which is
// handed to unmarked (may be nullptr).
void group_mark_toggle(FileList& list, int index, void (*unmarked)(int index));
// Marks every entry, but only one range of each range kind (the one
// already marked, or else the first in list order).
void group_mark_every(FileList& list);

// Groups files (count of them, in order) into the new group file out
// (its name with ".47g" or ".47G", its row name the group's name) in buffer:
// one row each from row 0, "Grouping" and then its result; after the last
// a blank row and the group's row, whose status is varfile_save's result.
// The first file that cannot be taken ends the grouping, and no group file
// is written then, nor when nothing was taken or the front end asked to
// stop. Gives the number of rows used.
int group_files(const CoreContext& cx, const JobFile* files, int count, const JobFile& out, DataBuffer& buffer);
