// cli_varfile.h: a variable file as the command line reads it for list,
// show and the checks before a send: its bytes, whether it is valid and,
// if not, why, its kind and its variables.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "core/job_check.h"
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

// Checks that path's last component is a group file's name: a name the
// screens' name prompt takes (naming_is_prompt_name, core/naming.h), then
// .47G. Gives 0, or CLI_USAGE after the complaint, which says the rule.
int cli_group_name_check(const CliContext& ctx, const std::string& path);

// Reads and checks the file at path. Gives 0, or the errno of the failing
// read (nothing filled in).
int cli_varfile_read(const std::string& path, CliVarFile* out);
// The same for path relative to the open directory dir_fd (AT_FDCWD: the current one).
int cli_varfile_read_at(int dir_fd, const std::string& path, CliVarFile* out);

// Reads the file a job is given at operand and checks it by the job's rule
// (job_check_file, core/job_check.h; check holds what the files before it
// took). With read given, standard input and a pipe are taken too (from
// memory; *read gets the path the file is read from; such an input has no
// name, so no extension to match); without, only a file of that name.
// Gives RES_OK with the file in *var, or after the complaint
// RES_CANNOT_OPEN (no regular file that can be read: missing, a folder, no
// permission) or RES_INVALID_FILE (it cannot go: invalid, another kind
// than its extension's, a second range of a kind, a backup or group as a
// group's member).
int16_t cli_varfile_check(CliContext& ctx, JobCheck& check, const std::string& operand, CliVarFile* var,
                          std::string* read = nullptr);
// Reads and checks the files of a job in order (each as cli_varfile_check
// with read), then that each is named once; true with them in *vars and
// where each is read in *paths, false after the complaint about the first
// that cannot go.
bool cli_varfile_check_all(CliContext& ctx, JobCheckFor purpose, const std::vector<std::string>& operands,
                           std::vector<std::string>* paths, std::vector<CliVarFile>* vars);
