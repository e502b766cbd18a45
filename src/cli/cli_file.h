// cli_file.h: paths of this system for the command line: the directory of
// a file for the core's file calls, input checks, and output files that
// appear whole or not at all.
//
// The core works on names in the current directory (the data directory of
// the screens); a command that is given a path goes to the path's
// directory and hands the core its last component, and goes back to the
// directory it was started in afterwards.
//
// An output file is written under a hidden temporary name in its own
// directory and takes its name only when every byte is on the disk, so a
// full disk, a failing write or Ctrl-C never leaves a part-written file,
// nor spoils the file it replaces. An existing name (found without regard
// to case, as the data directory's names are) is settled by --on-exists.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "core/job_check.h"
#include "core/job_files.h"

// Goes to the directory of path (relative to the start directory) and
// puts the last component into *base. Gives 0, or -1 after the complaint.
int cli_enter_dir_of(CliContext& ctx, const std::string& path, std::string* base);
// Goes to directory dir (relative to the start directory); 0 or -1 after the complaint.
int cli_enter_dir(CliContext& ctx, const char* dir);
// Goes back to the start directory.
void cli_leave(CliContext& ctx);

// A file named on the command line as a core job takes it (core/job_files.h):
// its folder made absolute from the start directory, its last component.
struct CliJobFile {
    std::string dir, name, row_name;
    int16_t kind = -1;
    JobFile file() const { return JobFile{dir.c_str(), name.c_str(), kind, row_name.c_str()}; }
};
CliJobFile cli_job_file(const CliContext& ctx, const std::string& path, int16_t kind, const std::string& row_name);
// The path of name in the current directory as seen from the start
// directory ("data/X.47N"; an absolute one outside it).
std::string cli_here_path(const CliContext& ctx, const std::string& name);

// Checks that path names a regular file that can be read; 0, or -1 after
// the complaint ("PATH: Is a directory", the system's reason).
int cli_check_input(CliContext& ctx, const std::string& path);
// The same check said in words: "" when path names a regular file that can
// be read, else why not (the system's reason, "not a regular file").
std::string cli_input_fault(const std::string& path);
// Opens path for reading when it is a regular file; gives the descriptor,
// or -1 with errno set (EISDIR, EINVAL for a device, FIFO or socket).
int cli_open_regular(const std::string& path);
// True when both paths name one existing file.
bool cli_same_file(const std::string& a, const std::string& b);
// The file at path as the check that each file is named once sees it
// (job_check_named_once): its device and inode, none when it is not there.
JobCheckFile cli_file_identity(const std::string& path);
// Checks that no file is named twice (the same file under two names too;
// shown, when given, names them for the complaint); 0, or -1 after the
// complaint.
int cli_check_distinct(CliContext& ctx, const std::vector<std::string>& paths, const std::vector<std::string>& shown = {});

// The name for --on-exists rename: the first of taken's stem with a number
// at its end (the stem cut so that it stays within stem_max characters, the
// calculator's 8 for a variable's name: "COPYDISP.TIF" -> "COPYDIS1.TIF",
// "COPYDIS2.TIF", ...; std::string::npos: never cut), with taken's
// extension, of at most max_length characters, that no entry of the current
// directory has in any case; "" when none is free. *stem, when given, gets
// the numbered stem alone.
std::string cli_free_name(const std::string& taken, size_t max_length, std::string* stem = nullptr,
                          size_t stem_max = 8);
// Gives the real name of a file in the current directory that equals
// name without regard to case, or "" when there is none.
std::string cli_existing_name(const std::string& name);
// Why what stands at the existing name (in the current directory) cannot
// be an output file: "" for a regular file (or a link to one, or nothing
// there any more), else "Is a directory" or "is a FIFO, not a regular
// file", "is a symbolic link to a missing file, not a regular file", ...
std::string cli_not_regular(const std::string& existing);

// An output file being written: from cli_out_open to cli_out_commit or
// cli_out_abandon the current directory is the output's own.
// What an output holds, for standard output: a text (export) reaches a
// file or pipe byte for byte, and a terminal as cli_terminal_stream shows
// it: a text in calculator codes (the text layout of numbers and strings)
// with each byte that is no ASCII text through the character set's map, as
// the screen shows it; a UTF-8 text (a program's text, CSV, JSON) as the
// UTF-8 it is, only its control bytes and stray bytes mapped. Data (an
// image) is never written to a terminal.
enum CliOutKind { CLI_OUT_DATA, CLI_OUT_TEXT, CLI_OUT_UTF8 };

struct CliOutFile {
    std::string path;   // as given, renamed by --on-exists rename, or spelled as the file it replaces
    int fd = -1;        // a handle of the file services (platform/dosfile.h)
    std::string base, temp, replaces;   // replaces: the existing real name when overwriting
    bool to_stdout = false;
    bool to_terminal = false;           // standard output is a terminal (a text's bytes are mapped)
    CliOutKind kind = CLI_OUT_DATA;
    std::string carry;                  // to a terminal: the bytes the next write may complete
};

enum : int { CLI_OUT_OPEN = 0, CLI_OUT_FAILED = -1, CLI_OUT_SKIPPED = 1 };
// Opens an output file ("-": standard output). Gives CLI_OUT_OPEN,
// CLI_OUT_SKIPPED (it exists and --on-exists said skip) or CLI_OUT_FAILED
// after the complaint (it exists and --on-exists said fail, the system's
// reason, data for a terminal, or standard output under --json, which
// holds the results).
int cli_out_open(CliContext& ctx, const std::string& path, CliOnExists on_exists, CliOutFile* out,
                 CliOutKind kind = CLI_OUT_DATA);
// Whether standard output can take an output of the kind (see cli_out_open);
// 0, or -1 after the complaint. For a command to ask before it starts.
int cli_out_check_stdout(CliContext& ctx, CliOutKind kind);
// Writes n bytes; 0, or -1 with errno set.
int cli_out_write(CliOutFile* out, const void* bytes, size_t n);
// Puts the file on the disk under its name; 0, or -1 after the complaint (the temporary file removed).
int cli_out_commit(CliContext& ctx, CliOutFile* out);
// Removes the temporary file (a failed or interrupted output); the caller goes back with cli_leave.
void cli_out_abandon(CliOutFile* out);
// Writes a whole file in one go (open, write, commit; *path takes a new
// name); gives RES_OK, RES_SKIPPED, RES_ABORT (Ctrl-C: nothing stored), or
// RES_NOT_ACCEPTED / RES_DISK_FULL / RES_DISK_ERROR after the complaint.
int16_t cli_out_whole(CliContext& ctx, std::string* path, CliOnExists on_exists, const void* bytes, size_t n);

// The path to read for an input operand: the operand itself, or for "-"
// (standard input: a pipe, a terminal or a file alike) and for a named
// pipe or FIFO (`<(...)`, as cat and jq read them) what it gives, taken
// whole into a file in memory first (at most CLI_INPUT_MAX bytes), so that
// readers that open a path read it as any file. Standard input is read
// once; a second "-" is the same file (cli_check_distinct says it is
// named twice). *streamed, when given, says whether the input was so taken:
// it has no name of its own, so no extension to match. Gives 0, or -1
// after the complaint.
constexpr size_t CLI_INPUT_MAX = 64u << 20;
int cli_input_path(CliContext& ctx, const std::string& operand, std::string* path, bool* streamed = nullptr);
// cli_input_path and then cli_check_input of the path to read: what every
// command does with a file it reads. Gives 0, or -1 after the complaint.
int cli_input_open(CliContext& ctx, const std::string& operand, std::string* path, bool* streamed = nullptr);

