// ungroup.cpp: the job Ungroup (see ungroup.h).
#include "core/ungroup.h"

#include "core/activity.h"
#include "core/filelist.h"
#include "core/job_rows.h"
#include "core/result.h"

// Stores the variables of rows 0 to count - 1, which lie back to back in
// data; gives the rows attempted.
static int ungroup_store(const CoreContext& cx, int count, const uint8_t* data) {
    int attempted = 0;
    for (int r = 0; r < count; ++r) {
        StatusRow* row = job_rows_at(cx, r);
        if (!row || frontend_stop_requested(cx)) break;
        frontend_row_added(cx, r);
        frontend_row_status(cx, r, activity_word(ACTIVITY_STORING));
        // Counted before the save, so a row whose save fails is included.
        ++attempted;
        char name[FILE_NAME_SIZE];
        job_rows_file_name(*row, name, sizeof name);
        int16_t result = varfile_save(cx, name, data, row->size, row->kind, r);
        // The size covers the whole entry, header and both length words: a one-letter name with 10
        // data bytes gives 5 + 4 + 10 = 19. Stepping whatever the result keeps later rows aligned
        // with their data.
        data += row->size;
        job_rows_result(cx, r, result);
        // Any other result is only noted on its row, and the next variable is tried.
        if (result == RES_NOT_ACCEPTED || result == RES_DISK_ERROR || result == RES_DISK_FULL) break;
    }
    return attempted;
}

int ungroup_file(const CoreContext& cx, const JobFile& group, const char* store_dir, DataBuffer& buffer) {
    job_rows_set(cx, 0, RES_BLANK, group.kind, 0, group.row_name);
    frontend_row_status(cx, 0, "UnGroup ");
    uint16_t length = 0;
    int16_t r = job_files_enter(group) == 0 ? varfile_append_section(cx, group.name, buffer, 0, &length)
                                            : int16_t{RES_CANNOT_OPEN};
    int16_t rows = RES_INVALID_FILE;
    if (r == RES_OK) rows = varfile_index_section(cx, buffer, length);
    if (r == RES_OK && rows < 0) {
        // More variables than the table holds: nothing is stored.
        r = RES_INVALID_FILE;
        // Indexing has already overwritten row 0 with the first variable, so the group's name goes
        // back before the failure is reported there.
        job_rows_set(cx, 0, r, group.kind, length, group.row_name);
    }
    // The store folder is entered only after the group has been read from its own folder.
    if (r == RES_OK && job_files_enter(JobFile{store_dir, "", KIND_GROUP, ""}) != 0) r = RES_CANNOT_OPEN;
    if (r != RES_OK) {
        job_rows_result(cx, 0, r);
        return 0;
    }
    // Indexing fills name, kind and size but leaves the status alone, so row 0 still carries the
    // one from the reading phase.
    if (StatusRow* row = job_rows_at(cx, 0)) row->status = r;
    return ungroup_store(cx, rows, buffer);
}
