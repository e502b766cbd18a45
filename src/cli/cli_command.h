// cli_command.h: what every command of the command line shares: its
// parsed arguments, the run's context, the result lines and messages.
//
// A command is a row of the command table (cli.cpp): its word, its usage
// and help text, the options it takes and its run function. The parser
// (cli_args.cpp) turns argv into options and operands by that row, so a
// run function only reads what it was given; a mistake in the arguments
// is a usage error (exit 2) before anything is opened.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/cli.h"

// One option of a command: "--name" with an optional one-letter form
// ("-o"); takes_value options read the next argument or "=VALUE".
struct CliOptionDesc {
    const char* name;   // without the dashes
    char short_name;    // 0 for none
    bool takes_value;
};

struct CliArgs {
    std::vector<std::pair<std::string, std::string>> options;   // in order; flags have ""
    std::vector<std::string> operands;
    int com_word = 0;   // c1..c4 among the operands of a link command (taken out), 0 when none

    bool has(const char* name) const;
    // The last value given for name, or nullptr.
    const char* value(const char* name) const;
};

struct CliCommand;

// The run of one command.
struct CliContext {
    const CliCommand* command;
    const CliHost* host;
    CliArgs args;
    bool quiet;         // --quiet: no progress line
    bool progress;      // standard error is a terminal and not --quiet
    int start_dir;      // descriptor of the directory the program was started in
    std::string start_path;   // its absolute name
    int status;         // the exit status so far (CLI_DONE or CLI_NOT_DONE)
    bool config_loaded;
    CliConfig config;
};

struct CliCommand {
    const char* word;
    const char* synopsis;   // after "zevo47 WORD "
    const char* summary;    // one line for the list of commands
    const char* help;       // the option descriptions
    const CliOptionDesc* options;
    int option_count;
    int min_operands, max_operands;   // max -1: any number
    bool link;                        // takes --port, --comN=, c1..c4
    int (*run)(CliContext& ctx);
};

// Parses argv[first..argc) for command into out. Gives 0, or -1 with the
// complaint in error.
int cli_args_parse(const CliCommand& command, int argc, char** argv, int first, CliArgs* out, std::string* error);

// Messages on standard error, "zevo47 WORD: " in front; gives the status to end with.
int cli_error(const CliContext& ctx, int status, const char* format, ...) __attribute__((format(printf, 3, 4)));
// A usage error: the complaint and the hint to --help; gives CLI_USAGE.
int cli_usage(const CliContext& ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The complaint about a path: "PATH: reason" with the system's reason for errno_value.
int cli_path_error(const CliContext& ctx, int status, const char* path, int errno_value);

// Calculator characters as UTF-8 through the character set's map (never a raw byte).
std::string cli_calc_text(const uint8_t* codes, size_t n);
std::string cli_calc_text(const char* codes);
// A path of this system for the terminal: as it is when it is UTF-8
// text; otherwise (a name made from a calculator name) each byte through
// the character set's map, so no raw byte reaches the terminal.
std::string cli_path_text(const std::string& path);
// A status word or kind label without its padding blanks.
std::string cli_trimmed(const char* text);

// One result line on standard output: "NAME KIND Status" (name through the
// character set's map); a result other than RES_OK marks the run not done.
void cli_result_line(CliContext& ctx, const char* name, int16_t kind, int16_t result);
// The same for a line whose name is a path on this system (shown as it is).
void cli_result_path_line(CliContext& ctx, const char* path, int16_t kind, int16_t result);
// The same with a label of the command's own (e.g. "PNG").
void cli_result_label_line(CliContext& ctx, const char* path, const char* label, int16_t result);

// Shows text as the progress line on standard error when ctx.progress;
// result lines and messages rub it out first.
void cli_progress(const CliContext& ctx, const char* text);
void cli_progress_clear();

// Says why a file could not be stored under its name (a directory or a
// device of that name, the system's reason), for RES_CANNOT_OPEN; file is in
// the current directory, dir as the user named it.
void cli_explain_store(const CliContext& ctx, const std::string& dir, const char* file, int16_t result);

// The settings the application keeps; loaded at the first call. Gives 0,
// or -1 after the message.
int cli_config(CliContext& ctx, const CliConfig** out);

// What --on-exists says.
enum CliOnExists { ON_EXISTS_FAIL, ON_EXISTS_SKIP, ON_EXISTS_OVERWRITE, ON_EXISTS_RENAME };
// Reads --on-exists (default fail); -1 after a usage complaint.
int cli_on_exists(CliContext& ctx, CliOnExists* out);

// The user pressed Ctrl-C (set by the signal handler, kept for the whole run).
bool cli_interrupted();
