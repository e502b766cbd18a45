// cli_receive.cpp: `zevo47 receive`, what the calculator sends, stored as
// the Receive screen stores it, once or transmission after transmission.
//
// The job is the core's (core/receive_job.h): the wait for the
// calculator's first byte, the whole transfer into the link's buffer, and
// only then the storing: one file per variable in --dir (default: the
// current directory), one group file (--group), or the listings on the
// printer (--print). The folder is checked before the port is opened: one
// that takes no new file costs the calculator no transmission. A link
// failure or Ctrl-C stores nothing. Print-screen images
// go to TIFF, EPS or PNG files (--screens). --wait limits every silence of
// the calculator: the wait for its first byte and every wait between two
// variables.
//
// --watch goes on from one transmission to the next (--count of them, or
// until Ctrl-C, SIGTERM or SIGHUP), storing each variable as soon as its
// data are in and printing its line then.
#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/cli_commands.h"
#include "cli/cli_file.h"
#include "cli/cli_frontend.h"
#include "cli/cli_link.h"
#include "cli/cli_varfile.h"
#include "core/filelist.h"
#include "core/job_rows.h"
#include "core/link.h"
#include "core/link_line.h"
#include "core/naming.h"
#include "core/receive_job.h"
#include "core/result.h"
#include "core/serial.h"
#include "platform/dosfile.h"

struct CliReceiveOptions {
    int destination = RECEIVE_TO_FILES;
    std::string group;   // the group file's path
    int16_t screens = IMAGE_TO_TIFF;
    bool png = false;
    long wait_seconds = -1;   // -1 or 0: until Ctrl-C
    bool watch = false;
    long count = 0;           // --watch: transmissions (0: until told to stop)
};


// Reads the options; -1 after the usage complaint.
static int cli_receive_options(CliContext& ctx, CliReceiveOptions* o) {
    if (const char* g = ctx.args.value("group")) {
        if (ctx.args.has("print")) return cli_usage(ctx, "--group and --print exclude each other"), -1;
        if (ctx.args.has("dir")) return cli_usage(ctx, "--group and --dir exclude each other (the group's folder is where it goes)"), -1;
        if (cli_group_name_check(ctx, g) != 0) return -1;
        o->destination = RECEIVE_TO_GROUP;
        o->group = g;
    } else if (ctx.args.has("print")) {
        o->destination = RECEIVE_TO_PRINTER;
    }
    if (const char* s = ctx.args.value("screens")) {
        if (strcasecmp(s, "tif") == 0 || strcasecmp(s, "tiff") == 0) o->screens = IMAGE_TO_TIFF;
        else if (strcasecmp(s, "eps") == 0) o->screens = IMAGE_TO_EPS;
        else if (strcasecmp(s, "png") == 0) o->png = true, o->screens = IMAGE_TO_PNG;
        else return cli_usage(ctx, "--screens takes tif, eps or png, not '%s'", s), -1;
        // Printed, a screen image goes to the printer: no image file is made.
        if (o->destination == RECEIVE_TO_PRINTER) return cli_usage(ctx, "--screens is for files; --print prints screen images"), -1;
    }
    o->wait_seconds = ctx.args.number("wait", o->wait_seconds);
    o->watch = ctx.args.has("watch");
    o->count = ctx.args.number("count", o->count);
    if (o->count && !o->watch) return cli_usage(ctx, "--count is for --watch"), -1;
    return 0;
}

// A time of --wait in words: "1 second", "5 seconds".
static std::string cli_receive_seconds(long seconds) {
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// One receive: what the phases of the job need.
struct CliReceive {
    CliContext* ctx;
    Link* link;
    CliFrontend* fe;
    const CliReceiveOptions* o;
    std::string dir;    // where files go, as the user named it
    std::string lpt1;   // the printer, for the lines of --print
    const JobRows* rows;
    int shown = 0;      // the rows of this transmission whose lines are out
};

// The line's progress while a variable's data or a backup's block comes in.
struct CliReceiveProgress {
    CliFrontend* fe;
    const ReceiveJob* job;
    const JobRows* rows;
};

static void cli_receive_progress(void* ctx, uint32_t done, uint32_t length) {
    auto* p = static_cast<CliReceiveProgress*>(ctx);
    // Headers are a few bytes; the data of the variable of the last row is what takes time.
    int last = p->job->rows - 1;
    if (last >= 0 && length > VAR_HEADER_MAX) p->fe->payload_bytes(last, p->rows->row[last], done, length);
}

// The file a row went to: its own file in dir, the group file, or the printer.
static std::string cli_receive_row_path(const CliReceiveOptions& o, const CliFrontend& fe, const StatusRow& r,
                                        const std::string& dir, const std::string& group, const std::string& lpt1) {
    // Printed, a screen image is on the printer as every variable is.
    if (o.destination == RECEIVE_TO_PRINTER) return lpt1;
    if (r.kind == KIND_TIFF || r.kind == KIND_EPS || r.kind == KIND_LCD) {
        const char* ext = r.kind == KIND_TIFF ? ".TIF" : r.kind == KIND_EPS ? ".EPS" : o.png ? ".PNG" : "";
        // A renamed image has its extension in small letters: the name as it is on disk.
        std::string file = std::string(r.name) + ext, real = cli_existing_name(file);
        return cli_path_join(dir, real.empty() ? file : real);
    }
    if (o.destination == RECEIVE_TO_GROUP) return group;
    return cli_row_stored_path(fe, r, dir);
}

// True for the results a row gets while the calculator talks (a failure
// of the link, a refusal, Ctrl-C), before anything of it is stored.
static bool cli_receive_ended_in_transfer(int16_t result) {
    switch (result) {
    case RES_SEND_FAIL: case RES_ABORT: case RES_BAD_COMMAND: case RES_BAD_ID: case RES_CHECKSUM:
    case RES_RECEIVE_FAIL: case RES_TOO_LARGE: case RES_NOT_ACCEPTED:
        return true;
    default: return false;
    }
}

// The result lines of rows from..to-1 of the transmission: PNG rows say
// so; a row taken from the calculator but not stored (a failed transfer,
// a storing that stopped before it) says that, and it and a row that
// ended in the transfer name no path.
static void cli_receive_lines(CliContext& ctx, const CliFrontend& fe, const ReceiveJob& job, const JobRows& rows,
                              const CliReceiveOptions& o, const std::string& dir, const std::string& lpt1, int from,
                              int to) {
    // The group file under the name it was stored with (--on-exists rename; a replaced file's spelling).
    std::string group = o.group;
    for (int row = 0; row < job.rows; ++row)
        if (rows.row[row].kind == KIND_GROUP)
            group = o.group.substr(0, o.group.rfind('/') + 1) + fe.stored_name(std::string(rows.row[row].name) + ".47G");
    for (int row = from; row < to; ++row) {
        const StatusRow& r = rows.row[row];
        if (r.kind == KIND_BLANK) continue;
        const char* label = o.png && r.kind == KIND_LCD ? "PNG" : nullptr;
        // A backup is refused by a group file and a printer; the calculator was told, the user is told why.
        if (r.kind == KIND_BACKUP && r.status == RES_NOT_ACCEPTED && o.destination != RECEIVE_TO_FILES)
            cli_error(ctx, CLI_NOT_DONE, "%s: %s", cli_calc_text(r.name).c_str(),
                      o.destination == RECEIVE_TO_GROUP
                          ? "a backup cannot go into a group file; receive it without --group"
                          : "a backup cannot be printed; receive it without --print");
        if (r.status == RES_RECEIVED) {
            CliResult kept;
            kept.name = cli_calc_text(r.name);
            kept.kind = label ? label : cli_trimmed(kind_label(r.kind));
            kept.code = r.status;
            kept.word = o.destination == RECEIVE_TO_PRINTER ? "Not printed" : "Not stored";
            cli_result(ctx, kept);
            continue;
        }
        if (r.status == RES_CANNOT_OPEN && r.kind < KIND_LCD) {
            char file[FILE_NAME_SIZE];
            job_rows_file_name(r, file, sizeof file);
            cli_explain_store(ctx, dir, file, r.status);
        }
        // A row that ended in the transfer was never stored anywhere, and
        // one whose file could not be opened, or whose data (or a group's)
        // disagree with their counts, wrote none (standard error says why).
        std::string path =
            cli_receive_ended_in_transfer(r.status) || r.status == RES_CANNOT_OPEN || r.status == RES_INVALID_FILE
                ? ""
                : cli_receive_row_path(o, fe, r, dir, group, lpt1);
        long long bytes = r.status == RES_OK && o.destination != RECEIVE_TO_PRINTER ? cli_file_bytes(ctx, path) : -1;
        if (label)
            cli_result_label_line(ctx, cli_calc_text(r.name), label, r.status, path, bytes);
        else
            cli_result_line(ctx, r.name, r.kind, r.status, path, bytes);
    }
}

// Why a transfer failed, in words: the receiver's own faults and the line's.
static std::string cli_receive_failure(const CliReceive& rc, const ReceiveRun& run) {
    Link& link = *rc.link;
    char text[200];
    if (serial_hung_up(link)) return cli_link_gone_text(link);
    if (run.job.result == RES_RECEIVE_FAIL && serial_silence_ended(link)) {
        std::snprintf(text, sizeof text, "the calculator stopped before the end of transmission (nothing for %s)",
                      cli_receive_seconds(rc.o->wait_seconds).c_str());
        return text;
    }
    std::string fault = cli_link_fault_text(link);
    if (!fault.empty()) return fault;
    switch (run.job.result) {
    case RES_CHECKSUM: return "a packet had a wrong checksum";
    case RES_BAD_ID: return "a packet came with a wrong machine id";
    case RES_BAD_COMMAND: return "a packet came out of turn";
    case RES_SEND_FAIL: return "the calculator did not take a byte in time, or the line failed";
    case RES_RECEIVE_FAIL: return "the calculator stopped in the middle of a packet, or the line failed";
    default: return "";
    }
}

// Says what ended a transmission badly: a failure, a refusal.
static void cli_receive_explain(const CliReceive& rc, const ReceiveRun& run, const JobRows& rows) {
    CliContext& ctx = *rc.ctx;
    const ReceiveJob& job = run.job;
    if (run.failed && !cli_interrupted()) {
        std::string why = cli_receive_failure(rc, run);
        if (job.rows == 0)
            cli_error(ctx, CLI_NOT_DONE, "No files were received%s%s", why.empty() ? "." : ": ", why.c_str());
        else if (!why.empty())
            cli_error(ctx, CLI_NOT_DONE, "%s: %s", link_device(*rc.link), why.c_str());
        ctx.status = CLI_NOT_DONE;
    }
    // Said once: the rows that say so were taken from the calculator and dropped.
    bool dropped = false;
    for (int row = 0; row < job.rows; ++row) dropped = dropped || rows.row[row].status == RES_RECEIVED;
    if (run.failed && dropped)
        cli_error(ctx, CLI_NOT_DONE, "nothing of the transmission was stored%s",
                  job.destination == RECEIVE_TO_FILES && !job.store_each
                      ? "; --watch keeps each variable that came whole"
                      : "");
    if (job.rows_full) {
        cli_error(ctx, CLI_NOT_DONE, "Only 500 variables can be received at one time; the rest were refused.");
        ctx.status = CLI_NOT_DONE;
    }
    if (job.buffer_full && job.rows > 0)
        cli_error(ctx, CLI_NOT_DONE,
                  "%s: the variables of one transmission must fit %zu bytes together; it was refused, and what "
                  "would have followed",
                  cli_calc_text(rows.row[job.rows - 1].name).c_str(), DATA_BUFFER_SIZE);
    if (job.too_large && job.rows > 0)
        cli_error(ctx, CLI_NOT_DONE,
                  "%s: it would make a file of %u bytes, and files of %zu bytes or more cannot be read back; the "
                  "calculator was refused",
                  cli_calc_text(rows.row[job.rows - 1].name).c_str(), static_cast<unsigned>(job.too_large),
                  DATA_BUFFER_SIZE);
}

// The job's phases: progress, then the lines of each transmission.
static void cli_receive_phase(void* p, ReceivePhase phase, const ReceiveRun& run) {
    auto* rc = static_cast<CliReceive*>(p);
    CliContext& ctx = *rc->ctx;
    const JobRows& rows = *rc->rows;
    switch (phase) {
    case RECEIVE_PHASE_WAIT:
        rc->fe->answer_again();   // each transmission's group takes the name
        rc->shown = 0;
        cli_progress(ctx, "Waiting for the calculator to send...");
        break;
    case RECEIVE_PHASE_TRANSFER: cli_progress(ctx, "Receiving..."); break;
    case RECEIVE_PHASE_KEPT:
        // Stored as it came: its line now, and those of the rows before it.
        cli_receive_lines(ctx, *rc->fe, run.job, rows, *rc->o, rc->dir, rc->lpt1, rc->shown, run.kept_row + 1);
        rc->shown = run.kept_row + 1;
        break;
    case RECEIVE_PHASE_WAITED:
    case RECEIVE_PHASE_RECEIVED: break;
    case RECEIVE_PHASE_STORED:
        cli_receive_explain(*rc, run, rows);
        cli_receive_lines(ctx, *rc->fe, run.job, rows, *rc->o, rc->dir, rc->lpt1, rc->shown, run.job.rows);
        rc->shown = run.job.rows;
        break;
    }
}

int cli_receive(CliContext& ctx) {
    CliReceiveOptions o;
    if (cli_receive_options(ctx, &o) != 0) return CLI_USAGE;
    CliOnExists on_exists;
    if (cli_on_exists(ctx, &on_exists) != 0) return CLI_USAGE;
    CliFrontend fe(ctx, on_exists);
    fe.screens = o.screens;
    CliCore core;
    if (int s = cli_core(ctx, &fe, &core)) return s;
    // Nothing is taken from the calculator that could only be dropped.
    if (o.destination == RECEIVE_TO_PRINTER && core.lpt1.empty())
        return cli_error(ctx, CLI_NOT_DONE, "no printer set: give --lpt1 TARGET");
    if (o.destination == RECEIVE_TO_PRINTER)
        if (int s = cli_printer_to_stdout(ctx, &core)) return s;
    // Where the files go: the group's folder, --dir, or the current directory.
    std::string dir = ctx.args.value("dir") ? ctx.args.value("dir") : core.config.data_dir;
    std::string out_dir = dir;
    if (o.destination == RECEIVE_TO_GROUP) {
        std::string base;
        out_dir = o.group.find('/') == std::string::npos ? "." : o.group.substr(0, o.group.rfind('/'));
        if (cli_enter_dir_of(ctx, o.group, &base) != 0) return CLI_NOT_DONE;
        fe.name_answer = base.substr(0, base.rfind('.'));
        fe.dir_hint = out_dir;
        fe.path_hint = o.group;
    } else if (cli_enter_dir(ctx, dir.c_str()) != 0) {
        return CLI_NOT_DONE;
    } else {
        fe.dir_hint = dir;
    }
    // A folder that takes no new file (a read-only file system, no
    // permission) is said before the calculator is let send, not after it
    // sent everything for nothing.
    if (o.destination != RECEIVE_TO_PRINTER && dosfile_can_create() != 0) {
        int err = dosfile_error() > 0 ? dosfile_error() : EIO;
        cli_leave(ctx);
        return cli_path_error(ctx, CLI_NOT_DONE, out_dir.c_str(), err);
    }
    Link* link;
    if (int opened = cli_link_open(ctx, &link)) return cli_leave(ctx), opened;
    serial_flush(*link);   // as the Receive screen empties the line before it waits
    CliReceive rc{&ctx, link, &fe, &o, out_dir, ctx.args.value("lpt1") ? ctx.args.value("lpt1") : core.lpt1, &core.rows};
    ReceiveRun run;
    run.job.destination = o.destination;
    run.job.store_each = o.watch;
    run.hook = cli_receive_phase;
    run.hook_ctx = &rc;
    serial_set_silence_limit(*link, o.wait_seconds < 0 ? 0 : static_cast<uint64_t>(o.wait_seconds) * 1000);
    CliReceiveProgress progress{&fe, &run.job, &core.rows};
    link_set_progress(*link, cli_receive_progress, &progress);
    if (o.watch) {
        cli_stop_on_terminate();
        receive_watch(core.cx, *link, &run, static_cast<int>(o.count));
    } else {
        receive_run(core.cx, *link, &run);
    }
    link_set_progress(*link, nullptr, nullptr);
    std::string device = link_device(*link);
    bool gone = serial_hung_up(*link);
    std::string gone_text = cli_link_gone_text(*link);
    cli_link_close(link);
    cli_leave(ctx);
    int16_t ready = run.wait_result;
    // A line gone away while waiting has had no word yet; during a transfer, the failure's report said it.
    if (ready == RES_RECEIVE_FAIL && !run.silence)
        return cli_error(ctx, CLI_NO_LINK, "%s: %s", device.c_str(), gone_text.c_str());
    if (gone) return CLI_NO_LINK;
    if (o.watch) {
        // Told to stop, or silent for --wait, while waiting for the next
        // transmission: the watch is over, and ends as what came ended.
        if (ready == RES_ABORT && !run.failed) cli_interrupt_ends_run();
        if (run.transmissions == 0 && run.silence)
            cli_error(ctx, CLI_DONE, "nothing received within %s", cli_receive_seconds(o.wait_seconds).c_str());
        return ctx.status;
    }
    if (ready == RES_BLANK || run.silence) {
        cli_error(ctx, CLI_NOT_DONE, "nothing received within %s", cli_receive_seconds(o.wait_seconds).c_str());
        return CLI_NOT_DONE;
    }
    if (ready != RES_OK) return CLI_NOT_DONE;
    if (run.job.rows == 0) return CLI_NOT_DONE;
    return ctx.status;
}
