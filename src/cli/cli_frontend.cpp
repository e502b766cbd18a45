// cli_frontend.cpp: the answers and the progress line (see cli_frontend.h).
#include "cli/cli_frontend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/cli_file.h"
#include "core/filelist.h"
#include "core/link.h"
#include "core/naming.h"
#include "core/result.h"
#include "core/varfile.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/printer_port.h"

int cli_core(CliContext& ctx, CliFrontend* fe, CliCore* core) {
    const CliConfig* config;
    if (cli_config(ctx, &config) != 0) return CLI_NOT_DONE;
    for (int port = 1; port <= 4; ++port) core->config.com_device[port] = config->com_device[port];
    // The commands work in the current directory unless told otherwise, as
    // ls and cp do; the full-screen program's data directory is its own.
    core->config.data_dir = ".";
    core->config.printer_type = static_cast<int16_t>(config->printer_type);
    core->lpt1 = config->lpt1_target ? config->lpt1_target : "";
    if (const char* target = ctx.args.value("lpt1")) {
        // A file named relative to where the command started, wherever it
        // goes meanwhile; "-" is standard output (cli_printer_to_stdout).
        bool as_is = target[0] == '/' || target[0] == '|' || !target[0] || std::strcmp(target, "-") == 0;
        core->lpt1 = as_is ? target : ctx.start_path + "/" + target;
    }
    if (const char* type = ctx.args.value("printer")) {
        if (std::strcmp(type, "ep") == 0) {
            core->config.printer_type = CORE_PRINTER_EPSON;
        } else if (std::strcmp(type, "lj") == 0) {
            core->config.printer_type = CORE_PRINTER_LASERJET;
        } else {
            return cli_usage(ctx, "--printer takes ep or lj, not '%s'", type);
        }
    }
    core->config.lpt1_target = core->lpt1.c_str();
    core->cx = CoreContext{&core->config, fe, &core->rows, &core->printer};
    return 0;
}

// Standard output opened again by its name: a descriptor of the job's
// own (made non-blocking without touching the one the shell gave), at the
// end of a file or on the same pipe.
static const char CLI_PRINTER_STDOUT[] = "/proc/self/fd/1";

int cli_printer_to_stdout(CliContext& ctx, CliCore* core) {
    if (core->lpt1 != "-") return 0;
    if (ctx.json)
        return cli_error(ctx, CLI_NOT_DONE, "--lpt1 -: standard output holds the JSON results; name a printer device, a file or |COMMAND");
    if (isatty(STDOUT_FILENO) == 1)
        return cli_error(ctx, CLI_NOT_DONE,
                         "--lpt1 -: standard output is a terminal, which must not get a print job's control bytes; "
                         "use a pipe or a file (--lpt1 ./- names a file called -)");
    // A standard output that was closed (held by a descriptor that stands for nothing) takes no job.
    int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0 || (flags & O_PATH) || (flags & O_ACCMODE) == O_RDONLY)
        return cli_error(ctx, CLI_NOT_DONE, "--lpt1 -: standard output: %s", std::strerror(EBADF));
    core->lpt1 = CLI_PRINTER_STDOUT;
    core->config.lpt1_target = core->lpt1.c_str();
    ctx.results_on_stderr = true;
    ctx.args.located.emplace_back(CLI_PRINTER_STDOUT, "standard output");   // how messages name it
    return 0;
}

int16_t CliFrontend::file_exists(const char* name, const char* on_disk, bool without_exit) {
    exists_name_ = name;
    switch (on_exists_) {
    case ON_EXISTS_OVERWRITE: return CHOICE_OVERWRITE;
    case ON_EXISTS_RENAME: rename_pending_ = true; return CHOICE_RENAME;
    case ON_EXISTS_SKIP: return CHOICE_SKIP;
    default: {
        // The file as it is on disk, in the directory as the user named it.
        std::string shown = (dir_hint.empty() || dir_hint == "." ? "" : dir_hint + "/") + on_disk;
        cli_error(ctx_, CLI_NOT_DONE, "%s: a file of that name exists; nothing stored (see --on-exists)",
                  cli_path_text(shown).c_str());
        ctx_.status = CLI_NOT_DONE;
        (void)without_exit;
        return CHOICE_SKIP;
    }
    }
}

// Why a name was refused, with the rule it broke. shown: the name as the
// user gave it (UTF-8 bytes of a file's name) or "" (then the name's own
// calculator characters are quoted).
static std::string cli_frontend_name_fault(int16_t reason, const char* name, const std::string& shown) {
    const std::string rule = std::string("; a variable's name is ") + NAMING_PROMPT_RULE;
    if (reason == NAME_RESERVED) return "the name is reserved by the calculator";
    if (reason == NAME_NOT_ALPHA) return "the name does not start with a letter" + rule;
    // The first character that the rule does not take, as given.
    const std::string text = shown.empty() ? std::string(name) : shown;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<uint8_t>(text[i]);
        if (naming_prompt_char(c, static_cast<int>(i)) && c != '/') continue;
        size_t n = 1;   // a UTF-8 sequence of a file's name is quoted whole
        while (!shown.empty() && c >= 0xC0 && i + n < text.size() && (static_cast<uint8_t>(text[i + n]) & 0xC0) == 0x80) ++n;
        std::string quoted = shown.empty() ? cli_calc_text(text.substr(i, 1).c_str()) : cli_path_text(text.substr(i, n));
        return "the name cannot name a file: '" + quoted + "' is no letter, digit or apostrophe" + rule;
    }
    // Letters, digits and apostrophes: the apostrophe's own rule.
    return "the name cannot name a file: an apostrophe stands only in Q' and, for an equation, in Q'1 to Q'9";
}

int16_t CliFrontend::bad_name(int16_t reason, const char* name) {
    name_refused_ = true;
    const std::string shown = name_hint.empty() ? cli_calc_text(name) : cli_path_text(name_hint);
    cli_error(ctx_, CLI_NOT_DONE, "%s: %s; skipped", shown.c_str(), cli_frontend_name_fault(reason, name, name_hint).c_str());
    ctx_.status = CLI_NOT_DONE;
    return CHOICE_SKIP;
}

void CliFrontend::entry_invalid(int, const StatusRow&, const VarCheck& why) {
    // The reason names the variable (in calculator characters, mapped).
    char text[160];
    cli_error(ctx_, CLI_NOT_DONE, "%s; not stored", cli_calc_text(var_check_text(why, text, sizeof text)).c_str());
    ctx_.status = CLI_NOT_DONE;
}

bool CliFrontend::new_name(NameAsk what, const char* proposal, char* out) {
    // Only a rename that --on-exists asked for gets a made-up name; nothing else is guessed.
    if (!rename_pending_) {
        if (name_answer.empty() || answered_) return false;
        // Marked before the length check, so an answer that is too long is used up too and a
        // second ask gets false.
        answered_ = true;
        if (name_answer.size() >= NAME_ASK_SIZE) return false;
        std::memcpy(out, name_answer.c_str(), name_answer.size() + 1);
        return true;
    }
    // Cleared before the search, so a failed rename cannot make a later, unrelated question look
    // like one.
    rename_pending_ = false;
    (void)proposal;
    std::string stem;
    // A text file's answer is the full name, at most 12 characters (8, a dot and 3). Other asks
    // get the stem alone: "PROG.47P" being taken gives "PROG1". The search covers the current
    // directory, so the rule must ask from where it stores.
    std::string free = cli_free_name(exists_name_, what == NAME_ASK_TEXT_FILE ? 12 : std::string::npos, &stem);
    if (free.empty()) return false;
    std::string answer = what == NAME_ASK_TEXT_FILE ? free : stem;
    if (answer.size() >= NAME_ASK_SIZE) return false;
    std::memcpy(out, answer.c_str(), answer.size() + 1);
    return true;
}

// A name in capitals, as the rules store names and as stored_ keys them.
static std::string cli_frontend_key(const std::string& name) {
    std::string key = name;
    for (char& c : key) c = ascii_upper(c);
    return key;
}

void CliFrontend::file_stored(const char* name, const char* on_disk) { stored_[cli_frontend_key(name)] = on_disk; }

std::string CliFrontend::stored_name(const std::string& file) const {
    auto found = stored_.find(cli_frontend_key(file));
    return found == stored_.end() ? file : found->second;
}

bool CliFrontend::disk_error(const DiskError& error, bool cancel_only) {
    // The file the call was about lies in the current directory, which the
    // rule entered for it; the reason is the system's (the screens' DOS words
    // in error.text are theirs alone).
    std::string what = error.name && error.name[0] ? cli_here_path(ctx_, error.name)
                       : !path_hint.empty()        ? path_hint
                                                   : std::string("the disk");
    int err = error.sys_errno;
    cli_error(ctx_, CLI_NOT_DONE, "%s: %s", cli_path_text(what).c_str(), err ? std::strerror(err) : "the disk failed");
    ctx_.status = CLI_NOT_DONE;
    (void)cancel_only;
    return false;
}

// The printer target and why it is no good, as far as the port can tell.
static std::string cli_printer_trouble(const char* what) {
    int trouble = printer_port_trouble();
    const char* target = printer_port_target();
    // -1 means that no target is set; a positive value is an errno, added in brackets below.
    if (trouble == -1 || !target || !target[0]) return "no printer set: give --lpt1 TARGET";
    std::string text = std::string(target) + ": " + what;
    if (trouble > 0) text += std::string(" (") + std::strerror(trouble) + ")";
    return text;
}

bool CliFrontend::printer_not_ready() {
    cli_error(ctx_, CLI_NOT_DONE, "%s", cli_printer_trouble("the printer is not ready").c_str());
    return false;
}

bool CliFrontend::printer_failed() {
    // A plain file that took no more (a full disk) is no printer: its path and the system's reason.
    PrinterPortFailure failure = printer_port_failure();
    if (failure.plain_file && failure.write_errno) {
        cli_error(ctx_, CLI_NOT_DONE, "%s: %s", printer_port_target(), std::strerror(failure.write_errno));
        printer_reason_said_ = true;
        return false;
    }
    // A device or spooler whose failure the port knows fails the job's end
    // too, which says it once with the reason (printer_lost).
    char reason[160];
    if (printer_port_failure_text(failure, reason, sizeof reason)[0]) return false;
    cli_error(ctx_, CLI_NOT_DONE, "%s", cli_printer_trouble("printing failed").c_str());
    return false;
}

void CliFrontend::printer_lost() {
    const PrinterPortFailure failure = printer_port_failure();
    const char* target = printer_port_target();
    const char* left = printer_port_lost_left();
    char reason[160];
    if (failure.plain_file) {
        // A failure that no front end question came before (the printer's
        // first bytes, which the job does not print again) has not been said yet.
        if (failure.write_errno && !printer_reason_said_)
            cli_error(ctx_, CLI_NOT_DONE, "%s: %s", target, std::strerror(failure.write_errno));
        printer_reason_said_ = false;
        cli_error(ctx_, CLI_NOT_DONE, "%s: the job's output was lost; %s", target, left);
    } else if (printer_port_failure_text(failure, reason, sizeof reason)[0]) {
        cli_error(ctx_, CLI_NOT_DONE, "%s: %s; %s", target, reason, left);
    } else {
        cli_error(ctx_, CLI_NOT_DONE, "%s: the job's output was lost (the printer or spooler failed); %s", target, left);
    }
}

int16_t CliFrontend::screen_image() { return screens; }

bool CliFrontend::stop_requested() { return cli_interrupted(); }

void CliFrontend::row_begins(int row) {
    progress_row_ = row;
    progress_start_ms_ = clock_now_ms();
    progress_done_ = 0;
    figure_shown_ = false;
}

void CliFrontend::row_bytes(int index, const StatusRow& row, uint32_t done, uint32_t total) {
    if (index != progress_row_) row_begins(index);
    // The rule's count after each variable and the line's count within one
    // come from two places; the line only ever moves forward.
    if (done < progress_done_) done = progress_done_;
    progress_done_ = done;
    show_bytes(index, row, done, total);
}

void CliFrontend::payload_bytes(int index, const StatusRow& row, uint32_t done, uint32_t length) {
    if (index != progress_row_ || done <= LINK_PROGRESS_STEP) row_begins(index);
    show_bytes(index, row, done, length);
}

void CliFrontend::show_bytes(int index, const StatusRow& row, uint32_t done, uint32_t total) {
    if (!ctx_.progress || index < 0 || index >= STATUS_ROWS_MAX || total == 0) return;
    uint64_t now = clock_now_ms();
    // A row's first figure and its last are always shown; those between at
    // most every CLI_PROGRESS_PERIOD_MS.
    if (figure_shown_ && done < total && now - figure_ms_ < CLI_PROGRESS_PERIOD_MS) return;
    figure_shown_ = true;
    figure_ms_ = now;
    uint64_t elapsed = now - progress_start_ms_;
    char left[32] = "";
    if (done > 0 && elapsed > 0 && done < total) {
        uint64_t ms = elapsed * (total - done) / done;
        std::snprintf(left, sizeof left, ", %llu s left", static_cast<unsigned long long>((ms + 999) / 1000));
    }
    char line[160];
    std::snprintf(line, sizeof line, "%s %u of %u bytes (%u%%)%s", cli_calc_text(row.name).c_str(),
                  done, total, static_cast<unsigned>(100ull * done / total), left);
    cli_progress(ctx_, line);
}

void CliFrontend::row_status(int index, const StatusRow& r, const char* word) {
    if (!ctx_.progress || index < 0 || index >= STATUS_ROWS_MAX) return;
    std::string line = cli_calc_text(r.name) + " " + cli_trimmed(kind_label(r.kind)) + " " + cli_trimmed(word);
    cli_progress(ctx_, line.c_str());
}

void CliFrontend::row_result(int index, const StatusRow& row) {
    if (on_result) {
        on_result(index, row);
        return;
    }
    row_status(index, row, result_word(row.status));
}

void CliFrontend::row_added(int index, const StatusRow& r) {
    row_begins(index);
    if (!ctx_.progress || index < 0 || index >= STATUS_ROWS_MAX) return;
    std::string line = cli_calc_text(r.name) + " " + cli_trimmed(kind_label(r.kind)) + " ...";
    cli_progress(ctx_, line.c_str());
}

std::string cli_row_stored_path(const CliFrontend& fe, const StatusRow& row, const std::string& dir) {
    if (row.status == RES_CANNOT_OPEN || row.status == RES_INVALID_FILE) return "";
    if (!kind_is_range(row.kind) && naming_check_given(row.name, row.kind) != NAME_USABLE) return "";
    char file[FILE_NAME_SIZE];
    job_rows_file_name(row, file, sizeof file);
    return cli_path_join(dir, fe.stored_name(file));
}
