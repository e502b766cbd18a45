// cli_receive.cpp: `zevo47 receive`, what the calculator sends, stored as
// the Receive screen stores it.
//
// The command waits for the calculator's first byte (with --wait for at
// most that many seconds), takes the whole transfer into the data buffer
// and only then stores it: one file per variable in --dir (default: the
// data directory), one group file (--group), or the listings on the
// printer (--print). A link failure or Ctrl-C stores nothing. Print-screen
// images go to TIFF or EPS files through the rules; for PNG the rules are
// told to skip the image and the command writes the PNG of the TIFF's
// picture itself, under the row's name.
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "cli/cli_commands.h"
#include "cli/cli_file.h"
#include "cli/cli_frontend.h"
#include "cli/cli_link.h"
#include "cli/cli_png.h"
#include "cli/cli_varfile.h"
#include "core/filelist.h"
#include "core/lcd_image.h"
#include "core/link.h"
#include "core/link_line.h"
#include "core/naming.h"
#include "core/receive_store.h"
#include "core/result.h"
#include "platform/keyboard.h"
#include "core/serial.h"
#include "core/tiff_writer.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/wait.h"

struct CliReceiveOptions {
    int destination = RECEIVE_TO_FILES;
    std::string group;   // the group file's path
    int16_t screens = IMAGE_TO_TIFF;
    bool png = false;
    long wait_seconds = -1;   // -1: until Ctrl-C
};

// Reads the options; -1 after the usage complaint.
static int cli_receive_options(CliContext& ctx, CliReceiveOptions* o) {
    if (const char* g = ctx.args.value("group")) {
        if (ctx.args.has("print")) return cli_usage(ctx, "--group and --print exclude each other"), -1;
        if (ctx.args.has("dir")) return cli_usage(ctx, "--group and --dir exclude each other (the group's folder is where it goes)"), -1;
        if (cli_kind_of_extension(g) != KIND_GROUP || !cli_is_prompt_name(g))
            return cli_usage(ctx, "%s: a group file's name is 1 to 8 letters, digits and apostrophes, then .47G", g), -1;
        o->destination = RECEIVE_TO_GROUP;
        o->group = g;
    } else if (ctx.args.has("print")) {
        o->destination = RECEIVE_TO_PRINTER;
    }
    if (const char* s = ctx.args.value("screens")) {
        if (strcasecmp(s, "tif") == 0 || strcasecmp(s, "tiff") == 0) o->screens = IMAGE_TO_TIFF;
        else if (strcasecmp(s, "eps") == 0) o->screens = IMAGE_TO_EPS;
        else if (strcasecmp(s, "png") == 0) o->png = true, o->screens = IMAGE_TO_SKIP;
        else return cli_usage(ctx, "--screens takes tif, eps or png, not '%s'", s), -1;
    }
    if (const char* w = ctx.args.value("wait")) {
        char* end;
        long v = std::strtol(w, &end, 10);
        if (*w == '\0' || *end != '\0' || v < 0 || v > 86400 * 365)
            return cli_usage(ctx, "--wait takes a number of seconds, not '%s'", w), -1;
        o->wait_seconds = v;
    }
    return 0;
}

// Waits for the calculator's first byte. Gives RES_OK, RES_ABORT (Ctrl-C),
// RES_BLANK (--wait ran out) or RES_RECEIVE_FAIL (the line went away).
static int16_t cli_receive_wait(Link& link, long seconds) {
    serial_set_silence_limit(link, seconds < 0 ? 0 : static_cast<uint64_t>(seconds) * 1000);
    int16_t r = receive_wait(link);
    if (r == RES_RECEIVE_FAIL && serial_silence_ended(link)) r = RES_BLANK;
    serial_set_silence_limit(link, 0);
    return r;
}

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

// Writes the PNG of each print-screen row the rules skipped for it.
// dir: where the other files went (relative to the start directory).
static void cli_receive_pngs(CliContext& ctx, const ReceiveJob& job, JobRows& rows, CliOnExists on_exists,
                             const std::string& dir) {
    uint16_t pos = 0;
    for (int row = 0; row < job.rows; ++row) {
        StatusRow& r = rows.row[row];
        uint16_t size = r.size;
        if (r.kind == KIND_LCD && r.status == RES_SKIPPED) {
            uint8_t image[LCD_BYTES], tiff[TIFF_FILE_BYTES];
            const uint8_t* entry = g_data_buffer + pos;
            const uint8_t* data_word = entry + 2 + var_word(entry);
            lcd_image_take(data_word + 2, var_word(data_word), image);
            tiff_build(image, tiff);
            std::vector<uint8_t> png;
            std::string path = dir + "/" + r.name + ".PNG";
            r.status = cli_png_from_tiff(tiff, 2, &png) == 0 ? cli_out_whole(ctx, &path, on_exists, png.data(), png.size())
                                                             : int16_t{RES_DISK_ERROR};
            std::string stem = path.substr(dir.size() + 1, path.rfind('.') - dir.size() - 1);
            std::memset(r.name, 0, sizeof r.name);
            std::strncpy(r.name, stem.c_str(), VAR_NAME_MAX);
        }
        pos = static_cast<uint16_t>(pos + size);
    }
}

// The file a row went to: its own file in dir, the group file, or the printer.
static std::string cli_receive_row_path(const CliReceiveOptions& o, const StatusRow& r, const std::string& dir,
                                        const std::string& group, const std::string& lpt1) {
    if (r.kind == KIND_TIFF || r.kind == KIND_EPS || r.kind == KIND_LCD) {
        const char* ext = r.kind == KIND_TIFF ? ".TIF" : r.kind == KIND_EPS ? ".EPS" : o.png ? ".PNG" : "";
        return cli_path_join(dir, std::string(r.name) + ext);
    }
    if (o.destination == RECEIVE_TO_PRINTER) return lpt1;
    if (o.destination == RECEIVE_TO_GROUP) return group;
    // Skipped: no file can have the name (the naming rules a stored name must meet).
    if (!kind_is_range(r.kind) && naming_check_given(r.name, r.kind) != NAME_USABLE) return "";
    char file[FILE_NAME_SIZE];
    job_rows_file_name(r, file, sizeof file);
    return cli_path_join(dir, file);
}

// The label of a row's result line: PNG rows say so.
static void cli_receive_lines(CliContext& ctx, const ReceiveJob& job, const JobRows& rows, const CliReceiveOptions& o,
                              const std::string& dir, const std::string& lpt1) {
    // The group file under the name it was stored with (--on-exists rename).
    std::string group = o.group;
    for (int row = 0; row < job.rows; ++row)
        if (rows.row[row].kind == KIND_GROUP)
            group = o.group.substr(0, o.group.rfind('/') + 1) + rows.row[row].name + ".47G";
    for (int row = 0; row < job.rows; ++row) {
        const StatusRow& r = rows.row[row];
        if (r.kind == KIND_BLANK) continue;
        if (r.status == RES_CANNOT_OPEN && r.kind < KIND_LCD) {
            char file[FILE_NAME_SIZE];
            job_rows_file_name(r, file, sizeof file);
            cli_explain_store(ctx, dir, file, r.status);
        }
        std::string path = cli_receive_row_path(o, r, dir, group, lpt1);
        long long bytes = r.status == RES_OK && o.destination != RECEIVE_TO_PRINTER ? cli_file_bytes(ctx, path) : -1;
        if (o.png && r.kind == KIND_LCD)
            cli_result_label_line(ctx, cli_calc_text(r.name), "PNG", r.status, path, bytes);
        else
            cli_result_line(ctx, r.name, r.kind, r.status, path, bytes);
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
    Link* link;
    if (int opened = cli_link_open(ctx, &link)) return opened;
    serial_flush(*link);   // as the Receive screen empties the line before it waits
    // Where the files go: the group's folder, --dir, or the data directory.
    std::string dir = ctx.args.value("dir") ? ctx.args.value("dir") : core.config.data_dir;
    std::string out_dir = dir;
    if (o.destination == RECEIVE_TO_GROUP) {
        std::string base;
        out_dir = o.group.find('/') == std::string::npos ? "." : o.group.substr(0, o.group.rfind('/'));
        if (cli_enter_dir_of(ctx, o.group, &base) != 0) return cli_link_close(link), CLI_NOT_DONE;
        fe.name_answer = base.substr(0, base.rfind('.'));
        fe.dir_hint = out_dir;
        fe.path_hint = o.group;
    } else if (cli_enter_dir(ctx, dir.c_str()) != 0) {
        cli_link_close(link);
        return CLI_NOT_DONE;
    } else {
        fe.dir_hint = dir;
    }
    ReceiveJob job{o.destination, 0, 0, false};
    cli_progress(ctx, "Waiting for the calculator to send...");
    int16_t ready = cli_receive_wait(*link, o.wait_seconds);
    if (ready == RES_OK) cli_progress(ctx, "Receiving...");
    bool failed = true;
    if (ready == RES_OK) {
        CliReceiveProgress progress{&fe, &job, &core.rows};
        link_set_progress(*link, cli_receive_progress, &progress);
        abort_arm();
        failed = receive_transfer(core.cx, *link, &job);
        abort_disarm();
        link_set_progress(*link, nullptr, nullptr);
        if (failed && job.rows > 0) cli_link_report(ctx, *link, core.rows.row[job.rows - 1].status);
        if (failed) {
            serial_flush(*link);
            serial_pause(*link);
        }
    }
    std::string device = link_device(*link);
    bool gone = serial_hung_up(*link);
    std::string gone_text = cli_link_gone_text(*link);
    cli_link_close(link);
    if (job.rows_full) cli_error(ctx, CLI_NOT_DONE, "Only 500 variables can be received at one time; the rest were refused.");
    if (!failed && !cli_interrupted()) {
        receive_store(core.cx, &job);
        if (o.png) cli_receive_pngs(ctx, job, core.rows, on_exists, out_dir);
    }
    cli_receive_lines(ctx, job, core.rows, o, out_dir, ctx.args.value("lpt1") ? ctx.args.value("lpt1") : core.lpt1);
    cli_leave(ctx);
    // A line gone away before anything came has had no word yet; after, the row's report said it.
    if (ready == RES_RECEIVE_FAIL || (gone && job.rows == 0))
        return cli_error(ctx, CLI_NO_LINK, "%s: %s", device.c_str(), gone_text.c_str());
    if (gone) return CLI_NO_LINK;
    if (job.rows == 0) {
        if (ready == RES_BLANK) cli_error(ctx, CLI_NOT_DONE, "nothing received within %ld seconds", o.wait_seconds);
        else if (ready == RES_OK) cli_error(ctx, CLI_NOT_DONE, "No files were received.");
        return CLI_NOT_DONE;
    }
    if (failed || job.rows_full) ctx.status = CLI_NOT_DONE;
    return ctx.status;
}
