// job_rows.h: the results of one job, one StatusRow per processed file or
// variable, in a table that the job's caller holds.
//
// Principles of operation: a job (send, receive, group, ungroup, print,
// import, a copy of the display) fills rows from row 0 on and tells the
// front end of every change with the whole row (core/frontend.h): its name,
// kind, size and result code, and the word its status column shows. The
// caller hands the table in its CoreContext (cx.rows) and keeps it after
// the job, so the screens' results view scrolls it and the command line
// prints it. A context without rows runs the rule unrecorded: reports carry
// an empty row, and the rules that walk their rows (receive, ungroup) do
// nothing.
//
// Interface summary:
//   StatusRow, JobRows, STATUS_ROWS_MAX     the row and the table
//   job_rows_at(cx, i)                      row i of the context's table, or nullptr
//   job_rows_set(cx, i, status, kind, size, name)   sets a row's four fields
//   job_rows_name(cx, i, name)              sets a row's name
//   job_rows_result(cx, i, code)            sets a row's result and reports its status word
//   job_rows_file_name(row, out, size)      the file name of a row's variable
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/frontend.h"

// One row of the results.
struct StatusRow {
    int16_t status;    // result code (core/result.h)
    int16_t kind;      // FileKind (core/varfile.h)
    uint16_t size;     // the entry's H + D + 4 (or a file's data-section length)
    char name[10];     // at most 8 characters and a NUL
};
static_assert(sizeof(StatusRow) == 16);

// Room for a full file list (500) and the two closing rows of a group.
constexpr int STATUS_ROWS_MAX = 502;

struct JobRows {
    StatusRow row[STATUS_ROWS_MAX];
};

// Row index of the context's rows; nullptr without rows or outside them.
StatusRow* job_rows_at(const CoreContext& cx, int index);
// Sets a row's four fields (the name cut to 8 characters, zeros after it).
void job_rows_set(const CoreContext& cx, int index, int16_t status, int16_t kind, uint16_t size, const char* name);
// Sets a row's name (cut to 8 characters, zeros after it).
void job_rows_name(const CoreContext& cx, int index, const char* name);
// Gives a row its result code and reports it (row_result).
void job_rows_result(const CoreContext& cx, int index, int16_t code);
// The file name of a row's variable into out (out_size bytes): the row's
// name, ".47" and the kind's letter (R for every range kind). Gives 0, or
// the kind when it has no letter (the name alone is written).
int16_t job_rows_file_name(const StatusRow& row, char* out, size_t out_size);
