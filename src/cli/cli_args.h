// cli_args.h: the options of the program's command line, from tables.
//
// Principles of operation: every option is a typed entry of a table (a
// flag, a text, a location, a whole number in a range, a choice of words),
// with its help, as git's OPT_* entries are. One parser reads argv by a
// table through getopt_long: bundled short options ("-qh"), "--name=VALUE"
// and "--name VALUE", a unique abbreviation of a long name, "--" ending the
// options, a lone "-" an operand; a value is checked by its entry's type
// before anything runs, and every mistake is a message naming the option
// (never a raw byte of it: the bytes that are no text go through the
// character set's map). The help lines of a command or of the full-screen
// program are made from the same table.
//
// The options that the full-screen program and the commands share
// (--settings, --com1 .. --com4, --lpt1) are entries defined once here; a
// location (a device, a printer file, a settings file) named relative is
// tied to the start directory by one rule, cli_args_locate, for both.
#pragma once
#include <string>
#include <utility>
#include <vector>

enum CliOptionType : unsigned char {
    CLI_FLAG,       // no value
    CLI_TEXT,       // any value, "" included
    CLI_LOCATION,   // a file or device of this system, or "|command"; never empty
    CLI_NUMBER,     // a whole number from min to max
    CLI_CHOICE,     // one of the words of choices (case ignored; stored as the table writes it)
};

struct CliOptionDesc {
    const char* name;         // the long name, without the dashes
    char short_name;          // 0 for none
    CliOptionType type;
    const char* value_name;   // in the help ("DIR"); nullptr for a flag
    const char* help;         // the help text, "\n" between its lines; nullptr: not shown
    const char* choices;      // CLI_CHOICE: the words, "|" between them
    long min, max;            // CLI_NUMBER: the range
    const char* shown;        // the help's left column when the made one would not do, or nullptr
};

#define CLI_OPT_FLAG(name, letter, help) CliOptionDesc{name, letter, CLI_FLAG, nullptr, help, nullptr, 0, 0, nullptr}
#define CLI_OPT_TEXT(name, letter, value, help) CliOptionDesc{name, letter, CLI_TEXT, value, help, nullptr, 0, 0, nullptr}
#define CLI_OPT_LOCATION(name, value, help) CliOptionDesc{name, 0, CLI_LOCATION, value, help, nullptr, 0, 0, nullptr}
#define CLI_OPT_NUMBER(name, value, min, max, help) CliOptionDesc{name, 0, CLI_NUMBER, value, help, nullptr, min, max, nullptr}
#define CLI_OPT_CHOICE(name, value, choices, help) CliOptionDesc{name, 0, CLI_CHOICE, value, help, choices, 0, 0, nullptr}

// The options shared by the full-screen program and the commands.
#define CLI_OPT_SETTINGS                                                                        \
    CLI_OPT_LOCATION("settings", "FILE",                                                        \
                     "the settings file (default $XDG_CONFIG_HOME/zevo47/settings\n"            \
                     "or ~/.config/zevo47/settings)")
#define CLI_OPT_COMS                                                                               \
    CliOptionDesc{"com1", 0, CLI_LOCATION, "DEVICE", "the serial device behind COM1 ... COM4 (default\n" \
                  "/dev/ttyS0 ... /dev/ttyS3)", nullptr, 0, 0, "--com1=DEVICE ... --com4=DEVICE"}, \
        CLI_OPT_LOCATION("com2", "DEVICE", nullptr), CLI_OPT_LOCATION("com3", "DEVICE", nullptr),   \
        CLI_OPT_LOCATION("com4", "DEVICE", nullptr)
#define CLI_OPT_LPT1                                                                     \
    CLI_OPT_LOCATION("lpt1", "TARGET",                                                   \
                     "the printer: a device, a file each job is appended to, or\n"       \
                     "|COMMAND to pipe each job to a spooler (\"|lp -o raw\")")

// The options of a command line as read: options in the order given, the
// last value of a name counting; operands in order.
struct CliArgs {
    std::vector<std::pair<std::string, std::string>> options;   // name and value ("" for a flag)
    std::vector<std::string> operands;
    size_t before_dashes = 0;   // how many operands came before "--" (all when there was none)
    int com_word = 0;           // c1..c4 among a link command's operands (taken out), 0 when none
    // Each location that cli_args_locate_all made absolute, and as it was typed.
    std::vector<std::pair<std::string, std::string>> located;

    bool has(const char* name) const;
    // The last value given for name, or nullptr.
    const char* value(const char* name) const;
    // The value of a number option (the parser checked it against the
    // table's range), or fallback when it was not given.
    long number(const char* name, long fallback) const;
    // text with each location made absolute in it spelled as it was typed
    // ("/home/u/lab/../tty: no such device" -> "../tty: no such device"),
    // which names the same file from the start directory.
    std::string as_typed(const std::string& text) const;
};

enum CliParseMode {
    CLI_PARSE_ALL,       // options and operands in any order
    CLI_PARSE_WORDS,     // the same, and an argument starting with "-" that is no option of
                         // the table is an operand (the full-screen program's words: "-c2")
};

// Reads argv[first..argc) by the table (count entries) into out (options
// added after those out holds). Gives 0, or -1 with the complaint in error
// ("unknown option --bogus; did you mean --port?", "--scale takes a whole
// number from 1 to 16, not '0'", "--dir needs a value").
int cli_args_parse(const CliOptionDesc* table, int count, int argc, char* const* argv, int first, CliParseMode mode,
                   CliArgs* out, std::string* error);

// True when argument arg of the table takes the argument after it as its
// value ("--com1" of "--com1 /dev/x", "-o" of "-o out").
bool cli_args_takes_next(const CliOptionDesc* table, int count, const char* arg);

// The one rule for a location named on the command line: a relative name
// is joined to base (the start directory), so it names the same file
// wherever the program goes meanwhile; an absolute name, "|command" and a
// network port (tcp:HOST:PORT, rfc2217://HOST:PORT) stay as they are.
std::string cli_args_locate(const std::string& value, const std::string& base);
// Applies cli_args_locate to every location option of the table in args
// (and keeps what it changed in args->located).
void cli_args_locate_all(const CliOptionDesc* table, int count, CliArgs* args, const std::string& base);

// The help lines of the table's shown entries: "  -o, --output=OUT  text",
// the text's further lines under its first.
std::string cli_args_help(const CliOptionDesc* table, int count);

// The words of candidates closest to word (a typing mistake: one or two
// letters wrong, missing, extra or swapped; else the one candidate that has
// word's letters in their order from its first, "rec" or "recv" of
// "receive"), as "'list'" or "'show' or 'screen'"; "" when none is close.
std::string cli_args_suggest(const std::string& word, const std::vector<std::string>& candidates);
