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
#include <map>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_args.h"

struct CliCommand;

// What a run reported: its results by status word and its messages.
struct CliTally {
    int results = 0, done = 0;
    std::map<std::string, int> words;
    std::vector<std::string> messages;
};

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
    bool json;          // --json: results as JSON lines
    mutable CliTally tally;   // what was reported, for the summary
    std::string stdin_copy;   // standard input once read whole (cli_input_path), or ""
    bool results_on_stderr = false;   // standard output carries the print job (--lpt1 -): results go to standard error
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
// Any text for the terminal: UTF-8 text kept, each byte that starts no
// printable UTF-8 character (a control character, C0 or C1, a stray byte)
// through the character set's map.
std::string cli_terminal_text(const std::string& s);
// A piece of a text on its way to a terminal (an export on standard
// output), as the terminal is to show it: line ends (LF, CR LF) and tabs
// kept; for UTF-8 text (utf8: a program's text, CSV, JSON) every printable
// UTF-8 character kept, for calculator codes (the text layout of numbers
// and strings) every printable ASCII character kept; every other byte (a
// control character, a calculator code, a stray byte) through the
// character set's map, so no control byte reaches the terminal. carry
// holds what the next piece may complete (a character cut between two
// pieces, a CR before its LF); last says that no piece follows.
std::string cli_terminal_stream(const char* bytes, size_t n, bool utf8, std::string* carry, bool last);
// True when s is well-formed UTF-8 (control characters allowed).
bool cli_is_utf8(const std::string& s);
// A status word or kind label without its padding blanks.
std::string cli_trimmed(const char* text);

// One result of a command: what it did with one variable or file. Plain,
// one line on standard output: "NAME KIND Status PATH" (the path left out
// when the name is the path itself), e.g. "L1 LIST Done ./L1.47L". Under
// --json, one JSON object a line instead (on standard error while
// standard output carries a print job, --lpt1 -):
//   {"type": "result", "command": "receive", "name": "L1", "kind": "LIST",
//    "status": "Done", "code": 0, "path": "./L1.47L", "bytes": 97}
// ("kind", "path" and "bytes" null when there is none), and after the last
// one the summary object (cli_main). A code other than RES_OK makes the run
// not done.
struct CliResult {
    std::string name;          // exactly: cli_calc_text of a calculator name, or a path as it is (the
                               // text line shows it through cli_path_text)
    std::string kind;          // a kind label without blanks ("LIST"), or the command's own ("PNG"); "" none
    int16_t code = 0;          // the outcome, RES_*
    std::string word;          // the status word; "": the code's own ("Done")
    std::string path;          // the file read or written as the user would name it ("./L1.47L"; "-"
                               // for standard output); "" none
    long long bytes = -1;      // its size in bytes; -1 unknown
    bool judges_run = true;    // false: the code describes the file (list), not what the command did
    std::string plain;         // when set: the plain line(s) written instead of the standard one
    std::string json_more;     // members added to the JSON object, each cli_json_member(key, value)
    bool at_once = true;       // written out at once (a reader may wait for it); false: with the
                               // next ones (a listing's lines come one after another)
    bool path_written = true;  // false: the path was only read (a group's member), so a full disk
                               // is not its fault and no message names it
};
void cli_result(CliContext& ctx, const CliResult& r);

// The usual result lines, each with the path read or written and its size
// (-1 unknown): a variable by its calculator name (mapped) and kind; a file
// by its path, which is then the name; a line with a label of the command's
// own ("PNG") and a name as shown.
void cli_result_line(CliContext& ctx, const char* name, int16_t kind, int16_t result, const std::string& path,
                     long long bytes);
void cli_result_path_line(CliContext& ctx, const std::string& path, int16_t kind, int16_t result, long long bytes);
void cli_result_label_line(CliContext& ctx, const std::string& name, const char* label, int16_t result,
                           const std::string& path, long long bytes);

// dir and file joined as a result line names them: "./L1.47L" for "." and
// "" alike, "out/L1.47L", "/tmp/L1.47L".
std::string cli_path_join(const std::string& dir, const std::string& file);
// The size of the regular file at path (relative to the start directory),
// or -1.
long long cli_file_bytes(const CliContext& ctx, const std::string& path);
// The JSON lines' one layout (every command's results, the summary, a
// help, and the members a command adds): members as ", "key": value", an
// object as {"key": value, "key": value}, a list as [value, value], one
// blank after each colon and comma and none elsewhere.
//   cli_json_object(cli_json_member("type", "\"result\"") + ...)
// A member of key and value (a JSON text already).
std::string cli_json_member(const char* key, const std::string& value);
// An object of members, each written by cli_json_member.
std::string cli_json_object(const std::string& members);
// A list of values (JSON texts).
std::string cli_json_list(const std::vector<std::string>& values);
// s as a JSON string: UTF-8 kept, control characters escaped ("\t",
// "\u001b"), each byte that is no UTF-8 as U+FFFD.
std::string cli_json_string(const std::string& s);
// The JSON member ", "key": value" of a name or path exactly as it is: a
// JSON string of it, and when it is no UTF-8 (a file name of other bytes)
// also ", "key_base64": "..."", its bytes in base64, which gives it back
// whole (`jq -r .path_base64 | base64 -d`).
std::string cli_json_name_member(const char* key, const std::string& value);

// Shows text as the progress line on standard error when ctx.progress;
// result lines and messages rub it out first.
void cli_progress(const CliContext& ctx, const char* text);
void cli_progress_clear();

// Says why a file could not be stored under its name (a directory or a
// device of that name, the system's reason), for RES_CANNOT_OPEN; file is in
// the current directory, dir as the user named it.
void cli_explain_store(const CliContext& ctx, const std::string& dir, const char* file, int16_t result);

// The settings the application keeps; loaded at the first call. Gives 0,
// or after the message -1 (they cannot be read) or -2 (a --settings file
// that is refused: missing, or no settings file; cli_main reads that one
// before the command runs, and ends with a usage error).
int cli_config(CliContext& ctx, const CliConfig** out);

// What --on-exists says.
enum CliOnExists { ON_EXISTS_FAIL, ON_EXISTS_SKIP, ON_EXISTS_OVERWRITE, ON_EXISTS_RENAME };
// Reads --on-exists (default fail); -1 after a usage complaint.
int cli_on_exists(CliContext& ctx, CliOnExists* out);

// The user pressed Ctrl-C (set by the signal handler, kept for the whole run).
bool cli_interrupted();
// For a command that runs until told to stop (receive --watch, screen
// --every): SIGTERM and SIGHUP stop it as Ctrl-C does (a second signal
// ends the program at once).
void cli_stop_on_terminate();
// The interruption was the run's normal end (nothing was cut short): the
// exit status is the command's own, not 130.
void cli_interrupt_ends_run();
