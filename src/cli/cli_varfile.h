// cli_varfile.h: a variable file as the command line reads it for list,
// show and the checks before a send: its bytes, whether it is valid and,
// if not, why, its kind and its variables.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/varfile.h"

struct CliVariable {
    std::string name;   // calculator characters (ranges by their fixed names)
    FileKind kind;
};

struct CliVarFile {
    std::vector<uint8_t> image;
    bool valid = false;
    std::string reason;   // why it is not valid
    FileKind kind = -1;   // from the first variable (a group by its extension; without one, by holding
                          // more than one variable), else from the extension
    std::string comment;  // calculator characters, up to the first NUL, without the blanks that pad it
    std::vector<CliVariable> variables;
};

// The FileKind of a name's ".47x" extension (R: the function range), or -1.
FileKind cli_kind_of_extension(const std::string& name);
// True when name has a ".47x" extension of a variable file.
bool cli_is_varfile_name(const std::string& name);

// True when the name before the extension of path's last component is a
// name the screens' name prompt takes (naming_is_prompt_name, core/naming.h).
bool cli_is_prompt_name(const std::string& path);

// Reads and checks the file at path. Gives 0, or the errno of the failing
// read (nothing filled in).
int cli_varfile_read(const std::string& path, CliVarFile* out);
// The same for path relative to the open directory dir_fd (AT_FDCWD: the current one).
int cli_varfile_read_at(int dir_fd, const std::string& path, CliVarFile* out);
