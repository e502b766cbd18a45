// job_files.cpp: reaching a job's files (see job_files.h).
#include "core/job_files.h"

#include <unistd.h>

int job_files_enter(const JobFile& file) {
    if (!file.dir || !file.dir[0]) return 0;
    return chdir(file.dir) == 0 ? 0 : -1;
}
