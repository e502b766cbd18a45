// comment.cpp: the job Modify File Comment (see comment.h).
#include "core/comment.h"

#include "core/job_rows.h"
#include "core/result.h"

int comment_files(const CoreContext& cx, const JobFile* files, int count, const char* comment, DataBuffer& buffer) {
    int rows = 0;
    for (int i = 0; i < count && !frontend_stop_requested(cx); ++i) {
        const JobFile& f = files[i];
        job_rows_set(cx, rows, RES_BLANK, f.kind, 0, f.row_name);
        frontend_row_added(cx, rows);
        int16_t r = job_files_enter(f) == 0 ? varfile_rewrite_comment(cx, f.name, comment, buffer) : int16_t{RES_CANNOT_OPEN};
        job_rows_result(cx, rows++, r);
    }
    return rows;
}
