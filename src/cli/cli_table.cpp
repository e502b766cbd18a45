// cli_table.cpp: the command table (each command's word, synopsis, help,
// option table and run function) and the help texts made from it (see
// cli_table.h).
#include "cli/cli_table.h"

#include <cstdio>
#include <cstring>

#include "cli/cli_commands.h"
#include "core/export.h"
#include "core/png_image.h"
#include "core/import.h"

// The expansion is a run of initializers with no comma at its end, so it can close an option array
// or stand between other entries. Each command's option array in this file holds it, so a flag
// added here reaches every command's help text. g_before_options spells its own quiet, json and
// help entries, with a shorter text for json, and does not follow a change made here.
#define CLI_TABLE_COMMON                                                                \
    CLI_OPT_FLAG("quiet", 'q', "no progress line on standard error"),                   \
        CLI_OPT_FLAG("json", 0, "each result as a JSON object a line, then a summary\n(also after a usage error)"), \
        CLI_OPT_SETTINGS, CLI_OPT_FLAG("help", 'h', "show this text")
// Shared by send, receive and screen, the same three commands whose rows in g_commands carry true.
// Of its entries only CLI_OPT_COMS is repeated in g_before_options, so by these tables --port
// belongs after the command word.
#define CLI_TABLE_LINK                                                                                  \
    CLI_OPT_LOCATION("port", "DEV",                                                                     \
                     "the serial device of the link (else the device of the COM\n"                      \
                     "port: c1..c4, else the settings' port); a path, or\n"                             \
                     "tcp:HOST:PORT or rfc2217://HOST:PORT for a port shared\n"                         \
                     "over the network"),                                                               \
        CLI_OPT_COMS
// The commands' printer: the full screen's targets, and - (standard output).
#define CLI_TABLE_LPT1                                                                   \
    CLI_OPT_LOCATION("lpt1", "TARGET",                                                   \
                     "the printer: a device, a file each job is appended to,\n"          \
                     "|COMMAND to pipe each job to a spooler (\"|lp -o raw\"), or\n"     \
                     "- for standard output (the result lines then go to\n"              \
                     "standard error)")
// CLI_TABLE_LPT1 is a macro of its own because g_before_options takes --lpt1 without --printer. A
// new printer option placed here reaches receive and print, while one placed in CLI_TABLE_LPT1 is
// also accepted before the command word.
#define CLI_TABLE_PRINTER \
    CLI_TABLE_LPT1, CLI_OPT_CHOICE("printer", nullptr, "ep|lj", "Epson or LaserJet compatible (default: the settings)")
// Only commands that create files of their own carry this: receive, screen, export, import, group
// and ungroup. cli_export and cli_import turn the choice into a CliOnExists through cli_on_exists
// before they look at their input, so a refusal there ends as a usage error with nothing read or
// written.
#define CLI_TABLE_ON_EXISTS                                                                 \
    CLI_OPT_CHOICE("on-exists", nullptr, "fail|skip|overwrite|rename",                      \
                   "a file of that name exists: store nothing and report it\n"              \
                   "(fail, the default), leave it (skip), replace it\n"                     \
                   "(overwrite), or take the first free name made by putting a\n"           \
                   "number at the end of the name, within 8 characters for a\n"           \
                   "variable's file (rename)")

// No option array has an end marker, because CLI_OPTS takes the count from the array's own size.
// An entry added inside the braces is therefore counted without any other change.
static const CliOptionDesc g_send_options[] = {CLI_TABLE_LINK, CLI_TABLE_COMMON};
// The upper limit of --wait is 86400 * 365 = 31,536,000 seconds, or 365 days. The lower limit must
// stay 0, since 0 is the spelled-out form of waiting without end. Each entry limits its own value
// only: that --count goes with --watch stands in the help text and is not expressed by the
// entries.
static const CliOptionDesc g_receive_options[] = {
    CLI_OPT_TEXT("dir", 0, "DIR", "where the files go (default: the current directory)"),
    CLI_OPT_TEXT("group", 0, "FILE.47G", "one group file of every variable received"),
    CLI_OPT_FLAG("print", 0, "print the listings (--lpt1 TARGET, --printer ep|lj)"),
    CLI_OPT_CHOICE("screens", "FMT", "tif|tiff|eps|png", "print-screen images as tif (the default), eps or png"),
    CLI_OPT_NUMBER("wait", "SECONDS", 0, 86400L * 365,
                   "give up after that many seconds of nothing, before the\nfirst byte or between two variables "
                   "(default, and 0:\nwait until Ctrl-C)"),
    CLI_OPT_FLAG("watch", 0,
                 "go on with the next transmission until Ctrl-C, SIGTERM\nor SIGHUP (or --wait seconds of nothing), storing each\n"
                 "variable as soon as it is in and writing its line then;\nexit 0 when everything that came was stored"),
    CLI_OPT_NUMBER("count", "N", 1, 1000000, "with --watch: end after N transmissions"),
    CLI_TABLE_ON_EXISTS,
    CLI_TABLE_LINK,
    CLI_TABLE_PRINTER,
    CLI_TABLE_COMMON};
// A number entry is given its limits and its text but no default, so the default 2 for --scale
// exists here as words only and must be kept in step with what the command does. The limit comes
// from core/png_image.h, apart from the one export uses. --every starts at 1, as a pause of 0
// seconds is not offered, and ends at one day.
static const CliOptionDesc g_screen_options[] = {
    CLI_OPT_NUMBER("scale", "N", 1, PNG_IMAGE_SCALE_MAX, "PNG pixels per pixel of the TIFF picture (default 2)"),
    CLI_OPT_NUMBER("every", "SECONDS", 1, 86400,
                   "a copy every SECONDS into numbered files (OUT shot.png:\nshot-001.png, shot-002.png, ...) until "
                   "Ctrl-C, SIGTERM\nor SIGHUP; the first copy that fails ends it; with\n--on-exists rename the numbers go "
                   "on after the highest in\nthe folder"),
    CLI_OPT_NUMBER("count", "N", 1, 1000000, "with --every: end after N copies"),
    CLI_TABLE_ON_EXISTS, CLI_TABLE_LINK, CLI_TABLE_COMMON};
// Commands with nothing but the common options still have an array each, so one of them can gain
// an option without changing what the others accept.
static const CliOptionDesc g_list_options[] = {CLI_TABLE_COMMON};
static const CliOptionDesc g_show_options[] = {CLI_TABLE_COMMON};
// The command fetches an option by the name string given here, as in ctx.args.value("output"), so
// a rename must be made in both places or the lookup no longer finds it. The doubled backslashes
// in the ascii text come out as single ones: the help shows \-> and \pi.
static const CliOptionDesc g_export_options[] = {
    CLI_OPT_CHOICE("format", "FMT", "text|csv|json|png", "text, csv, json or png (default: the kind's own)"),
    CLI_OPT_FLAG("ascii", 0,
                 "keyboard spellings (\\->, \\pi, ...) for the characters\nASCII lacks, instead of their glyphs "
                 "(a program's or\nequation's text, CSV and JSON)"),
    CLI_OPT_CHOICE("newline", nullptr, "lf|crlf",
                   "line ends of text and CSV (default: CR LF, LF for a\nprogram's text)"),
    CLI_OPT_NUMBER("scale", "N", 1, EXPORT_SCALE_MAX, "PNG pixels a calculator pixel (default 1; PNG only)"),
    CLI_OPT_TEXT("output", 'o', "OUT",
                 "the file (default: FILE with the format's extension,\n.TXT .CSV .JSON .PNG, in the current directory; -\n"
                 "for standard output)"),
    CLI_TABLE_ON_EXISTS, CLI_TABLE_COMMON};
// --output names a folder here, whereas export's --output names the file itself. --rows and --cols
// are limited one by one, and cli_import_shape then limits their product, doubled for --complex: 3
// rows by 4 complex columns count as 3 * 4 * 2 = 24 numbers against IMPORT_VALUES_MAX. Values
// within both limits here can still be refused there.
static const CliOptionDesc g_import_options[] = {
    CLI_OPT_CHOICE("as", "KIND", "list|vector|matrix|real|complex|constant|string|program|equation|picture",
                   "the kind of variable: list, vector, matrix, real,\ncomplex, constant, string, program, equation or\npicture"),
    CLI_OPT_CHOICE("format", "FMT", "text|csv|json|png",
                   "text, csv, json or png (default: the extension, else\nthe kind's)"),
    CLI_OPT_NUMBER("rows", "R", 1, IMPORT_DIM_MAX, "the rows of a matrix (a CSV matrix: its lines)"),
    CLI_OPT_NUMBER("cols", "C", 1, IMPORT_DIM_MAX, "the columns of a matrix (a CSV matrix: its cells)"),
    CLI_OPT_FLAG("complex", 0, "the numbers are pairs: real and imaginary parts"),
    CLI_OPT_FLAG("tokens", 0, "store a program as tokens, not as the plain text typed"),
    CLI_OPT_TEXT("name", 0, "NAME",
                 "the variable's name (default: FILE's name before its\nfirst point, up to 8 characters)"),
    CLI_OPT_TEXT("comment", 0, "TEXT",
                 "the file's comment, at most 42 printable ASCII\ncharacters, as for comment (default: the one a "
                 "JSON\nobject or PNG carries, else the kind's with the date)"),
    CLI_OPT_TEXT("output", 'o', "DIR", "where the file goes (default: the current directory)"),
    CLI_TABLE_ON_EXISTS,
    CLI_TABLE_COMMON};
// --lpt1 is also in g_before_options, so print accepts the target on either side of the command
// word, but --printer only after it.
static const CliOptionDesc g_print_options[] = {CLI_TABLE_PRINTER, CLI_TABLE_COMMON};
// There is no --on-exists here because the command's purpose is to change a file that already
// exists.
static const CliOptionDesc g_comment_options[] = {CLI_TABLE_COMMON};
static const CliOptionDesc g_group_options[] = {CLI_TABLE_ON_EXISTS, CLI_TABLE_COMMON};
static const CliOptionDesc g_ungroup_options[] = {
    CLI_OPT_TEXT("dir", 0, "DIR", "where the files go (default: the current directory)"), CLI_TABLE_ON_EXISTS,
    CLI_TABLE_COMMON};
static const CliOptionDesc g_ports_options[] = {CLI_TABLE_COMMON};
static const CliOptionDesc g_help_options[] = {CLI_TABLE_COMMON};

// The options that may stand before the command word.
static const CliOptionDesc g_before_options[] = {CLI_OPT_FLAG("quiet", 'q', "no progress line on standard error"),
                                                 CLI_OPT_FLAG("json", 0, "results as JSON lines"),
                                                 CLI_OPT_SETTINGS,
                                                 CLI_OPT_COMS,
                                                 CLI_TABLE_LPT1,
                                                 CLI_OPT_FLAG("help", 'h', "show the help of the command")};

// Expands to two initializers, the array and its length, and so fills two neighbouring fields of a
// CliCommand row. The argument must be the array itself: with a pointer, sizeof would measure the
// pointer and the count would be wrong without a complaint from the language.
#define CLI_OPTS(a) a, static_cast<int>(sizeof a / sizeof a[0])

// Rows are filled by position, so a field added to CliCommand shifts every row. After the options
// come the least and the greatest number of operands, where -1 means no upper limit: group has 2,
// -1 for OUT.47G and at least one file, comment has exactly 2. Run functions lean on the minimum,
// as cli_export reads operands[0] without a test. The help row has nullptr for its function, so it
// must be handled before a row's function is called. The row order is also the order of the listed
// commands.
static const CliCommand g_commands[] = {
    {"send", "[--port DEV] FILE...", "send variable, group and backup files to the calculator",
     "Sends the files in order: a group member by member, a backup block by block,\n"
     "and the end of transmission after the last file unless it was a backup.\n"
     "A FILE of - is standard input; a named pipe is read too.\n",
     CLI_OPTS(g_send_options), 1, -1, true, cli_send},
    {"receive",
     "[--port DEV] [--dir DIR] [--group FILE.47G | --print] [--on-exists MODE]\n"
     "       [--screens tif|eps|png] [--wait SECONDS] [--watch [--count N]]",
     "store what the calculator sends",
     "Waits for the calculator to send and stores what it sends: one file per\n"
     "variable in DIR, all of them in one group file (--group), or their listings\n"
     "on the printer (--print). A backup goes to a backup file, a print-screen\n"
     "image to an image file (--screens, default tif), or with --print to the\n"
     "printer; a group file and a printer refuse a backup. A link failure\n"
     "stores nothing of its transmission (with --watch: nothing that was not\n"
     "whole); the variables taken from it say Not stored.\n",
     CLI_OPTS(g_receive_options), 0, 0, true, cli_receive},
    {"screen", "[--port DEV] [--scale N] [--on-exists MODE] [--every SECONDS [--count N]] OUT",
     "copy the calculator's display to a .tif, .eps or .png file",
     "Asks the calculator for one copy of its display. OUT's extension gives the\n"
     "format: .tif or .tiff, .eps, or .png (the picture of the TIFF file, scaled);\n"
     "OUT - writes the PNG on standard output (a file or pipe, never a terminal).\n"
     "OUT is checked before the calculator is asked: its folder must exist, and\n"
     "an existing file is settled by --on-exists first.\n",
     CLI_OPTS(g_screen_options), 1, 1, true, cli_screen},
    {"list", "[PATH...]", "list variable files",
     "Lists each variable file of the folders (default: the current directory) or\n"
     "files named: file name, kind, size, comment, and for a group its variables.\n"
     "A file that is not a valid variable file is listed as invalid with the reason.\n"
     "With --json each file's object also has the keys file, size, comment, valid,\n"
     "variables (name, kind) and reason.\n",
     CLI_OPTS(g_list_options), 0, -1, false, cli_list},
    {"show", "FILE...", "show the listing that Print would print",
     "Writes the listing that Print would print as UTF-8 text on standard output.\n"
     "A FILE of - is standard input; a named pipe is read too.\n",
     CLI_OPTS(g_show_options), 1, -1, false, cli_show},
    {"export", "FILE [--format text|csv|json|png] [--ascii] [--newline lf|crlf] [--scale N]\n"
               "       [-o OUT] [--on-exists MODE]",
     "export a variable as text, CSV, JSON or PNG",
     "Writes the first variable of FILE in a format other programs read: numbers,\n"
     "strings and ranges as ASCII text (the default), numbers and strings also as\n"
     "CSV or JSON with every digit, programs and equations as their text (one\n"
     "program line a line, UTF-8 with the calculator's glyphs), pictures and\n"
     "screen images (a .TIF of receive or screen) as PNG. On standard output\n"
     "(-o -) a file or pipe gets the text byte for byte; a terminal shows UTF-8\n"
     "text (program text, CSV, JSON) as it is and the ASCII text's calculator\n"
     "codes as the screen shows them, never a control byte (and gets no PNG).\n"
     "An option that the format written has no use for is a usage error.\n",
     CLI_OPTS(g_export_options), 1, 1, false, cli_export},
    {"import",
     "FILE --as KIND [--format text|csv|json|png] [--rows R --cols C] [--complex]\n"
     "       [--tokens] [--name NAME] [--comment TEXT] [-o DIR] [--on-exists MODE]",
     "import text, CSV, JSON or a PNG as a variable",
     "Reads FILE (- for standard input, then --name is needed) into a new\n"
     "variable file. The format comes from --format, else the extension (.csv,\n"
     ".json, .png), else the kind: a text of numbers for a list, vector or matrix,\n"
     "a program's text for a program or equation, CSV for the others. A JSON\n"
     "object names its own kind and name. The file's comment is --comment's,\n"
     "else the one that a JSON object or a PNG carries (export writes it there),\n"
     "else the kind's with today's date.\n",
     CLI_OPTS(g_import_options), 1, 1, false, cli_import},
    {"print", "[--lpt1 TARGET] [--printer ep|lj] FILE...", "print listings",
     "Prints the listings of the files in one print job; as on the Print screen,\n"
     "the first file that fails ends the job. A spooler that fails at the end\n"
     "(its exit status) fails every file of the job. A FILE of - is standard input.\n",
     CLI_OPTS(g_print_options), 1, -1, false, cli_print},
    {"comment", "FILE TEXT", "replace a file's comment",
     "Replaces the comment of a variable file (at most 42 characters).\n", CLI_OPTS(g_comment_options), 2, 2, false,
     cli_comment},
    {"group", "[--on-exists MODE] OUT.47G FILE...", "group variable files into one group file",
     "Puts the variables of the files, in order, into the group file OUT.47G\n"
     "(OUT: a letter first, then letters, digits and apostrophes, at most 8).\n",
     CLI_OPTS(g_group_options), 2, -1,
     false, cli_group},
    {"ungroup", "[--dir DIR] [--on-exists MODE] FILE", "split a group file into single files",
     "Writes each variable of the group file as a file of its own (FILE - is\n"
     "standard input).\n", CLI_OPTS(g_ungroup_options), 1, 1, false,
     cli_ungroup},
    {"ports", "[DEVICE...]", "list the serial devices",
     "Lists the serial devices found (/dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*,\n"
     "/dev/serial/by-id/*), or the devices named, and whether the link could\n"
     "take each now, and if not, why; then what the system says of each\n"
     "(driver, USB ids, maker, product, serial number, its /dev/serial/by-id\n"
     "name). No device is opened: a listing never changes a line. A network\n"
     "address is not listed (only a connection could tell about its server).\n",
     CLI_OPTS(g_ports_options), 0, -1, false, cli_ports},
    {"help", "[COMMAND]", "show the help of a command, or the list of commands",
     "Shows what zevo47 COMMAND --help shows, or without COMMAND the commands.\n", CLI_OPTS(g_help_options), 0, 1,
     false, nullptr},
};

// The match is exact and in the table's own small letters: "Send" and "sen" both give nullptr. The
// word must not be null, as strcmp reads it. The result points into the static table, so it stays
// valid for the whole run and is not to be freed.
const CliCommand* cli_table_find(const char* word) {
    // The loop variable has to be a reference: the function returns its address, and the address
    // of a copy would be dead on return.
    for (const CliCommand& c : g_commands)
        if (std::strcmp(c.word, word) == 0) return &c;
    // This is the only sign of an unknown word. It has to be tested before the row goes to
    // cli_table_help, which takes a reference and cannot receive a null row.
    return nullptr;
}

// The caller gets its own copies, so changing or sorting the result leaves the table as it is.
std::vector<std::string> cli_table_words() {
    std::vector<std::string> words;
    for (const CliCommand& c : g_commands) words.emplace_back(c.word);
    return words;
}

// The count goes out beside the pointer because the array's length is lost once it is returned as
// a pointer. count is written without a test and must not be null.
const CliOptionDesc* cli_table_before(int* count) {
    *count = static_cast<int>(sizeof g_before_options / sizeof g_before_options[0]);
    return g_before_options;
}

// The exit statuses of a command, after the heading of the text they end.
static const char g_exit_statuses[] =
    "0 all done, 1 something not done, 2 usage error,\n"
    "3 the link could not be used, 130 interrupted by Ctrl-C,\n"
    "143 or 129 ended by SIGTERM or SIGHUP.\n";

// Builds a new string at each call, unlike cli_commands_help, which keeps its text. Each section
// starts with a newline of its own, so the help field must end in one for a blank line to appear
// between them.
std::string cli_table_help(const CliCommand& c) {
    // The first piece is made a std::string because two plain character pointers cannot be added.
    // The blank after the word is left out for an empty synopsis, so the usage line never ends in
    // a stray one. The comment row gives "Usage: zevo47 comment FILE TEXT". A synopsis of several
    // lines brings its own seven blanks of indent, the width of "Usage: ".
    std::string text = std::string("Usage: zevo47 ") + c.word + (c.synopsis[0] ? " " : "") + c.synopsis + "\n" + c.help;
    text += "\nOptions:\n" + cli_args_help(c.options, c.option_count);
    return text + "\nExit status: " + g_exit_statuses;
}

// The text is made at the first call and kept, so the pointer returned stays good for later use
// and the caller does not free it.
const char* cli_commands_help() {
    static std::string text;
    // Emptiness marks the text as not yet built. The heading below makes it non-empty, so later
    // calls skip the building and earlier pointers remain valid.
    if (text.empty()) {
        text = "\nCommands (zevo47 COMMAND --help tells more; without one, the full screen):\n";
        for (const CliCommand& c : g_commands) {
            // A line takes two blanks, the word padded to nine, the summary, a newline and the
            // closing NUL, which leaves room for a summary of 115 characters. snprintf would cut a
            // longer one together with its newline, and the next command would run on in the same
            // line.
            char line[128];
            // The longest words, such as receive and ungroup, have seven letters and so keep two
            // blanks before the summary, while send gets five. A word of nine letters would touch
            // its summary, and a longer one would push it out of the column.
            std::snprintf(line, sizeof line, "  %-9s%s\n", c.word, c.summary);
            text += line;
        }
        // g_exit_statuses ends in a newline, so the one that opens the next heading makes a blank
        // line. The options shown are those of g_before_options and not CLI_TABLE_COMMON, as this
        // part tells what may precede the command word.
        text += std::string("Exit status of a command: ") + g_exit_statuses +
                "\nOptions before the command word, for every command:\n" +
                cli_args_help(g_before_options, static_cast<int>(sizeof g_before_options / sizeof g_before_options[0]));
    }
    return text.c_str();
}
