// cli.cpp: the command table, the help texts and the run of one command
// (see cli.h).
//
// Ctrl-C: the first one raises the user abort, which ends a transfer the
// way Escape does on the screens (the waits see it at once), and marks the
// run interrupted, so that nothing more is started and the program ends
// with 130 after removing what it had half written. A second Ctrl-C ends
// the program at once, after the same removal and with the serial line
// put back as it was found.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "cli/cli_command.h"
#include "cli/cli_commands.h"
#include "cli/cli_file.h"
#include "platform/dosfile.h"
#include "platform/keyboard.h"
#include "platform/serial_port.h"

#define CLI_COMMON {"help", 'h', false}, {"quiet", 'q', false}, {"settings", 0, true}, {"json", 0, false}
#define CLI_LINK {"port", 0, true}, {"com1", 0, true}, {"com2", 0, true}, {"com3", 0, true}, {"com4", 0, true}
#define CLI_PRINTER {"lpt1", 0, true}, {"printer", 0, true}

static const CliOptionDesc g_send_options[] = {CLI_COMMON, CLI_LINK};
static const CliOptionDesc g_receive_options[] = {
    CLI_COMMON, CLI_LINK, CLI_PRINTER, {"dir", 0, true}, {"group", 0, true}, {"print", 0, false},
    {"on-exists", 0, true}, {"screens", 0, true}, {"wait", 0, true}};
static const CliOptionDesc g_screen_options[] = {CLI_COMMON, CLI_LINK, {"scale", 0, true}, {"on-exists", 0, true}};
static const CliOptionDesc g_list_options[] = {CLI_COMMON};
static const CliOptionDesc g_show_options[] = {CLI_COMMON};
static const CliOptionDesc g_export_options[] = {
    CLI_COMMON, {"output", 'o', true}, {"on-exists", 0, true}, {"format", 0, true}, {"ascii", 0, false},
    {"newline", 0, true}, {"scale", 0, true}};
static const CliOptionDesc g_import_options[] = {
    CLI_COMMON, {"as", 0, true}, {"rows", 0, true}, {"cols", 0, true}, {"complex", 0, false},
    {"name", 0, true}, {"output", 'o', true}, {"on-exists", 0, true}, {"format", 0, true}, {"tokens", 0, false}};
static const CliOptionDesc g_print_options[] = {CLI_COMMON, CLI_PRINTER};
static const CliOptionDesc g_comment_options[] = {CLI_COMMON};
static const CliOptionDesc g_group_options[] = {CLI_COMMON, {"on-exists", 0, true}};
static const CliOptionDesc g_ungroup_options[] = {CLI_COMMON, {"dir", 0, true}, {"on-exists", 0, true}};
static const CliOptionDesc g_ports_options[] = {CLI_COMMON};

#define CLI_OPTS(a) a, static_cast<int>(sizeof a / sizeof a[0])

static const char g_link_help[] =
    "  --port DEV       the serial device of the link (else the COM port of the\n"
    "                   settings, c1..c4, and its device, --com1=DEV..--com4=DEV)\n";
static const char g_on_exists_help[] =
    "  --on-exists fail|skip|overwrite|rename\n"
    "                   a file of that name exists: store nothing and report it\n"
    "                   (fail, the default), leave it (skip), replace it\n"
    "                   (overwrite), or take the first free name made by putting a\n"
    "                   number at the end of the name within 8 characters (rename)\n";
static const char g_common_help[] =
    "  -q, --quiet      no progress line on standard error\n"
    "  --json           each result as a JSON object a line, then a summary\n"
    "  --settings=FILE  the settings file of the full-screen program\n"
    "  -h, --help       show this text\n";

static const CliCommand g_commands[] = {
    {"send", "[--port DEV] FILE...", "send variable, group and backup files to the calculator",
     "Sends the files in order: a group member by member, a backup block by block,\n"
     "and the end of transmission after the last file unless it was a backup.\n",
     CLI_OPTS(g_send_options), 1, -1, true, cli_send},
    {"receive",
     "[--port DEV] [--dir DIR] [--group FILE.47G | --print] [--on-exists MODE]\n"
     "       [--screens tif|eps|png] [--wait SECONDS]",
     "store what the calculator sends",
     "Waits for the calculator to send and stores what it sends: one file per\n"
     "variable in DIR (default: the data directory), all of them in one group\n"
     "file (--group), or their listings on the printer (--print). A backup goes\n"
     "to a backup file, a print-screen image to an image file (--screens, default\n"
     "tif).\n"
     "  --dir DIR        where the files go\n"
     "  --group FILE.47G one group file of every variable received\n"
     "  --print          print the listings (--lpt1 TARGET, --printer ep|lj)\n"
     "  --screens FMT    print-screen images as tif, eps or png\n"
     "  --wait SECONDS   give up after that many seconds of nothing (default:\n"
     "                   wait until Ctrl-C)\n",
     CLI_OPTS(g_receive_options), 0, 0, true, cli_receive},
    {"screen", "[--port DEV] [--scale N] [--on-exists MODE] OUT",
     "copy the calculator's display to a .tif, .eps or .png file",
     "Asks the calculator for one copy of its display. OUT's extension gives the\n"
     "format: .tif or .tiff, .eps, or .png (the picture of the TIFF file, scaled).\n"
     "  --scale N        PNG pixels per pixel of the TIFF picture (1..16, default 2)\n",
     CLI_OPTS(g_screen_options), 1, 1, true, cli_screen},
    {"list", "[--json] [PATH...]", "list variable files",
     "Lists each variable file of the folders (default: the data directory) or\n"
     "files named: file name, kind, size, comment, and for a group its variables.\n"
     "A file that is not a valid variable file is listed as invalid with the reason.\n"
     "With --json each file's object also has the keys file, size, comment, valid,\n"
     "variables (name, kind) and reason.\n",
     CLI_OPTS(g_list_options), 0, -1, false, cli_list},
    {"show", "FILE...", "show the listing that Print would print",
     "Writes the listing that Print would print as UTF-8 text on standard output.\n",
     CLI_OPTS(g_show_options), 1, -1, false, cli_show},
    {"export", "FILE [--format text|csv|json|png] [--ascii] [--newline lf|crlf] [--scale N]\n"
               "       [-o OUT] [--on-exists MODE]",
     "export a variable as text, CSV, JSON or PNG",
     "Writes the first variable of FILE in a format other programs read: numbers,\n"
     "strings and ranges as ASCII text (the default), numbers and strings also as\n"
     "CSV or JSON with every digit, programs and equations as their text (one\n"
     "program line a line, UTF-8 with the calculator's glyphs), pictures and\n"
     "screen images (a .TIF of receive or screen) as PNG.\n"
     "  --format FMT     text, csv, json or png (default: the kind's own)\n"
     "  --ascii          keyboard spellings (\\->, \\pi, ...) for the characters that\n"
     "                   ASCII lacks, instead of their glyphs\n"
     "  --newline lf|crlf  line ends (default: CR LF for text and CSV, LF for a\n"
     "                   program's text)\n"
     "  --scale N        PNG pixels a calculator pixel (1..16, default 1)\n"
     "  -o, --output OUT the file (default: FILE with the format's extension,\n"
     "                   .TXT .CSV .JSON .PNG, in the current directory; - for\n"
     "                   standard output)\n",
     CLI_OPTS(g_export_options), 1, 1, false, cli_export},
    {"import",
     "FILE --as KIND [--format text|csv|json|png] [--rows R --cols C] [--complex]\n"
     "       [--tokens] [--name NAME] [-o DIR] [--on-exists MODE]",
     "import text, CSV, JSON or a PNG as a variable",
     "Reads FILE (- for standard input) into a new variable file. The format comes\n"
     "from --format, else the extension (.csv, .json, .png), else the kind: a text\n"
     "of numbers for a list, vector or matrix, a program's text for a program or\n"
     "equation, CSV for the others. A JSON object names its own kind and name.\n"
     "  --as KIND        list, vector, matrix, real, complex, constant, string,\n"
     "                   program, equation or picture\n"
     "  --rows R --cols C the size of a matrix (1..255 each); a CSV matrix takes it\n"
     "                   from its lines when they are not given\n"
     "  --complex        the numbers are pairs: real and imaginary parts\n"
     "  --tokens         store a program as tokens, not as the plain text typed\n"
     "  --name NAME      the variable's name (default: FILE's name before its\n"
     "                   first point, up to 8 characters)\n"
     "  -o, --output DIR where the file goes (default: the data directory)\n",
     CLI_OPTS(g_import_options), 1, 1, false, cli_import},
    {"print", "[--lpt1 TARGET] [--printer ep|lj] FILE...", "print listings",
     "Prints the listings of the files.\n"
     "  --lpt1 TARGET    the printer: a device, a file to append to, or |COMMAND\n"
     "  --printer ep|lj  Epson or LaserJet compatible (default: the settings)\n",
     CLI_OPTS(g_print_options), 1, -1, false, cli_print},
    {"comment", "FILE TEXT", "replace a file's comment",
     "Replaces the comment of a variable file (at most 42 characters).\n",
     CLI_OPTS(g_comment_options), 2, 2, false, cli_comment},
    {"group", "[--on-exists MODE] OUT.47G FILE...", "group variable files into one group file",
     "Puts the variables of the files, in order, into the group file OUT.47G.\n",
     CLI_OPTS(g_group_options), 2, -1, false, cli_group},
    {"ungroup", "[--dir DIR] [--on-exists MODE] FILE", "split a group file into single files",
     "Writes each variable of the group file as a file of its own.\n"
     "  --dir DIR        where the files go (default: the data directory)\n",
     CLI_OPTS(g_ungroup_options), 1, 1, false, cli_ungroup},
    {"ports", "[DEVICE...]", "list the serial devices",
     "Lists the serial devices found (/dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*,\n"
     "/dev/serial/by-id/*), or the devices named, and whether the link could\n"
     "take each now, and if not, why; then what the system says of each\n"
     "(driver, USB ids, maker, product, serial number, its /dev/serial/by-id\n"
     "name). No device is opened: a listing never changes a line.\n",
     CLI_OPTS(g_ports_options), 0, -1, false, cli_ports},
};

static const CliCommand* cli_find(const char* word) {
    for (const CliCommand& c : g_commands)
        if (std::strcmp(c.word, word) == 0) return &c;
    return nullptr;
}

bool cli_is_command(const char* word) { return word && cli_find(word); }

const char* cli_commands_help() {
    static std::string text;
    if (text.empty()) {
        text = "\nCommands (zevo47 COMMAND --help tells more; without one, the full screen):\n";
        for (const CliCommand& c : g_commands) {
            char line[128];
            std::snprintf(line, sizeof line, "  %-9s%s\n", c.word, c.summary);
            text += line;
        }
        text += "Exit status of a command: 0 all done, 1 something not done, 2 usage error,\n"
                "3 the link could not be used, 130 interrupted.\n";
    }
    return text.c_str();
}

static void cli_print_help(const CliCommand& c) {
    // The help text is the description, then the command's own option lines ("  -...").
    const char* options = std::strstr(c.help, "\n  -");
    int description = options ? static_cast<int>(options - c.help) + 1 : static_cast<int>(std::strlen(c.help));
    std::printf("Usage: zevo47 %s%s%s\n%.*s\nOptions:\n%s", c.word, c.synopsis[0] ? " " : "", c.synopsis, description, c.help,
                options ? options + 1 : "");
    if (c.link) std::fputs(g_link_help, stdout);
    if (std::strstr(c.synopsis, "--on-exists")) std::fputs(g_on_exists_help, stdout);
    std::fputs(g_common_help, stdout);
    std::fputs("\nExit status: 0 all done, 1 something not done, 2 usage error,\n"
               "3 the link could not be used, 130 interrupted by Ctrl-C.\n",
               stdout);
}

static volatile sig_atomic_t g_interrupts = 0;

bool cli_interrupted() { return g_interrupts != 0; }

// Removes what is half written and puts the serial line back; signal-safe.
static void cli_signal_cleanup() {
    dosfile_remove_temp_from_signal();
    serial_port_reset_all();
}

static void cli_on_interrupt(int) {
    g_interrupts = g_interrupts + 1;
    if (g_interrupts > 1) {
        cli_signal_cleanup();
        _exit(CLI_INTERRUPTED);
    }
    g_abort_requested = 1;   // and every later arming: no transfer of this run waits again
    g_user_abort = 1;        // every wait of a transfer ends on it as on Escape
}

static void cli_on_terminate(int sig) {
    cli_signal_cleanup();
    signal(sig, SIG_DFL);
    raise(sig);
}

static void cli_install_signals() {
    struct sigaction sa {};
    sa.sa_handler = cli_on_interrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sa.sa_handler = cli_on_terminate;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

// The last line under --json: what the run reported, and how it ends.
//   {"type": "summary", "command": "send", "results": 3, "done": 2,
//    "counts": {"Done": 2, "Skipped": 1}, "messages": [...], "exit": 1}
static void cli_summary(const CliContext& ctx, int status) {
    std::string o = "{\"type\": \"summary\", \"command\": " + cli_json_string(ctx.command->word);
    o += ", \"results\": " + std::to_string(ctx.tally.results) + ", \"done\": " + std::to_string(ctx.tally.done);
    o += ", \"counts\": {";
    bool first = true;
    for (const auto& w : ctx.tally.words) {
        o += (first ? "" : ", ") + cli_json_string(w.first) + ": " + std::to_string(w.second);
        first = false;
    }
    o += "}, \"messages\": [";
    for (size_t i = 0; i < ctx.tally.messages.size(); ++i) o += (i ? ", " : "") + cli_json_string(ctx.tally.messages[i]);
    o += "], \"exit\": " + std::to_string(status) + "}";
    std::printf("%s\n", o.c_str());
}

int cli_main(int argc, char** argv, const CliHost* host) {
    const CliCommand* command = argc > 1 ? cli_find(argv[1]) : nullptr;
    if (!command) return CLI_USAGE;
    CliContext ctx{};
    ctx.command = command;
    ctx.host = host;
    std::string error;
    if (cli_args_parse(*command, argc, argv, 2, &ctx.args, &error) != 0) return cli_usage(ctx, "%s", error.c_str());
    if (ctx.args.has("help")) {
        cli_print_help(*command);
        if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return CLI_DONE;
        std::fprintf(stderr, "zevo47 %s: cannot write to standard output: %s\n", command->word, std::strerror(errno));
        return CLI_NOT_DONE;
    }
    int n = static_cast<int>(ctx.args.operands.size());
    if (n < command->min_operands) return cli_usage(ctx, "missing operand");
    if (command->max_operands >= 0 && n > command->max_operands)
        return cli_usage(ctx, "extra operand '%s'", ctx.args.operands[command->max_operands].c_str());
    ctx.quiet = ctx.args.has("quiet");
    ctx.json = ctx.args.has("json");
    ctx.progress = !ctx.quiet && isatty(STDERR_FILENO);
    ctx.start_dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (ctx.start_dir < 0) return cli_path_error(ctx, CLI_NOT_DONE, ".", errno);
    char cwd[4096];
    ctx.start_path = getcwd(cwd, sizeof cwd) ? cwd : ".";
    // A settings file named on the command line is looked at first, by every command.
    const CliConfig* config;
    if (ctx.args.has("settings") && cli_config(ctx, &config) != 0) return CLI_NOT_DONE;
    cli_install_signals();
    int status = command->run(ctx);
    close(ctx.start_dir);
    if (cli_interrupted()) status = CLI_INTERRUPTED;
    if (ctx.json) cli_summary(ctx, status);
    // Results that could not all be written are not done.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "zevo47 %s: cannot write to standard output: %s\n", command->word, std::strerror(errno));
        if (status == CLI_DONE) status = CLI_NOT_DONE;
    }
    return status;
}
