// cli.h: the command-line front end: `zevo47 COMMAND [OPTIONS] [ARGS]`.
//
// Principles of operation: one word picks a command (send, receive,
// screen, list, show, export, import, print, comment, group, ungroup,
// ports, help); the options all commands share may stand before it
// (zevo47 -q --settings=F list), and everything after it is that command's
// options and arguments. A word of letters that is no command is a usage
// error with the command meant ("'lsit' is not a command; did you mean
// 'list'?"), never the full-screen program.
// The command line uses the same rules as the screens (the core), never
// reads the keyboard and never draws: results go to standard output, one
// line per variable or file ("L1 LIST Done"), errors to standard error
// with the path and the system's reason, and a progress line to standard
// error only while it is a terminal. Names the screens would ask about are
// settled by --on-exists or reported, never guessed.
//
// Exit status: 0 everything done; 1 something was not done (skipped,
// refused, failed); 2 a usage error; 3 the link could not be used (port,
// cable, a calculator that never answers); 130 interrupted by Ctrl-C; 143
// or 129 ended by SIGTERM or SIGHUP (the shell's status of a program ended
// by that signal).
//
// The configuration that the full-screen program keeps (the settings file
// with its COM port and printer type) comes from the application through
// CliHost, so this layer reads no settings itself. Like ls and cp, the
// commands work in the current directory unless told otherwise (--dir, -o);
// the full-screen program's data directory is its own.
#pragma once

enum : int { CLI_DONE = 0, CLI_NOT_DONE = 1, CLI_USAGE = 2, CLI_NO_LINK = 3, CLI_INTERRUPTED = 130 };

// What the application knows: the settings record's values and the
// device mapping of the full-screen program (its data directory is no
// concern of the commands, which work in the current directory).
struct CliConfig {
    int com_port;                // 1..4
    int printer_type;            // 0 Epson compatible, 1 LaserJet compatible
    const char* com_device[5];   // index 1..4: the device behind COMn
    const char* lpt1_target;     // device, file, "|command", or "" (no printer)
};

struct CliHost {
    // Reads the settings (settings_path: --settings=FILE, or nullptr for
    // the default place) into *out; the current directory is left as it
    // was. Gives 0, -1 with a message in error (error_size bytes), or -2
    // with one when the named file is refused (missing, or not a settings file).
    int (*load_config)(const char* settings_path, CliConfig* out, char* error, int error_size);
};

// The place in argv of the command word, or 0 when the arguments are the
// full-screen program's. The first argument that is no option (nor the
// value of one) is the command word when it is a word of letters other
// than c1..c4, ep and lj; a known command or not (cli_main says which
// commands there are).
int cli_command_word(int argc, char* const* argv);

// Runs the command argv[word] with the options before it and its
// arguments after it; gives the exit status.
int cli_main(int argc, char** argv, int word, const CliHost* host);

// The lines that `zevo47 --help` adds: the list of commands.
const char* cli_commands_help();
