// cli_text.cpp: `zevo47 export` and `zevo47 import`, a variable as ASCII
// text and a text of numbers as a variable.
//
// Export renders the first variable of the file with the export rules
// into an output file of any path that appears whole or not at all (or
// onto standard output). Import reads TEXT by any path, of any length,
// builds the variable with the import rules and stores it through
// varfile_save in -o DIR (default: the data directory).
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/cli_commands.h"
#include "cli/cli_file.h"
#include "cli/cli_frontend.h"
#include "cli/cli_varfile.h"
#include "core/export.h"
#include "core/filelist.h"
#include "core/import.h"
#include "core/result.h"
#include "platform/ascii.h"

// The export sink: one write of the renderer into the output file.
struct CliExportSink {
    CliOutFile* out;
    int err;
};

static int16_t cli_export_write(void* ctx, const uint8_t* data, uint16_t count) {
    auto* sink = static_cast<CliExportSink*>(ctx);
    if (cli_out_write(sink->out, data, count) == 0) return RES_OK;
    sink->err = errno;
    return errno == ENOSPC || errno == EDQUOT ? RES_DISK_FULL : RES_DISK_ERROR;
}

// The default output name: the input's name before its extension, with ".TXT".
static std::string cli_export_default(const std::string& input) {
    std::string base = input.substr(input.rfind('/') == std::string::npos ? 0 : input.rfind('/') + 1);
    size_t dot = base.rfind('.');
    return (dot == std::string::npos || dot == 0 ? base : base.substr(0, dot)) + ".TXT";
}

int cli_export(CliContext& ctx) {
    const std::string& input = ctx.args.operands[0];
    CliOnExists on_exists;
    if (cli_on_exists(ctx, &on_exists) != 0) return CLI_USAGE;
    if (cli_check_input(ctx, input) != 0) return CLI_NOT_DONE;
    CliVarFile var;
    if (int err = cli_varfile_read(input, &var)) return cli_path_error(ctx, CLI_NOT_DONE, input.c_str(), err);
    if (!var.valid) {
        cli_error(ctx, CLI_NOT_DONE, "%s: %s", input.c_str(), var.reason.c_str());
        cli_result_path_line(ctx, input, var.kind, RES_INVALID_FILE, cli_file_bytes(ctx, input));
        return CLI_NOT_DONE;
    }
    const uint8_t* section = var.image.data() + VF_DATA;
    uint16_t length = var_word(var.image.data() + VF_LENGTH);
    std::string name = var.variables.empty() ? input : var.variables[0].name;
    if (export_check(section, length) != RES_OK) {
        cli_error(ctx, CLI_NOT_DONE, "%s: a %s variable is not exported", input.c_str(), cli_trimmed(kind_label(var.kind)).c_str());
        cli_result_line(ctx, name.c_str(), var.kind, RES_INVALID_FILE, input, cli_file_bytes(ctx, input));
        return CLI_NOT_DONE;
    }
    std::string output = ctx.args.value("output") ? ctx.args.value("output") : cli_export_default(input);
    if (output != "-" && cli_same_file(input, output))
        return cli_error(ctx, CLI_NOT_DONE, "%s: the output is the file being exported; nothing written", output.c_str());
    CliOutFile out;
    int opened = cli_out_open(ctx, output, on_exists, &out, CLI_OUT_TEXT);
    if (opened != CLI_OUT_OPEN) {
        cli_result_line(ctx, name.c_str(), var.kind, opened == CLI_OUT_SKIPPED ? RES_SKIPPED : RES_NOT_ACCEPTED, output, -1);
        return CLI_NOT_DONE;
    }
    CliExportSink sink{&out, 0};
    int16_t r = export_render(section, length, cli_export_write, &sink);
    if (r != RES_OK) {
        cli_out_abandon(&out);
        cli_leave(ctx);
        if (sink.err) cli_path_error(ctx, CLI_NOT_DONE, output.c_str(), sink.err);
    } else if (cli_out_commit(ctx, &out) != 0) {
        r = cli_interrupted() ? RES_ABORT : RES_DISK_ERROR;
    }
    if (output != "-") cli_result_line(ctx, name.c_str(), var.kind, r, out.path, r == RES_OK ? cli_file_bytes(ctx, out.path) : -1);
    else if (r != RES_OK) ctx.status = CLI_NOT_DONE;
    return ctx.status;
}

// Reads a whole number from 1 to max of option name into *out; -1 after the usage complaint.
static int cli_import_count(CliContext& ctx, const char* name, int max, int16_t* out) {
    const char* s = ctx.args.value(name);
    char* end;
    long v = std::strtol(s, &end, 10);
    if (*s == '\0' || *end != '\0' || v < 1 || v > max) {
        cli_usage(ctx, "--%s takes a whole number from 1 to %d, not '%s'", name, max, s);
        return -1;
    }
    *out = static_cast<int16_t>(v);
    return 0;
}

// Reads the shape options into *shape; -1 after the usage complaint.
static int cli_import_shape(CliContext& ctx, ImportShape* shape) {
    static const char* const structures[] = {"list", "vector", "matrix"};
    const char* as = ctx.args.value("as");
    if (!as) {
        cli_usage(ctx, "--as list|vector|matrix is needed");
        return -1;
    }
    shape->structure = -1;
    for (int16_t i = 0; i < 3; ++i)
        if (std::strcmp(as, structures[i]) == 0) shape->structure = i;
    if (shape->structure < 0) {
        cli_usage(ctx, "--as takes list, vector or matrix, not '%s'", as);
        return -1;
    }
    shape->kind = ctx.args.has("complex") ? IMPORT_COMPLEX : IMPORT_REAL;
    bool sized = ctx.args.has("rows") || ctx.args.has("cols");
    if (shape->structure != IMPORT_MATRIX) {
        if (sized) cli_usage(ctx, "--rows and --cols are for a matrix only");
        return sized ? -1 : 0;
    }
    if (!ctx.args.has("rows") || !ctx.args.has("cols")) {
        cli_usage(ctx, "a matrix needs --rows R and --cols C");
        return -1;
    }
    if (cli_import_count(ctx, "rows", IMPORT_DIM_MAX, &shape->rows) != 0) return -1;
    if (cli_import_count(ctx, "cols", IMPORT_DIM_MAX, &shape->cols) != 0) return -1;
    if (shape->rows * shape->cols * (shape->kind == IMPORT_COMPLEX ? 2 : 1) > IMPORT_VALUES_MAX) {
        cli_usage(ctx, "a matrix of %d x %d%s numbers is too large (at most %d numbers)", shape->rows, shape->cols,
                  shape->kind == IMPORT_COMPLEX ? " complex" : "", IMPORT_VALUES_MAX);
        return -1;
    }
    return 0;
}

// The variable's name: --name, else the text's name before its first point; in capitals.
static std::string cli_import_name(CliContext& ctx, const std::string& base) {
    char name[VAR_NAME_MAX + 1];
    if (const char* given = ctx.args.value("name")) {
        std::snprintf(name, sizeof name, "%s", given);
        if (std::strlen(given) > VAR_NAME_MAX) name[0] = '\0';   // refused below, never cut
    } else {
        import_var_name(base.c_str(), name);
    }
    std::string s = name;
    for (char& c : s) c = ascii_upper(c);
    return s;
}

int cli_import(CliContext& ctx) {
    ImportShape shape{};
    if (cli_import_shape(ctx, &shape) != 0) return CLI_USAGE;
    CliOnExists on_exists;
    if (cli_on_exists(ctx, &on_exists) != 0) return CLI_USAGE;
    // "-" is standard input, which has no name to give the variable.
    const std::string text = ctx.args.operands[0] == "-" ? "standard input" : ctx.args.operands[0];
    if (ctx.args.operands[0] == "-" && !ctx.args.value("name")) return cli_usage(ctx, "import - needs --name NAME");
    std::string read_path;
    if (cli_input_path(ctx, ctx.args.operands[0], &read_path) != 0 || cli_check_input(ctx, read_path) != 0)
        return CLI_NOT_DONE;
    std::string base = text.substr(text.rfind('/') == std::string::npos ? 0 : text.rfind('/') + 1);
    std::string name = cli_import_name(ctx, base);
    if (name.empty() || (ctx.args.value("name") && std::strlen(ctx.args.value("name")) > VAR_NAME_MAX))
        return cli_usage(ctx, "the variable name must have 1 to 8 characters");
    if (name[0] == '.') return cli_usage(ctx, "%s: a variable name does not start with a point", name.c_str());

    CliFrontend fe(ctx, on_exists);
    fe.path_hint = text;
    CliCore core;
    if (int s = cli_core(ctx, &fe, &core)) return s;
    static const FileKind kinds[] = {KIND_LIST, KIND_VECTOR, KIND_MATRIX};
    job_rows_set(core.cx, 0, RES_BLANK, kinds[shape.structure], 0, name.c_str());
    // TEXT is read by its own path (any name: a text file is no DOS file),
    // through the import's DOS-text reader.
    ImportFile file{};
    file.cx = core.cx;
    file.handle = cli_open_regular(read_path);
    if (file.handle < 0) return cli_path_error(ctx, CLI_NOT_DONE, text.c_str(), errno);
    ImportSource source{import_file_next, &file};
    ImportOutcome outcome{};
    import_build(name.c_str(), &shape, &source, &outcome);
    import_file_close(&file);
    int16_t r = outcome.result;
    std::string stored;   // the variable file's path once it is stored
    if (r == RES_SYNTAX) cli_error(ctx, CLI_NOT_DONE, "%s: syntax error on line %ld", text.c_str(), static_cast<long>(outcome.line));
    if (r == RES_DISK_ERROR) cli_error(ctx, CLI_NOT_DONE, "%s: the file could not be read", text.c_str());
    if (r == RES_DIMENSION) cli_error(ctx, CLI_NOT_DONE, "%s: invalid number of elements read from the file", text.c_str());
    if (r == RES_OK) {
        const char* dir = ctx.args.value("output");
        if (!dir) dir = core.config.data_dir;   // the current directory
        if (cli_enter_dir(ctx, dir) != 0) return CLI_NOT_DONE;
        StatusRow& row = core.rows.row[0];
        row.size = outcome.entry_length;
        char file_name[FILE_NAME_SIZE];
        job_rows_file_name(row, file_name, sizeof file_name);
        fe.path_hint = file_name;
        fe.dir_hint = dir;
        r = varfile_save(core.cx, file_name, g_data_buffer, outcome.entry_length, row.kind, 0);
        cli_explain_store(ctx, dir, file_name, r);
        cli_leave(ctx);
        stored = cli_path_join(dir, file_name);
    }
    if (stored.empty()) stored = ctx.args.operands[0];
    cli_result_line(ctx, core.rows.row[0].name, core.rows.row[0].kind, r, stored, r == RES_OK ? cli_file_bytes(ctx, stored) : -1);
    return ctx.status;
}
