// cli_import.cpp: `zevo47 import FILE`, a file of another program made
// into a variable file: a text of numbers, CSV, JSON, a program's or
// equation's text, or a PNG picture (the core's import job, core/import.h).
//
// FILE is read by its own path (any name: a text file is no DOS file), or
// standard input for "-"; the variable is stored through varfile_save in
// -o DIR (default: the current directory). A text that breaks its format says
// where: "FILE:LINE:COLUMN: "text": expected ...", and nothing is stored.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/cli_commands.h"
#include "cli/cli_file.h"
#include "cli/cli_frontend.h"
#include "core/comment.h"
#include "core/filelist.h"
#include "core/import.h"
#include "core/numbers_csv.h"
#include "core/result.h"
#include "core/textmap.h"
#include "platform/ascii.h"

namespace {

// What --as names: a VarType (real before complex) and the ASCII import's structure.
struct CliImportKind {
    const char* word;
    uint8_t type;          // the real one; +1 complex where both exist
    bool has_complex;      // --complex picks the complex type
    int16_t structure;     // the ASCII import's, or -1
};
const CliImportKind CLI_IMPORT_KINDS[] = {
    {"list", 4, true, IMPORT_LIST},      {"vector", 2, true, IMPORT_VECTOR}, {"matrix", 6, true, IMPORT_MATRIX},
    {"real", 0, false, -1},              {"complex", 1, false, -1},          {"constant", 8, true, -1},
    {"string", VT_STRING, false, -1},    {"program", VT_PROGRAM, false, -1}, {"equation", VT_EQUATION, false, -1},
    {"picture", VT_PICTURE, false, -1},
};

const CliImportKind* cli_import_kind(const char* word) {
    for (const CliImportKind& k : CLI_IMPORT_KINDS)
        if (std::strcmp(k.word, word) == 0) return &k;
    return nullptr;
}

// The format: --format, else the file's extension, else what --as names.
int cli_import_format(CliContext& ctx, const std::string& file, const CliImportKind* kind, ImportFormat* out) {
    static const struct {
        const char* word;
        ImportFormat format;
    } formats[] = {{"text", IMPORT_FORMAT_TEXT}, {"csv", IMPORT_FORMAT_CSV}, {"json", IMPORT_FORMAT_JSON},
                   {"png", IMPORT_FORMAT_PNG}};
    if (const char* f = ctx.args.value("format")) {
        for (const auto& k : formats) {
            if (std::strcmp(f, k.word) != 0) continue;
            // A program's text is the text format of programs and equations.
            *out = k.format == IMPORT_FORMAT_TEXT && kind && kind->structure < 0 ? IMPORT_FORMAT_PROGRAM : k.format;
            return 0;
        }
        return cli_usage(ctx, "--format takes text, csv, json or png, not '%s'", f), -1;
    }
    std::string base = file.substr(file.rfind('/') == std::string::npos ? 0 : file.rfind('/') + 1);
    std::string ext = base.rfind('.') == std::string::npos ? "" : base.substr(base.rfind('.'));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".csv") *out = IMPORT_FORMAT_CSV;
    else if (ext == ".json") *out = IMPORT_FORMAT_JSON;
    else if (ext == ".png" || (kind && kind->type == VT_PICTURE)) *out = IMPORT_FORMAT_PNG;
    else if (kind && (kind->type == VT_PROGRAM || kind->type == VT_EQUATION)) *out = IMPORT_FORMAT_PROGRAM;
    else if (kind && kind->structure < 0) *out = IMPORT_FORMAT_CSV;   // one number or a string: CSV is its text
    else *out = IMPORT_FORMAT_TEXT;
    return 0;
}

// The options that the format takes; -1 after the usage complaint.
int cli_import_request(CliContext& ctx, const std::string& file, ImportRequest* req) {
    const char* as = ctx.args.value("as");
    const CliImportKind* kind = as ? cli_import_kind(as) : nullptr;
    if (as && !kind)
        return cli_usage(ctx, "--as takes list, vector, matrix, real, complex, constant, string, program, "
                              "equation or picture, not '%s'", as), -1;
    if (cli_import_format(ctx, file, kind, &req->format) != 0) return -1;
    const ImportFormat f = req->format;
    if (!kind && f != IMPORT_FORMAT_JSON && f != IMPORT_FORMAT_PNG)
        return cli_usage(ctx, "--as list|vector|matrix|real|complex|constant|string|program|equation|picture is "
                              "needed, or --format json|png (a JSON object names its kind, a PNG is a picture)"), -1;
    if (kind && f == IMPORT_FORMAT_PNG && kind->type != VT_PICTURE)
        return cli_usage(ctx, "a PNG is imported as a picture, not as a %s", kind->word), -1;
    if (kind && kind->type == VT_PICTURE && f != IMPORT_FORMAT_PNG)
        return cli_usage(ctx, "a picture is imported from a PNG"), -1;
    if (kind && f == IMPORT_FORMAT_TEXT && kind->structure < 0)
        return cli_usage(ctx, "the text format holds a list, vector or matrix (CSV and JSON the others)"), -1;
    if (kind && (f == IMPORT_FORMAT_CSV || f == IMPORT_FORMAT_JSON) && (kind->type == VT_PROGRAM || kind->type == VT_EQUATION))
        return cli_usage(ctx, "a %s is imported from its text (--format text)", kind->word), -1;
    bool complex = ctx.args.has("complex");
    if (complex && (!kind || !kind->has_complex || f == IMPORT_FORMAT_JSON))
        return cli_usage(ctx, "--complex is for a list, vector, matrix or constant of text or CSV"), -1;
    if (ctx.args.has("tokens") && (!kind || (kind->type != VT_PROGRAM && kind->type != VT_EQUATION)))
        return cli_usage(ctx, "--tokens is for a program (an equation is always tokens)"), -1;
    req->tokens = ctx.args.has("tokens");
    // A PNG is always a picture, --as or not.
    req->type = f == IMPORT_FORMAT_PNG ? VT_PICTURE : kind ? static_cast<uint8_t>(kind->type + (complex ? 1 : 0)) : 0;
    req->type_given = kind != nullptr;
    bool sized = ctx.args.has("rows") || ctx.args.has("cols");
    if (sized && (!kind || kind->structure != IMPORT_MATRIX || f == IMPORT_FORMAT_JSON))
        return cli_usage(ctx, "--rows and --cols are for a matrix only (of text or CSV)"), -1;
    if (sized && (!ctx.args.has("rows") || !ctx.args.has("cols")))
        return cli_usage(ctx, "a matrix's shape takes both --rows R and --cols C"), -1;
    if (sized) {
        req->rows = static_cast<int>(ctx.args.number("rows", 0));
        req->cols = static_cast<int>(ctx.args.number("cols", 0));
    }
    if (f == IMPORT_FORMAT_TEXT) {
        if (kind->structure == IMPORT_MATRIX && !sized) return cli_usage(ctx, "a matrix needs --rows R and --cols C"), -1;
        req->shape = ImportShape{kind->structure, complex ? IMPORT_COMPLEX : IMPORT_REAL, static_cast<int16_t>(req->rows),
                                 static_cast<int16_t>(req->cols)};
    }
    if (sized && req->rows * req->cols * (complex ? 2 : 1) > IMPORT_VALUES_MAX)
        return cli_usage(ctx, "a matrix of %d x %d%s numbers is too large (at most %d numbers)", req->rows, req->cols,
                         complex ? " complex" : "", IMPORT_VALUES_MAX), -1;
    // The file's comment, by the rule of `zevo47 comment`.
    if (const char* comment = ctx.args.value("comment")) {
        if (const char* rule = comment_field_typed(comment, std::strlen(comment), req->comment))
            return cli_usage(ctx, "--comment: %s", rule), -1;
        req->comment_given = true;
    }
    return 0;
}

// The variable's name: --name (a text as a text file holds it: the glyphs
// or keyboard spellings of its calculator characters, "θ" or "\theta",
// which the store then refuses by name with the rule they break),
// else FILE's name before its first point (none for standard input); in
// capitals. "" when there is none. stem: FILE's name before its first
// point, whole, when the name is made of it ("" else).
int cli_import_name(CliContext& ctx, const std::string& file, const ImportRequest& req, std::string* name,
                    std::string* stem) {
    const char* given = ctx.args.value("name");
    if (!given && req.format == IMPORT_FORMAT_JSON) return 0;   // the object's own
    if (!given && file == "-") return cli_usage(ctx, "import - needs --name NAME"), -1;
    std::vector<uint8_t> codes;
    TextmapError bad;
    if (given && !textmap_read(given, std::strlen(given), false, &codes, nullptr, &bad))
        return cli_usage(ctx, "--name %s: \"%s\": expected %s", given, std::string(given + bad.offset, bad.length).c_str(),
                         bad.expected), -1;
    if (given && (codes.empty() || codes.size() > VAR_NAME_MAX))
        return cli_usage(ctx, "the variable name must have 1 to 8 characters"), -1;
    char typed[VAR_NAME_MAX + 1];
    if (given) {
        std::memcpy(typed, codes.data(), codes.size());
        typed[codes.size()] = '\0';
    } else {
        std::string base = file.substr(file.rfind('/') == std::string::npos ? 0 : file.rfind('/') + 1);
        import_var_name(base.c_str(), typed);
        *stem = base.substr(0, base.find('.'));
    }
    *name = typed;
    for (char& c : *name) c = ascii_upper(c);
    if (name->empty()) return cli_usage(ctx, "the variable name must have 1 to 8 characters"), -1;
    if ((*name)[0] == '.') return cli_usage(ctx, "%s: a variable name does not start with a point", name->c_str()), -1;
    return 0;
}

// Says what went wrong with the text, or what was left of it (a note on
// standard error and in the summary's messages; the status is the row's).
void cli_import_explain(CliContext& ctx, const std::string& file, const ImportRequest& req, int16_t r,
                        const ImportReport& report) {
    const char* shown = file == "-" ? "standard input" : file.c_str();
    // Complex numbers come in pairs: an unpaired last number was left out
    // (of a variable stored, or of one that then had none).
    if ((r == RES_OK || r == RES_DIMENSION) && !report.dropped.empty())
        cli_error(ctx, CLI_DONE, "%s: an odd count of numbers (%u) for --complex: the last one, %s, was left", shown,
                  report.numbers, report.dropped.c_str());
    if (r == RES_SYNTAX && report.faulted) {
        std::string at = report.found.empty() ? "at the end of the text" : "\"" + report.found + "\"";
        // A plain text that is no string's CSV may be given as JSON instead.
        std::string json;
        if (req.format == IMPORT_FORMAT_CSV && report.expected.rfind(NUMBERS_CSV_STRING_CELL, 0) == 0)
            json = "; or as JSON (--format json): {\"name\": \"" + cli_calc_text(req.name.c_str()) +
                   "\", \"kind\": \"string\", \"value\": \"Hello, world\"}";
        cli_error(ctx, CLI_NOT_DONE, "%s:%ld:%ld: %s: expected %s%s", shown, report.line, report.column, at.c_str(),
                  report.expected.c_str(), json.c_str());
    } else if (r == RES_SYNTAX) {
        cli_error(ctx, CLI_NOT_DONE, "%s: syntax error on line %ld", shown, static_cast<long>(report.syntax_line));
    } else if (r == RES_TOO_LARGE) {
        cli_error(ctx, CLI_NOT_DONE, "%s: too large: %s; nothing stored", shown, report.expected.c_str());
    } else if (r == RES_INVALID_FILE && report.kind < 0) {
        cli_error(ctx, CLI_NOT_DONE, "%s: %s; nothing stored", shown, report.expected.c_str());
    } else if (r == RES_DIMENSION && !report.expected.empty()) {
        cli_error(ctx, CLI_NOT_DONE, "%s: %s; nothing stored", shown, report.expected.c_str());
    } else if (r == RES_DIMENSION) {
        cli_error(ctx, CLI_NOT_DONE, "%s: invalid number of elements read from the file", shown);
    } else if (r == RES_DISK_ERROR && report.kind < 0) {
        cli_error(ctx, CLI_NOT_DONE, "%s: the file could not be read", shown);
    } else if (r == RES_OK && report.rest_left) {
        cli_error(ctx, CLI_DONE, "%s: took the first %u numbers, as many as the %s holds; the rest of the file was left",
                  shown, report.values, cli_trimmed(kind_label(report.kind)).c_str());
    }
}

}  // namespace

int cli_import(CliContext& ctx) {
    const std::string& file = ctx.args.operands[0];
    ImportRequest req;
    if (cli_import_request(ctx, file, &req) != 0) return CLI_USAGE;
    std::string stem;   // the file's name that the variable's is made of
    if (cli_import_name(ctx, file, req, &req.name, &stem) != 0) return CLI_USAGE;
    CliOnExists on_exists;
    if (cli_on_exists(ctx, &on_exists) != 0) return CLI_USAGE;
    std::string read_path;   // standard input is taken whole into a file of its own first
    if (cli_input_path(ctx, file, &read_path) != 0 || cli_check_input(ctx, read_path) != 0) return CLI_NOT_DONE;

    CliFrontend fe(ctx, on_exists);
    fe.path_hint = file;
    fe.name_hint = stem;
    CliCore core;
    if (int s = cli_core(ctx, &fe, &core)) return s;
    ImportFile source_file{};
    source_file.cx = core.cx;
    source_file.raw = req.format != IMPORT_FORMAT_TEXT;
    source_file.handle = cli_open_regular(read_path);
    if (source_file.handle < 0) return cli_path_error(ctx, CLI_NOT_DONE, file.c_str(), errno);
    const char* dir = ctx.args.value("output");
    if (!dir) dir = core.config.data_dir;   // the current directory
    if (cli_enter_dir(ctx, dir) != 0) {
        import_file_close(&source_file);
        return CLI_NOT_DONE;
    }
    fe.dir_hint = dir;
    ImportSource source{import_file_next, &source_file};
    ImportReport report;
    int16_t r = import_variable(core.cx, &source, req, &report);
    import_file_close(&source_file);
    const StatusRow& row = core.rows.row[0];
    char stored_name[FILE_NAME_SIZE] = "";
    bool stored = report.kind >= 0;   // the variable was made and went to be stored
    if (stored) job_rows_file_name(row, stored_name, sizeof stored_name);
    cli_explain_store(ctx, dir, stored_name, r);
    cli_leave(ctx);
    cli_import_explain(ctx, file, req, r, report);
    // A name made of a longer file name is said, as it was cut.
    if (r == RES_OK && stem.size() > req.name.size() && !fe.name_refused())
        cli_error(ctx, CLI_DONE, "%s: the variable's name is %s, the file's name cut to %d characters (--name NAME gives "
                  "another)", cli_path_text(file).c_str(), cli_calc_text(req.name.c_str()).c_str(), VAR_NAME_MAX);
    // A stored variable names its file, or none when nothing could be written (a refused name).
    std::string path = stored ? cli_row_stored_path(fe, row, dir) : file;
    // The variable's name (calculator characters), else the file's.
    std::string name = stored ? cli_calc_text(row.name) : req.name.empty() ? file : cli_calc_text(req.name.c_str());
    // The kind made, else the kind asked; none for JSON that was not read to its kind.
    static const FileKind structures[] = {KIND_LIST, KIND_VECTOR, KIND_MATRIX};
    FileKind kind = -1;
    if (stored) kind = report.kind;
    else if (req.format == IMPORT_FORMAT_TEXT) kind = structures[req.shape.structure];
    else if (req.format != IMPORT_FORMAT_JSON || ctx.args.has("as")) kind = kind_of_type(req.type);
    cli_result_label_line(ctx, name, kind < 0 ? nullptr : cli_trimmed(kind_label(kind)).c_str(), r, path,
                          r == RES_OK ? cli_file_bytes(ctx, path) : -1);
    return ctx.status;
}
