// job_rows.cpp: the rows of a job (see job_rows.h).
#include "core/job_rows.h"

#include <cstdio>
#include <cstring>

#include "core/result.h"
#include "core/varfile.h"

// The setters below all reach their row through this check, so without a table, or with index 502,
// they store nothing.
StatusRow* job_rows_at(const CoreContext& cx, int index) {
    if (!cx.rows || index < 0 || index >= STATUS_ROWS_MAX) return nullptr;
    return &cx.rows->row[index];
}

void job_rows_name(const CoreContext& cx, int index, const char* name) {
    StatusRow* r = job_rows_at(cx, index);
    if (!r) return;
    // Clearing all 10 bytes first supplies the terminator: at most 8 are copied, so the last two
    // stay zero. A name pointing into this same row would be wiped before it is read.
    std::memset(r->name, 0, sizeof r->name);
    std::memcpy(r->name, name, strnlen(name, sizeof r->name - 2));
}

void job_rows_set(const CoreContext& cx, int index, int16_t status, int16_t kind, uint16_t size, const char* name) {
    StatusRow* r = job_rows_at(cx, index);
    if (!r) return;
    r->status = status;
    r->kind = kind;
    r->size = size;
    job_rows_name(cx, index, name);
}

void job_rows_result(const CoreContext& cx, int index, int16_t code) {
    // The code is stored before the report, because the front end gets only the context and index
    // and finds the result in the row.
    if (StatusRow* r = job_rows_at(cx, index)) {
        r->status = code;
        frontend_row_result(cx, index);
        return;
    }
    frontend_row_status(cx, index, result_word(code));   // unrecorded: the word alone
}

int16_t job_rows_file_name(const StatusRow& row, char* out, size_t out_size) {
    if (out_size == 0) return -1;
    char letter = kind_letter(row.kind);
    if (!letter) {
        std::snprintf(out, out_size, "%s", row.name);
        return row.kind;
    }
    // A full name needs 13 bytes: 8, then 4 for ".47" and the letter, then the NUL. A smaller
    // buffer gets a cut name and still 0.
    std::snprintf(out, out_size, "%.8s.47%c", row.name, letter);
    return 0;
}
