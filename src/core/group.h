// group.h: the rules of Group, Ungroup and Modify File Comment on the
// FileList (core/filelist.h) and the job's rows (cx.rows, core/job_rows.h).
//
// Group joins the data sections of the marked files, in list order, into
// one new group file: at most one range of each range kind can be marked,
// since the calculator keeps one range of each kind. Each marked file gets
// one StatusRow; after the last, a blank row and the group row close the
// list, and the group file is written by save_var_file. The first file that
// cannot be taken ends the grouping and no group file is written.
//
// Ungroup reads one marked group file into the DataBuffer, walks it into
// one StatusRow per variable and saves each variable under its own name
// with a fresh comment, going through every naming question. Saving stops
// at EXIT, a full disk or a disk error; what was stored before stays.
//
// A comment is rewritten in place in the file of one entry (rewrite_comment)
// and, when that worked, in the entry.
//
// Progress goes to the front end: row_added before a row is first shown,
// row_status with its activity word (Grouping, Storing; "UnGroup " while a
// group file is read) and then its result.
#pragma once
#include <cstdint>

#include "core/frontend.h"

// Group: toggles entry index's mark; marking a range takes the mark off
// every other marked range of its kind, each of which is handed to
// unmarked (may be nullptr).
void group_mark_toggle(int index, void (*unmarked)(int index));
// Group: marks every entry, but only one range of each range kind (the one
// already marked, or else the first in list order).
void group_mark_every();
// Ungroup: selects entry index alone, or unselects it.
void ungroup_mark_only(int index);

// Groups the marked files into the group file name (1 to 8 characters,
// ".47g" is added) from row 0 of cx.rows on. Gives the number of rows used.
int group_marked_files(const CoreContext& cx, const char* name);

// Reads the marked group file into the DataBuffer and walks it into the
// status rows from row 0. Gives the number of variables, or 0 when the
// group could not be read (row 0 then tells why).
int ungroup_read(const CoreContext& cx);
// Stores the variables of rows 0 to count - 1; gives the rows attempted.
int ungroup_store(const CoreContext& cx, int count);

// Writes the 42 characters of text as the comment of FileList entry index,
// in its file and then in the entry. Gives rewrite_comment's result.
int16_t comment_set(const CoreContext& cx, int16_t index, const char* text);
