// group.cpp: the rules of Group, Ungroup and Modify File Comment (see group.h).
#include "core/group.h"

#include <cstdio>
#include <cstring>

#include "core/filelist.h"
#include "core/job_check.h"
#include "core/job_rows.h"
#include "core/activity.h"
#include "core/result.h"
#include "core/varfile.h"

void group_mark_toggle(FileList& list, int index, void (*unmarked)(int index)) {
    FileEntry& current = list.entries[index];
    if (kind_is_range(current.kind) && !current.mark) {
        for (int i = 0; i < list.count; ++i) {
            FileEntry& e = list.entries[i];
            if (i == index || !e.mark || e.kind != current.kind) continue;
            e.mark = 0;
            if (unmarked) unmarked(i);
        }
    }
    current.mark ^= 0xFF;
}

void group_mark_every(FileList& list) {
    // The ranges marked already keep their kinds; then every other entry is
    // marked while the rule of one range of each kind lets it go.
    JobRanges ranges;
    for (int i = 0; i < list.count; ++i)
        if (list.entries[i].mark) job_check_take_range(ranges, list.entries[i].kind);
    for (int i = 0; i < list.count; ++i) {
        FileEntry& e = list.entries[i];
        if (!e.mark && job_check_take_range(ranges, e.kind)) e.mark = 0xFF;
    }
}

// Appends the files' data sections to buffer, one row each. Gives the
// number of rows and, in *offset, the bytes assembled; *failed is set when
// a file could not be taken or the front end asked to stop.
static int group_collect(const CoreContext& cx, const JobFile* files, int count, DataBuffer& buffer, uint16_t* offset,
                         bool* failed) {
    int j = 0;
    *offset = 0;
    *failed = false;
    for (int i = 0; i < count; ++i) {
        if (frontend_stop_requested(cx)) {
            *failed = true;
            break;
        }
        const JobFile& f = files[i];
        job_rows_set(cx, j, RES_OK, f.kind, 0, f.row_name);
        frontend_row_added(cx, j);
        frontend_row_status(cx, j, activity_word(ACTIVITY_GROUPING));
        uint16_t length = 0;
        int16_t r = job_files_enter(f) == 0 ? varfile_append_section(cx, f.name, buffer, *offset, &length)
                                            : int16_t{RES_CANNOT_OPEN};
        if (r == RES_OK) {
            job_rows_set(cx, j, RES_OK, f.kind, length, f.row_name);
            *offset = static_cast<uint16_t>(*offset + length);
        }
        job_rows_result(cx, j, r);
        ++j;
        if (r != RES_OK) {
            *failed = true;
            break;
        }
    }
    return j;
}

int group_files(const CoreContext& cx, const JobFile* files, int count, const JobFile& out, DataBuffer& buffer) {
    uint16_t offset = 0;
    bool failed = false;
    int j = group_collect(cx, files, count, buffer, &offset, &failed);
    if (offset == 0 || failed) return j;
    job_rows_set(cx, j, RES_BLANK, KIND_BLANK, 0, "        ");
    frontend_row_added(cx, j++);
    job_rows_set(cx, j, RES_OK, KIND_GROUP, offset, out.row_name);
    frontend_row_added(cx, j);
    char file[FILE_NAME_SIZE];
    std::snprintf(file, sizeof file, "%s", out.name);
    int16_t r = job_files_enter(out) == 0 ? varfile_save(cx, file, buffer, offset, KIND_GROUP, j)
                                          : int16_t{RES_CANNOT_OPEN};
    if (StatusRow* row = job_rows_at(cx, j)) row->status = r;
    return j + 1;
}
