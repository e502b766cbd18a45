// cli_group.cpp: `zevo47 comment`, `zevo47 group` and `zevo47 ungroup`,
// the file utilities, through the same rules as their screens.
//
// What the screens would not let a person pick is refused before anything
// is written: a comment for a file whose extension does not match its
// contents, a backup or group file as a member of a group, two ranges of
// one kind in one group (the calculator keeps one of each), a file that is
// not a group for ungroup.
#include <cstring>

#include "cli/cli_commands.h"
#include "cli/cli_file.h"
#include "cli/cli_frontend.h"
#include "cli/cli_varfile.h"
#include "core/filelist.h"
#include "core/result.h"
#include "platform/dosfile.h"

// True when the file's extension names the kind its contents have (any
// range kind shares the letter R).
static bool cli_extension_matches(const std::string& path, const CliVarFile& var) {
    FileKind ext = cli_kind_of_extension(path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1));
    if (ext < 0) return false;
    return ext == var.kind || (is_range_kind(ext) && is_range_kind(var.kind));
}

// Reads a variable file that must be valid and of its extension's kind;
// false after the complaint.
static bool cli_read_matching(CliContext& ctx, const std::string& path, CliVarFile* var) {
    if (cli_check_input(ctx, path) != 0) return false;
    if (int err = cli_varfile_read(path, var)) return cli_path_error(ctx, -1, path.c_str(), err), false;
    if (!var->valid) return cli_error(ctx, -1, "%s: %s", path.c_str(), var->reason.c_str()), false;
    if (!cli_extension_matches(path, *var))
        return cli_error(ctx, -1, "%s: the extension does not match the file's contents (%s)", path.c_str(),
                         cli_trimmed(kind_label(var->kind)).c_str()),
               false;
    return true;
}

int cli_comment(CliContext& ctx) {
    const std::string& path = ctx.args.operands[0];
    const std::string& text = ctx.args.operands[1];
    if (text.size() > COMMENT_SIZE) return cli_usage(ctx, "a comment has at most %zu characters", COMMENT_SIZE);
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E) return cli_usage(ctx, "a comment holds printable ASCII characters only");
    CliVarFile var;
    if (!cli_read_matching(ctx, path, &var)) {
        cli_result_path_line(ctx, path, var.kind, RES_INVALID_FILE, cli_file_bytes(ctx, path));
        return CLI_NOT_DONE;
    }
    char comment[COMMENT_SIZE + 1];
    std::memset(comment, ' ', COMMENT_SIZE);   // the field's 42 cells, blanks after the text
    std::memcpy(comment, text.data(), text.size());
    comment[COMMENT_SIZE] = '\0';
    CliFrontend fe(ctx, ON_EXISTS_FAIL);
    fe.path_hint = path;
    CliCore core;
    if (int s = cli_core(ctx, &fe, &core)) return s;
    std::string base;
    if (cli_enter_dir_of(ctx, path, &base) != 0) return CLI_NOT_DONE;
    dosfile_remove_stale_temps();   // as every command that writes into a folder
    int16_t r = rewrite_comment(core.cx, base.c_str(), comment, g_data_buffer);
    cli_leave(ctx);
    cli_result_path_line(ctx, path, var.kind, r, cli_file_bytes(ctx, path));
    return ctx.status;
}

// Checks the members of a group before anything is read for it; false after the complaint.
static bool cli_group_check(CliContext& ctx, const std::vector<std::string>& files, std::vector<CliVarFile>* vars) {
    bool range_taken[KIND_COUNT] = {};
    for (const std::string& f : files) {
        CliVarFile var;
        if (!cli_read_matching(ctx, f, &var)) return false;
        if (var.kind == KIND_BACKUP || var.kind == KIND_GROUP)
            return cli_error(ctx, -1, "%s: a %s file cannot go into a group", f.c_str(), cli_trimmed(kind_label(var.kind)).c_str()),
                   false;
        if (is_range_kind(var.kind)) {
            if (range_taken[var.kind])
                return cli_error(ctx, -1, "%s: a group holds one range of each kind", f.c_str()), false;
            range_taken[var.kind] = true;
        }
        vars->push_back(std::move(var));
    }
    return cli_check_distinct(ctx, files) == 0;
}

int cli_group(CliContext& ctx) {
    std::string out = ctx.args.operands[0];
    std::vector<std::string> files(ctx.args.operands.begin() + 1, ctx.args.operands.end());
    if (cli_kind_of_extension(out) != KIND_GROUP || !cli_is_prompt_name(out))
        return cli_usage(ctx, "%s: a group file's name is 1 to 8 letters, digits and apostrophes, then .47G", out.c_str());
    CliOnExists on_exists;
    if (cli_on_exists(ctx, &on_exists) != 0) return CLI_USAGE;
    std::vector<CliVarFile> vars;
    if (!cli_group_check(ctx, files, &vars)) return CLI_NOT_DONE;
    CliFrontend fe(ctx, on_exists);
    CliCore core;
    if (int s = cli_core(ctx, &fe, &core)) return s;

    uint16_t offset = 0;
    int rows = 0;
    bool failed = false;
    for (size_t i = 0; i < files.size() && !failed && !cli_interrupted(); ++i) {
        std::string base;
        if (cli_enter_dir_of(ctx, files[i], &base) != 0) return CLI_NOT_DONE;
        fe.path_hint = files[i];
        uint16_t length = 0;
        int16_t r = append_data_section(core.cx, base.c_str(), g_data_buffer, offset, &length);
        job_rows_set(core.cx, rows, r, vars[i].kind, length, vars[i].variables[0].name.c_str());
        cli_result_line(ctx, core.rows.row[rows].name, vars[i].kind, r, files[i], cli_file_bytes(ctx, files[i]));
        ++rows;
        if (r == RES_OK) offset = static_cast<uint16_t>(offset + length);
        failed = r != RES_OK;
    }
    int16_t r = RES_NOT_ACCEPTED;
    std::string base;
    if (!failed && !cli_interrupted() && cli_enter_dir_of(ctx, out, &base) == 0) {
        if (base.size() > FILE_NAME_SIZE - 1) base.resize(FILE_NAME_SIZE - 1);
        std::string stem = base.substr(0, base.rfind('.'));
        job_rows_set(core.cx, rows, RES_OK, KIND_GROUP, offset, stem.c_str());
        char name[FILE_NAME_SIZE];
        std::snprintf(name, sizeof name, "%s", base.c_str());
        fe.path_hint = out;
        fe.dir_hint = out.rfind('/') == std::string::npos ? "" : out.substr(0, out.rfind('/'));
        r = save_var_file(core.cx, name, g_data_buffer, offset, KIND_GROUP, rows);
        out = out.substr(0, out.size() - base.size()) + name;
    }
    cli_leave(ctx);
    cli_result_path_line(ctx, out, KIND_GROUP, r, r == RES_OK ? cli_file_bytes(ctx, out) : -1);
    return ctx.status;
}

int cli_ungroup(CliContext& ctx) {
    const std::string& path = ctx.args.operands[0];
    CliOnExists on_exists;
    if (cli_on_exists(ctx, &on_exists) != 0) return CLI_USAGE;
    CliVarFile var;
    if (!cli_read_matching(ctx, path, &var) || var.kind != KIND_GROUP) {
        if (var.valid && var.kind != KIND_GROUP) cli_error(ctx, -1, "%s: not a group file", path.c_str());
        cli_result_path_line(ctx, path, var.kind, RES_INVALID_FILE, cli_file_bytes(ctx, path));
        return CLI_NOT_DONE;
    }
    CliFrontend fe(ctx, on_exists);
    fe.path_hint = path;
    CliCore core;
    if (int s = cli_core(ctx, &fe, &core)) return s;
    std::string base;
    if (cli_enter_dir_of(ctx, path, &base) != 0) return CLI_NOT_DONE;
    uint16_t length = 0;
    int16_t r = append_data_section(core.cx, base.c_str(), g_data_buffer, 0, &length);
    int16_t rows = r == RES_OK ? index_data_section(core.cx, g_data_buffer, length) : r;
    if (rows < 0) {
        cli_result_path_line(ctx, path, KIND_GROUP, r == RES_OK ? int16_t{RES_INVALID_FILE} : r, cli_file_bytes(ctx, path));
        return CLI_NOT_DONE;
    }
    const char* dir = ctx.args.value("dir");
    if (!dir) dir = core.config.data_dir;
    if (cli_enter_dir(ctx, dir) != 0) return CLI_NOT_DONE;
    fe.dir_hint = dir;
    const uint8_t* data = g_data_buffer;
    for (int row = 0; row < rows && !cli_interrupted(); ++row) {
        StatusRow& s = core.rows.row[row];
        char name[FILE_NAME_SIZE];
        job_rows_file_name(s, name, sizeof name);
        fe.path_hint = name;
        int16_t result = save_var_file(core.cx, name, data, s.size, s.kind, row);
        data += s.size;
        cli_explain_store(ctx, dir, name, result);
        std::string stored = cli_path_join(dir, name);
        cli_result_line(ctx, s.name, s.kind, result, stored, result == RES_OK ? cli_file_bytes(ctx, stored) : -1);
        if (result == RES_NOT_ACCEPTED || result == RES_DISK_ERROR || result == RES_DISK_FULL) break;
    }
    cli_leave(ctx);
    return ctx.status;
}
