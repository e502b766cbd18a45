// cli_export.cpp: `zevo47 export FILE`, a variable file as a file for
// other programs: the ASCII text layout, a program's text, CSV, JSON or a
// PNG picture (the core's export job, core/export.h).
//
// The output is a file of any path that appears whole or not at all, or
// standard output (-o -). Nothing is opened before the variable has been
// converted, so a variable that is refused writes nothing.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/cli_commands.h"
#include "cli/cli_file.h"
#include "cli/cli_varfile.h"
#include "core/export.h"
#include "core/kind.h"
#include "core/result.h"

namespace {

int cli_export_misfit(CliContext& ctx, ExportFormat format, FileKind kind, bool layout);

// The export's chunks into the output file or standard output.
class CliExportOutput : public ExportOutput {
public:
    // input: as named (for the default name); read: where it is read.
    CliExportOutput(CliContext& ctx, const std::string& input, const std::string& read, CliOnExists on_exists,
                    const ExportReport& report)
        : ctx_(ctx), input_(input), read_(read), on_exists_(on_exists), report_(report) {}

    int16_t store(const CoreContext&, const std::vector<std::string>& chunks) override {
        // The format the kind gave is known now: an option it has no use for
        // is refused before anything is opened.
        const bool layout = report_.format == EXPORT_FORMAT_TEXT && !report_.utf8;
        if (cli_export_misfit(ctx_, report_.format, report_.kind, layout) != 0) {
            misfit_ = true;
            return RES_NOT_ACCEPTED;
        }
        path_ = ctx_.args.value("output") ? ctx_.args.value("output") : default_name();
        if (path_ != "-" && cli_same_file(read_, path_)) {
            cli_error(ctx_, CLI_NOT_DONE, "%s: the output is the file being exported; nothing written", path_.c_str());
            return RES_NOT_ACCEPTED;
        }
        CliOutFile out;
        CliOutKind kind = report_.format == EXPORT_FORMAT_PNG ? CLI_OUT_DATA : report_.utf8 ? CLI_OUT_UTF8 : CLI_OUT_TEXT;
        int opened = cli_out_open(ctx_, path_, on_exists_, &out, kind);
        if (opened == CLI_OUT_SKIPPED) return RES_SKIPPED;
        if (opened != CLI_OUT_OPEN) return RES_NOT_ACCEPTED;
        path_ = out.path;
        for (const std::string& c : chunks) {
            if (cli_out_write(&out, c.data(), c.size()) == 0) continue;
            int err = errno;
            cli_out_abandon(&out);
            cli_leave(ctx_);
            bool full = err == ENOSPC || err == EDQUOT;
            // A full disk of a file is said once, by its result line.
            if (!full || out.to_stdout) cli_path_error(ctx_, CLI_NOT_DONE, out.to_stdout ? "standard output" : path_.c_str(), err);
            return full ? RES_DISK_FULL : RES_DISK_ERROR;
        }
        if (cli_out_commit(ctx_, &out) == 0) return RES_OK;
        return cli_interrupted() ? RES_ABORT : RES_DISK_ERROR;
    }
    const std::string& path() const { return path_; }
    bool misfit() const { return misfit_; }   // refused an option that does not apply (said)

private:
    CliContext& ctx_;
    std::string input_, read_;
    CliOnExists on_exists_;
    const ExportReport& report_;
    std::string path_;
    bool misfit_ = false;

    // The input's name before its extension, with the format's extension
    // (in small letters when the name has small letters), in the current
    // directory.
    std::string default_name() const {
        std::string base = input_.substr(input_.rfind('/') == std::string::npos ? 0 : input_.rfind('/') + 1);
        size_t dot = base.rfind('.');
        if (dot != std::string::npos && dot != 0) base = base.substr(0, dot);
        std::string ext = report_.format == EXPORT_FORMAT_CSV    ? ".CSV"
                          : report_.format == EXPORT_FORMAT_JSON ? ".JSON"
                          : report_.format == EXPORT_FORMAT_PNG  ? ".PNG"
                                                                 : ".TXT";
        // In the case of the name: "COUNT.TXT", "shot.png".
        bool lower = false;
        for (char c : base) lower = lower || (c >= 'a' && c <= 'z');
        if (lower)
            for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // A name made in the current directory, named as every such file is.
        return cli_path_join("", base + ext);
    }
};

// Reads --format, --ascii, --newline and --scale; -1 after the usage complaint.
int cli_export_options(CliContext& ctx, ExportOptions* options) {
    if (const char* f = ctx.args.value("format")) {
        static const struct {
            const char* word;
            ExportFormat format;
        } formats[] = {{"text", EXPORT_FORMAT_TEXT}, {"csv", EXPORT_FORMAT_CSV}, {"json", EXPORT_FORMAT_JSON},
                       {"png", EXPORT_FORMAT_PNG}};
        bool known = false;
        for (const auto& k : formats) {
            if (std::strcmp(f, k.word) == 0) {
                options->format = k.format;
                known = true;
            }
        }
        if (!known) return cli_usage(ctx, "--format takes text, csv, json or png, not '%s'", f), -1;
    }
    if (ctx.args.has("ascii")) options->spelling = TEXTMAP_ASCII;
    if (const char* n = ctx.args.value("newline")) {
        if (std::strcmp(n, "lf") == 0) options->newline = EXPORT_NEWLINE_LF;
        else if (std::strcmp(n, "crlf") == 0) options->newline = EXPORT_NEWLINE_CRLF;
        else return cli_usage(ctx, "--newline takes lf or crlf, not '%s'", n), -1;
    }
    options->scale = static_cast<int>(ctx.args.number("scale", options->scale));
    return 0;
}

// An option that the format has no use for is a usage error naming what the
// option is for: --scale is PNG's, --newline the text's and CSV's, --ascii
// (keyboard spellings for the characters ASCII lacks) that of a program's or
// equation's text, CSV and JSON; the ASCII layout writes calculator codes.
// format: the one asked for (before the file is read, when a text of
// numbers and a program's text are both TEXT; kind -1 and layout false) or
// the one written, of kind; layout: the ASCII layout is written. Gives -1
// after the complaint.
int cli_export_misfit(CliContext& ctx, ExportFormat format, FileKind kind, bool layout) {
    if (format == EXPORT_FORMAT_OWN) return 0;
    std::string what = format == EXPORT_FORMAT_PNG    ? "PNG"
                       : format == EXPORT_FORMAT_JSON ? "JSON"
                       : format == EXPORT_FORMAT_CSV  ? "CSV"
                                                      : "text";
    if (format == EXPORT_FORMAT_TEXT && kind >= 0)
        what = "the " + std::string(layout ? "ASCII layout" : "text") + " of a " + cli_trimmed(kind_label(kind)) + " variable";
    if (ctx.args.value("scale") && format != EXPORT_FORMAT_PNG)
        return cli_usage(ctx, "--scale is for PNG (a picture or screen image), not %s", what.c_str()), -1;
    if (ctx.args.value("newline") && (format == EXPORT_FORMAT_JSON || format == EXPORT_FORMAT_PNG))
        return cli_usage(ctx, "--newline is for text and CSV, not %s", what.c_str()), -1;
    if (ctx.args.has("ascii") && (format == EXPORT_FORMAT_PNG || layout))
        return cli_usage(ctx, "--ascii is for a program's or equation's text, CSV and JSON, not %s", what.c_str()), -1;
    return 0;
}

}  // namespace

int cli_export(CliContext& ctx) {
    const std::string& input = ctx.args.operands[0];
    CliOnExists on_exists;
    if (cli_on_exists(ctx, &on_exists) != 0) return CLI_USAGE;
    ExportOptions options;
    if (cli_export_options(ctx, &options) != 0) return CLI_USAGE;
    if (cli_export_misfit(ctx, options.format, -1, false) != 0) return CLI_USAGE;
    // Standard input or a pipe has no name to make the output's from.
    if (input == "-" && !ctx.args.value("output")) return cli_usage(ctx, "export - needs -o OUT");
    std::string read;
    bool streamed;
    if (cli_input_open(ctx, input, &read, &streamed) != 0) return CLI_NOT_DONE;
    if (streamed && !ctx.args.value("output"))
        return cli_usage(ctx, "%s: a pipe gives no name for the output; name it with -o OUT", input.c_str());
    const std::string shown = input == "-" ? "standard input" : input;   // for messages
    CliVarFile var;
    if (int err = cli_varfile_read(read, &var)) return cli_path_error(ctx, CLI_NOT_DONE, shown.c_str(), err);
    ExportReport report;
    CliExportOutput out(ctx, input, read, on_exists, report);
    int16_t r = export_variable(CoreContext{}, var.image.data(), var.image.size(), var.kind, options, &out, &report);
    if (out.misfit()) return CLI_USAGE;
    if (report.not_a_variable_file) {
        cli_error(ctx, CLI_NOT_DONE, "%s: %s", shown.c_str(), (var.reason.empty() ? report.reason : var.reason).c_str());
        cli_result_path_line(ctx, input, var.kind, RES_INVALID_FILE, cli_file_bytes(ctx, input));
        return CLI_NOT_DONE;
    }
    // The variable's name; a group or backup by its file's name, as send names them.
    std::string name = report.name;
    if (name.empty()) {
        std::string base = input.substr(input.rfind('/') == std::string::npos ? 0 : input.rfind('/') + 1);
        name = base.substr(0, base.find('.')).substr(0, VAR_NAME_MAX);
    }
    if (r == RES_INVALID_FILE) {
        cli_error(ctx, CLI_NOT_DONE, "%s: %s", shown.c_str(), report.reason.c_str());
        // A good file that export does not take is refused, not called broken.
        if (report.not_taken) r = RES_NOT_ACCEPTED;
        cli_result_line(ctx, name.c_str(), report.kind, r, input, cli_file_bytes(ctx, input));
        return CLI_NOT_DONE;
    }
    if (out.path() != "-") {
        cli_result_line(ctx, name.c_str(), report.kind, r, out.path(), r == RES_OK ? cli_file_bytes(ctx, out.path()) : -1);
    } else if (r != RES_OK) {
        ctx.status = CLI_NOT_DONE;
    }
    return ctx.status;
}
