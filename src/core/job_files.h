// job_files.h: the files a job works through, as its front end names them.
//
// Principles of operation: a job over files (group, ungroup, print, comment)
// takes them as a list of JobFile in the order they are to be done. The
// screens name the marked files of their list, all in the data directory;
// the command line names its arguments, which may lie in several folders:
// a file with a folder of its own is reached by entering that folder before
// the file is opened (the file services work in the current directory), so
// a job may leave the current directory elsewhere and its caller goes back.
//
// Interface summary:
//   JobFile                      folder, name, kind and row name of one file
//   job_files_enter(file)        makes the file's folder the current one
#pragma once
#include <cstdint>

struct JobFile {
    const char* dir;        // its folder: nullptr or "" for the current one, else an absolute path
    const char* name;       // its name there (the name on disk, or one the file services resolve)
    int16_t kind;           // its FileKind as listed: KIND_GROUP for a group file, else its first variable's
    const char* row_name;   // the name its row shows (cut to 8 characters)
};

// Enters the folder of the file when it has one: 0, or -1 with errno set
// when it cannot be entered (the current directory is then unchanged).
int job_files_enter(const JobFile& file);
