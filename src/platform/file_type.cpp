// file_type.cpp: the kind of a file in words (see file_type.h).
#include "platform/file_type.h"

#include <sys/stat.h>

#include <cerrno>

// Puts a file's type bits into words for messages; the path version uses lstat so that a link is
// reported as itself, then stat to see whether it leads anywhere.
const char* file_type_text(mode_t mode) {
    switch (mode & S_IFMT) {
    case S_IFREG: return "a regular file";
    case S_IFDIR: return "a directory";
    case S_IFIFO: return "a FIFO";
    case S_IFSOCK: return "a socket";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFLNK: return "a symbolic link";
    default: return "an unknown kind of file";
    }
}

const char* file_type_at(const char* path) {
    struct stat st;
    if (lstat(path, &st) != 0) return nullptr;
    if (S_ISLNK(st.st_mode)) {
        struct stat target;
        // Only ENOENT and ENOTDIR mean a missing target; a link loop (ELOOP) still gives the plain
        // text.
        if (stat(path, &target) == 0 || (errno != ENOENT && errno != ENOTDIR)) return "a symbolic link";
        return "a symbolic link to a missing file";
    }
    return file_type_text(st.st_mode);
}
