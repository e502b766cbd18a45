// file_type.h: what kind of thing stands at a path, in words for a message.
//
// A message about a path that is not what the program wanted there (an
// output name, a lock file) names what it found: "a directory", "a FIFO",
// "a symbolic link to a missing file" and so on.
#pragma once
#include <sys/types.h>

// The kind of file of an lstat() mode: "a regular file", "a directory",
// "a FIFO", "a socket", "a character device", "a block device", "a symbolic
// link", or "an unknown kind of file".
const char* file_type_text(mode_t mode);
// The kind of what stands at path without following a last symbolic link
// ("a symbolic link to a missing file" when the link leads nowhere, "a
// symbolic link" otherwise); nullptr when nothing is there (errno set).
const char* file_type_at(const char* path);
