// cli_show.cpp: `zevo47 show FILE...`, the listing that Print would print,
// as UTF-8 text on standard output.
//
// The listings are the core's show job (print_job_show, core/print_job.h):
// the print job with the driver's text sink (core/printer_sink.h), each
// printed line becomes a line of text, calculator characters through the
// character set's map; a counted
// line feed an empty line; a picture or screen image is drawn with
// quadrant block characters, two by two printed dots a character. Under
// --json a file's listing is the "text" member of its result instead.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli_commands.h"
#include "cli/cli_file.h"
#include "cli/cli_frontend.h"
#include "cli/cli_varfile.h"
#include "core/listing.h"
#include "core/print_job.h"
#include "core/printer_image.h"
#include "core/printer_sink.h"
#include "core/result.h"

// A line of the listing: on standard output, or (ctx, under --json) into the file's text.
static void cli_show_put(void* ctx, const std::string& line) {
    if (ctx) static_cast<std::string*>(ctx)->append(line).append(1, '\n');
    else std::printf("%s\n", line.c_str());
}

static void cli_show_line(void* ctx, const uint8_t* chars, int count) {
    cli_show_put(ctx, cli_calc_text(chars, static_cast<size_t>(count)));
}

static void cli_show_feed(void* ctx) { cli_show_put(ctx, ""); }

// A dot of the PrintImage (a 0 bit), outside the picture none.
static bool cli_show_dot(const uint8_t* image, int x, int y) {
    if (x >= PRINT_IMAGE_COLS || y >= PRINT_IMAGE_ROWS) return false;
    return !((image[y * PRINT_IMAGE_ROW_BYTES + x / 8] >> (7 - x % 8)) & 1);
}

static void cli_show_image(void* ctx, const uint8_t* image, int) {
    // Quadrants by the sum of top-left 1, top-right 2, bottom-left 4, bottom-right 8.
    static const char* const blocks[16] = {" ", "\u2598", "\u259D", "\u2580", "\u2596", "\u258C", "\u259E", "\u259B",
                                           "\u2597", "\u259A", "\u2590", "\u259C", "\u2584", "\u2599", "\u259F", "\u2588"};
    for (int y = 0; y < PRINT_IMAGE_ROWS; y += 2) {
        std::string line;
        for (int x = 0; x < PRINT_IMAGE_COLS; x += 2) {
            int q = cli_show_dot(image, x, y) | cli_show_dot(image, x + 1, y) << 1 | cli_show_dot(image, x, y + 1) << 2 |
                    cli_show_dot(image, x + 1, y + 1) << 3;
            line += blocks[q];
        }
        cli_show_put(ctx, line);
    }
}

// What show found of an operand before the job: where it is read, the
// file as read, and for one that cannot be listed at all (not read, named
// twice) the result its row is given, with the reason ("" when said already).
struct CliShowOperand {
    std::string path;
    CliVarFile var;
    bool read = false;
    int16_t refused = RES_OK;
    std::string reason;
};

// The front end of show: no progress line (the listing is the output), and
// each file's outcome as soon as the job (print_job_show) has listed it or
// refused it: one rule for every operand that could not be listed (its
// message "NAME: reason" on standard error; the job goes on with the
// others), and under --json its result with the listing as its text.
class CliShowFrontend : public CliFrontend {
public:
    // shown: the operands as given; ops: what was found of each; text: the listing under --json.
    CliShowFrontend(CliContext& ctx, const std::vector<std::string>& shown, const std::vector<CliShowOperand>& ops,
                    std::string& text)
        : CliFrontend(ctx, ON_EXISTS_FAIL), ctx_(ctx), shown_(shown), ops_(ops), text_(text) {}

    void row_added(int index, const StatusRow&) override {
        path_hint = cli_show_name(index);
        text_.clear();
    }
    void row_status(int, const StatusRow&, const char*) override {}
    void row_result(int index, const StatusRow& row) override {
        std::fflush(stdout);
        size_t i = static_cast<size_t>(index);
        if (i >= ops_.size()) return;
        const CliShowOperand& op = ops_[i];
        if (row.status != RES_OK) {
            const std::string why = reason(op, row.status);
            if (!why.empty()) cli_error(ctx_, CLI_NOT_DONE, "%s: %s", cli_path_text(cli_show_name(index)).c_str(), why.c_str());
            ctx_.status = CLI_NOT_DONE;
        }
        if (!ctx_.json) return;
        CliResult line;
        line.name = shown_[i];
        line.kind = op.read && op.var.kind >= 0 ? cli_trimmed(kind_label(op.var.kind)) : "";
        line.code = row.status;
        line.path = shown_[i];
        line.bytes = op.read ? static_cast<long long>(op.var.image.size()) : -1;
        line.json_more = cli_json_member("text", row.status == RES_OK || !text_.empty() ? cli_json_string(text_) : "null");
        cli_result(ctx_, line);
    }

private:
    CliContext& ctx_;
    const std::vector<std::string>& shown_;
    const std::vector<CliShowOperand>& ops_;
    std::string& text_;

    // Why a file's row has the result it has.
    static std::string reason(const CliShowOperand& op, int16_t result) {
        if (op.refused != RES_OK) return op.reason;
        if (!op.var.valid) return op.var.reason;
        if (op.var.kind == KIND_BACKUP) return "a backup has no listing";
        return cli_trimmed(result_word(result));
    }
    // Messages name each file as it was given, standard input by that name.
    const char* cli_show_name(int index) const {
        const std::string& operand = shown_[static_cast<size_t>(index)];
        return operand == "-" ? "standard input" : operand.c_str();
    }
};

// What the operand shown is, as the job is to be told (once: the files
// named so far, each once; one named again is refused).
static CliShowOperand cli_show_operand(CliContext& ctx, const std::string& shown, std::vector<JobCheckFile>* once) {
    CliShowOperand op;
    // A pipe or standard input that could not be taken whole was complained of already.
    if (cli_input_path(ctx, shown, &op.path) != 0) {
        op.refused = RES_CANNOT_OPEN;
        return op;
    }
    op.reason = cli_input_fault(op.path);
    if (op.reason.empty()) {
        if (int err = cli_varfile_read(op.path, &op.var)) op.reason = std::strerror(err);
    }
    if (!op.reason.empty()) {
        op.refused = RES_CANNOT_OPEN;
        return op;
    }
    op.read = true;
    once->push_back(cli_file_identity(op.path));
    if (job_check_named_once(once->data(), static_cast<int>(once->size())) >= 0) {
        once->pop_back();
        op.refused = RES_NOT_ACCEPTED;
        op.reason = "named twice";
    }
    return op;
}

int cli_show(CliContext& ctx) {
    // "-" is standard input; messages name each file as it was given.
    const std::vector<std::string>& shown = ctx.args.operands;
    if (std::count(shown.begin(), shown.end(), "-") > 1) return cli_usage(ctx, "standard input (-) can be read once only");
    // What each operand is, for its row and its complaint; the job lists
    // the files and gives each it cannot list its result, in order.
    std::vector<CliShowOperand> ops;
    std::vector<JobCheckFile> once;
    for (const std::string& operand : shown) ops.push_back(cli_show_operand(ctx, operand, &once));
    std::vector<CliJobFile> named;
    std::vector<int16_t> refused;
    for (size_t i = 0; i < ops.size(); ++i) {
        const CliShowOperand& op = ops[i];
        FileKind kind = op.read && op.var.valid ? op.var.kind : -1;
        named.push_back(cli_job_file(ctx, op.path, kind, shown[i]));
        refused.push_back(op.refused);
    }
    std::vector<JobFile> jobs;
    for (const CliJobFile& f : named) jobs.push_back(f.file());
    // Under --json each file's listing is the "text" of its result, so standard output stays JSON lines.
    std::string text;
    CliShowFrontend fe(ctx, shown, ops, text);
    CliCore core;
    if (int s = cli_core(ctx, &fe, &core)) return s;
    const PrinterSink sink{cli_show_line, cli_show_feed, cli_show_image, ctx.json ? &text : nullptr};
    core.printer.sink = &sink;
    print_job_show(core.cx, jobs.data(), static_cast<int>(jobs.size()), core.buffer, refused.data());
    cli_leave(ctx);
    return ctx.status;
}

int cli_print(CliContext& ctx) {
    const std::vector<std::string>& files = ctx.args.operands;
    std::vector<CliVarFile> vars(files.size());
    std::vector<std::string> paths(files.size());   // where each is read (standard input and pipes from memory)
    for (size_t i = 0; i < files.size(); ++i) {
        if (cli_input_open(ctx, files[i], &paths[i]) != 0) return CLI_NOT_DONE;
        if (int err = cli_varfile_read(paths[i], &vars[i])) return cli_path_error(ctx, CLI_NOT_DONE, files[i].c_str(), err);
        if (!vars[i].valid) return cli_error(ctx, CLI_NOT_DONE, "%s: %s", files[i].c_str(), vars[i].reason.c_str());
        if (vars[i].kind == KIND_BACKUP) return cli_error(ctx, CLI_NOT_DONE, "%s: a backup has no listing", files[i].c_str());
    }
    if (cli_check_distinct(ctx, paths, files) != 0) return CLI_NOT_DONE;
    CliFrontend fe(ctx, ON_EXISTS_FAIL);
    CliCore core;
    if (int s = cli_core(ctx, &fe, &core)) return s;
    if (core.lpt1.empty()) return cli_error(ctx, CLI_NOT_DONE, "no printer set: give --lpt1 TARGET");
    if (int s = cli_printer_to_stdout(ctx, &core)) return s;
    // A file not reached because the job stopped before it was not accepted.
    std::vector<int16_t> results(files.size(), int16_t{RES_NOT_ACCEPTED});
    if (print_job_start(core.cx) != RES_OK) {
        std::fill(results.begin(), results.end(), int16_t{RES_PRINTER});
    } else {
        // The job of the Print screen: the first file that fails ends it.
        std::vector<CliJobFile> named;
        for (size_t i = 0; i < files.size(); ++i) named.push_back(cli_job_file(ctx, paths[i], vars[i].kind, files[i]));
        std::vector<JobFile> jobs;
        for (const CliJobFile& f : named) jobs.push_back(f.file());
        // A lost output is said by the front end (printer_lost).
        int rows = print_job_files(core.cx, jobs.data(), static_cast<int>(jobs.size()), core.buffer, nullptr);
        cli_leave(ctx);
        for (int i = 0; i < rows; ++i) results[static_cast<size_t>(i)] = core.rows.row[i].status;
    }
    for (size_t i = 0; i < files.size(); ++i)
        cli_result_path_line(ctx, files[i], vars[i].kind, results[i], static_cast<long long>(vars[i].image.size()));
    return ctx.status;
}
