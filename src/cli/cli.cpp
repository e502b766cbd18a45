// cli.cpp: finding the command word, reading the command's arguments by
// its table (cli_table.cpp), and the run of one command (see cli.h).
//
// Ctrl-C: the first one raises the user abort, which ends a transfer the
// way Escape does on the screens (the waits see it at once), and marks the
// run interrupted, so that nothing more is started and the program ends
// with 130 after removing what it had half written. A second Ctrl-C ends
// the program at once, after the same removal and with the serial line
// put back as it was found.
//
// A closed standard output (`zevo47 list | head -1`) ends the command as it
// ends ls: quietly, by SIGPIPE, after the same clean-up. A spooler that
// goes away (its pipe also raises SIGPIPE) ends nothing: its write fails.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "cli/cli_command.h"
#include "cli/cli_commands.h"
#include "cli/cli_file.h"
#include "cli/cli_table.h"
#include "platform/dosfile.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "platform/serial_port.h"

static volatile sig_atomic_t g_interrupts = 0;
static volatile sig_atomic_t g_stop_signal = 0;      // SIGTERM or SIGHUP taken as a request to stop
static volatile sig_atomic_t g_stop_on_terminate = 0;
static bool g_interrupt_ends_run = false;

bool cli_interrupted() { return g_interrupts != 0; }

void cli_interrupt_ends_run() { g_interrupt_ends_run = true; }

void cli_stop_on_terminate() { g_stop_on_terminate = 1; }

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
    kbd_abort_raise();       // every wait of a transfer ends on it as on Escape
}

static void cli_on_terminate(int sig) {
    // A command that runs until told to stop takes the first one as Ctrl-C.
    if (g_stop_on_terminate && !g_interrupts) {
        g_stop_signal = sig;
        cli_on_interrupt(sig);
        return;
    }
    cli_signal_cleanup();
    signal(sig, SIG_DFL);
    raise(sig);
}

// SIGPIPE: the end when it is standard output whose reader has gone.
static void cli_on_pipe(int sig) {
    pollfd p{STDOUT_FILENO, 0, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & POLLERR)) cli_on_terminate(sig);
}

static void cli_install_signals() {
    struct sigaction sa {};
    sa.sa_handler = cli_on_interrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sa.sa_handler = cli_on_terminate;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    sa.sa_handler = cli_on_pipe;
    sigaction(SIGPIPE, &sa, nullptr);
}

// The last line under --json: what the run reported, and how it ends
// (command null for a word that is no command).
//   {"type": "summary", "command": "send", "results": 3, "done": 2,
//    "counts": {"Done": 2, "Skipped": 1}, "messages": [...], "exit": 1}
static void cli_summary(const CliCommand* command, const CliTally& tally, int status) {
    std::string counts, o = cli_json_member("type", "\"summary\"");
    for (const auto& w : tally.words) counts += cli_json_member(w.first.c_str(), std::to_string(w.second));
    std::vector<std::string> messages;
    for (const std::string& m : tally.messages) messages.push_back(cli_json_string(m));
    o += cli_json_member("command", command ? cli_json_string(command->word) : "null");
    o += cli_json_member("results", std::to_string(tally.results)) + cli_json_member("done", std::to_string(tally.done));
    o += cli_json_member("counts", cli_json_object(counts)) + cli_json_member("messages", cli_json_list(messages));
    o += cli_json_member("exit", std::to_string(status));
    std::printf("%s\n", cli_json_object(o).c_str());
}

// True when --json stands among the options (before "--"): a usage error
// found before the options were all read still ends with the summary.
static bool cli_json_asked(int argc, char* const* argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "--json") == 0) return true;
    return false;
}

// True for a word of letters (no digit, point, slash or dash).
static bool cli_is_letters(const char* word) {
    if (!word[0]) return false;
    for (const char* p = word; *p; ++p)
        if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))) return false;
    return true;
}

// True for the full-screen program's words c1..c4, ep and lj (any case).
static bool cli_is_calc_word(const char* word) {
    static const char* const words[] = {"c1", "c2", "c3", "c4", "ep", "lj"};
    for (const char* w : words)
        if (strcasecmp(word, w) == 0) return true;
    return false;
}

int cli_command_word(int argc, char* const* argv) {
    int count;
    const CliOptionDesc* before = cli_table_before(&count);
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) return 0;
        if (arg[0] == '-' && arg[1] != '\0') {
            if (cli_args_takes_next(before, count, arg)) ++i;
            continue;
        }
        return cli_is_letters(arg) && !cli_is_calc_word(arg) ? i : 0;
    }
    return 0;
}

// Writes a help on standard output: its text, or under --json one object
// that holds it (the summary follows), with the command it is about (null
// for the list of commands):
//   {"type": "help", "command": "send", "text": "Usage: zevo47 send ..."}
// Gives the exit status of a help. word: the command a write error names.
static int cli_write_help(const CliContext& ctx, const char* word, const char* about, const std::string& text) {
    if (ctx.json)
        std::printf("%s\n", cli_json_object(cli_json_member("type", "\"help\"") +
                                             cli_json_member("command", about ? cli_json_string(about) : "null") +
                                             cli_json_member("text", cli_json_string(text)))
                                 .c_str());
    else
        std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return CLI_DONE;
    std::fprintf(stderr, "zevo47%s%s: cannot write to standard output: %s\n", word ? " " : "", word ? word : "",
                 std::strerror(errno));
    return CLI_NOT_DONE;
}

// The complaint about a word that is no command, with the command meant
// when it looks like a typing mistake; into tally as well (for the summary).
static int cli_not_a_command(const char* word, CliTally* tally) {
    std::string shown = cli_terminal_text(word), meant = cli_args_suggest(word, cli_table_words());
    std::string text = "'" + shown + "' is not a command; " +
                       (meant.empty() ? std::string("'zevo47 help' lists them") : "did you mean " + meant + "?");
    std::fprintf(stderr, "zevo47: %s\n", text.c_str());
    tally->messages.push_back(text);
    return CLI_USAGE;
}

// `zevo47 help [COMMAND]`.
static int cli_help(CliContext& ctx) {
    const CliArgs& args = ctx.args;
    if (args.operands.empty())
        return cli_write_help(ctx, nullptr, nullptr,
                              "Usage: zevo47 [OPTION]... COMMAND [OPTION]... [ARG]...\n" +
                                  std::string(cli_commands_help() + 1));
    const CliCommand* about = cli_table_find(args.operands[0].c_str());
    if (!about) return cli_not_a_command(args.operands[0].c_str(), &ctx.tally);
    return cli_write_help(ctx, about->word, about->word, cli_table_help(*about));
}

// Takes the words c1..c4 out of a link command's operands (before "--"):
// the leftmost names the COM port, as on the full-screen program's command line.
static void cli_take_com_words(CliArgs* args) {
    std::vector<std::string> kept;
    size_t before = 0;
    for (size_t i = 0; i < args->operands.size(); ++i) {
        const std::string& o = args->operands[i];
        bool head = i < args->before_dashes;
        if (head && o.size() == 2 && (o[0] == 'c' || o[0] == 'C') && o[1] >= '1' && o[1] <= '4') {
            if (!args->com_word) args->com_word = o[1] - '0';
            continue;
        }
        before += head ? 1 : 0;
        kept.push_back(o);
    }
    args->operands = std::move(kept);
    args->before_dashes = before;
}

// Reads the arguments of command (argv[word] its word): the options before
// the word, then its own. Gives 0, or CLI_USAGE after the complaint.
static int cli_read_args(CliContext& ctx, int argc, char** argv, int word) {
    const CliCommand& command = *ctx.command;
    int count;
    const CliOptionDesc* before = cli_table_before(&count);
    std::string error;
    if (cli_args_parse(before, count, word, argv, 1, CLI_PARSE_ALL, &ctx.args, &error) != 0 ||
        cli_args_parse(command.options, command.option_count, argc, argv, word + 1, CLI_PARSE_ALL, &ctx.args, &error) != 0)
        return cli_usage(ctx, "%s", error.c_str());
    if (command.link) cli_take_com_words(&ctx.args);
    return 0;
}

// The checks before a command runs: its arguments and their number, or the
// help it was asked for. Gives -1 to go on, or the exit status to end with.
static int cli_prepare(CliContext& ctx, int argc, char** argv, int word) {
    const CliCommand& command = *ctx.command;
    int read = cli_read_args(ctx, argc, argv, word);
    // The arguments read say it; when they could not all be read, the word among them.
    ctx.json = ctx.args.has("json") || (read != 0 && cli_json_asked(argc, argv));
    if (read != 0) return CLI_USAGE;
    // A help is text for people; under --json that text in an object.
    if (ctx.args.has("help")) return cli_write_help(ctx, command.word, command.word, cli_table_help(command));
    int n = static_cast<int>(ctx.args.operands.size());
    if (n < command.min_operands) return cli_usage(ctx, "missing operand");
    if (command.max_operands >= 0 && n > command.max_operands)
        return cli_usage(ctx, "extra operand '%s'", ctx.args.operands[command.max_operands].c_str());
    if (!command.run) return cli_help(ctx);
    return -1;
}

// The run of a command whose arguments are read; gives the exit status.
static int cli_run(CliContext& ctx) {
    const CliCommand* command = ctx.command;
    ctx.quiet = ctx.args.has("quiet");
    ctx.progress = !ctx.quiet && isatty(STDERR_FILENO);
    ctx.start_dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (ctx.start_dir < 0) return cli_path_error(ctx, CLI_NOT_DONE, ".", errno);
    char cwd[4096];
    ctx.start_path = getcwd(cwd, sizeof cwd) ? cwd : ".";
    // Devices, printers and settings files named relative are the start directory's.
    int count;
    const CliOptionDesc* before = cli_table_before(&count);
    cli_args_locate_all(before, count, &ctx.args, ctx.start_path);
    cli_args_locate_all(command->options, command->option_count, &ctx.args, ctx.start_path);
    // A settings file named on the command line is looked at first, by every
    // command; one that is refused is a usage error, as for the full screen.
    const CliConfig* config;
    if (int loaded = ctx.args.has("settings") ? cli_config(ctx, &config) : 0)
        return close(ctx.start_dir), loaded == -2 ? CLI_USAGE : CLI_NOT_DONE;
    cli_install_signals();
    printer_port_set_messages(STDERR_FILENO);   // a spooler's request id or complaint is the user's to see
    int status = command->run(ctx);
    close(ctx.start_dir);
    if (cli_interrupted() && !g_interrupt_ends_run) status = g_stop_signal ? 128 + g_stop_signal : CLI_INTERRUPTED;
    return status;
}

int cli_main(int argc, char** argv, int word, const CliHost* host) {
    const CliCommand* command = word > 0 && word < argc ? cli_table_find(argv[word]) : nullptr;
    if (!command) {
        CliTally tally;
        int status = cli_not_a_command(word > 0 && word < argc ? argv[word] : "", &tally);
        if (cli_json_asked(argc, argv)) cli_summary(nullptr, tally, status);
        return status;
    }
    CliContext ctx{};
    ctx.command = command;
    ctx.host = host;
    // Under --json even a usage error ends with the summary.
    if (int ended = cli_prepare(ctx, argc, argv, word); ended >= 0) {
        if (ctx.json) cli_summary(command, ctx.tally, ended);
        return ended;
    }
    int status = cli_run(ctx);
    if (ctx.json) cli_summary(command, ctx.tally, status);
    // Results that could not all be written are not done.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "zevo47 %s: cannot write to standard output: %s\n", command->word, std::strerror(errno));
        if (status == CLI_DONE) status = CLI_NOT_DONE;
    }
    return status;
}
