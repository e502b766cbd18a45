// comment.h: the job Modify File Comment: a new comment in place in each of
// the files its front end names (core/job_files.h), only their headers
// rewritten (varfile_rewrite_comment), each with its row (cx.rows).
#pragma once
#include "core/frontend.h"
#include "core/job_files.h"
#include "core/varfile.h"

// Writes the 42 characters of comment as the comment of each of files (each
// read whole into buffer to be checked first), one row each with its
// result (varfile_rewrite_comment's). Gives the number of rows used.
int comment_files(const CoreContext& cx, const JobFile* files, int count, const char* comment, DataBuffer& buffer);
