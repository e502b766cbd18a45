// job_check.cpp: the checks before a job over files (see job_check.h).
#include "core/job_check.h"

#include "core/result.h"

bool job_check_take_range(JobRanges& ranges, FileKind kind) {
    if (!kind_is_range(kind)) return true;
    if (ranges.taken[kind]) return false;
    ranges.taken[kind] = true;
    return true;
}

// The ranges of every variable of a valid image, taken into ranges; false
// when one of a kind taken already is among them (ranges is then as before).
static bool job_check_take_ranges(JobRanges& ranges, const uint8_t* image) {
    if (image[VF_FIRST_TYPE] == VT_BACKUP) return true;   // a backup's one entry is no range
    JobRanges after = ranges;
    const uint8_t* at = image + VF_DATA;
    const uint8_t* end = at + var_word(image + VF_LENGTH);
    while (at < end) {
        if (!job_check_take_range(after, kind_of_type(at[4]))) return false;
        at += var_word(at) + var_word(at + 2) + 4;   // H + D + 4 bytes, as the check walked them
    }
    ranges = after;
    return true;
}

JobCheckFault job_check_file(JobCheck& check, const JobCheckFile& file) {
    check.kind = -1;
    if (var_check_image(file.image, file.size, &check.why) != RES_OK) return JOB_CHECK_INVALID;
    FileKind contents = kind_of_type(file.image[VF_FIRST_TYPE]);
    check.kind = !file.nameless && file.extension == KIND_GROUP ? static_cast<FileKind>(KIND_GROUP) : contents;
    bool matches = file.extension == check.kind || (kind_is_range(file.extension) && kind_is_range(check.kind));
    if (!file.nameless && (file.extension < 0 || !matches)) return JOB_CHECK_EXTENSION;
    if (check.purpose == JOB_CHECK_ONE) return JOB_CHECK_OK;
    if (check.purpose == JOB_CHECK_GROUP && (check.kind == KIND_BACKUP || check.kind == KIND_GROUP))
        return JOB_CHECK_NO_MEMBER;
    return job_check_take_ranges(check.ranges, file.image) ? JOB_CHECK_OK : JOB_CHECK_RANGE_TWICE;
}

int job_check_named_once(const JobCheckFile* files, int count) {
    for (int i = 1; i < count; ++i) {
        if (files[i].device == 0 && files[i].inode == 0) continue;
        for (int j = 0; j < i; ++j)
            if (files[j].device == files[i].device && files[j].inode == files[i].inode) return i;
    }
    return -1;
}
