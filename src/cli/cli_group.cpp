// cli_group.cpp: `zevo47 comment`, `zevo47 group` and `zevo47 ungroup`,
// the file utilities, through the same rules as their screens.
//
// What the screens would not let a person pick is refused before anything
// is written, by the core's rule of the job (core/job_check.h): a comment
// for a file whose extension does not match its contents, a backup or group
// file as a member of a group, two ranges of one kind in one group (the
// calculator keeps one of each), a file that is not a group for ungroup.
#include <cstring>

#include "cli/cli_commands.h"
#include "cli/cli_file.h"
#include "cli/cli_frontend.h"
#include "cli/cli_varfile.h"
#include "core/filelist.h"
#include "core/comment.h"
#include "core/group.h"
#include "core/ungroup.h"
#include "core/naming.h"
#include "core/result.h"
#include "platform/dosfile.h"

// Reads a variable file that must be valid and of its extension's kind
// (the core's check of one file). With read, standard input and a pipe are
// taken too (from memory, whose path goes to *read; they have no extension
// to match); without, only a file (comment rewrites it). Gives RES_OK, or
// after the complaint RES_CANNOT_OPEN (it cannot be read: missing, no
// regular file, no permission) or RES_INVALID_FILE.
static int16_t cli_read_matching(CliContext& ctx, const std::string& path, CliVarFile* var, std::string* read = nullptr) {
    JobCheck check;
    check.purpose = JOB_CHECK_ONE;
    return cli_varfile_check(ctx, check, path, var, read);
}

// The name a file's row shows: its first variable's, a group or backup by its file name.
static std::string cli_group_row_name(const std::string& path, const CliVarFile& var) {
    if (var.kind != KIND_GROUP && var.kind != KIND_BACKUP && !var.variables.empty()) return var.variables[0].name;
    std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    return base.substr(0, base.find('.')).substr(0, VAR_NAME_MAX);
}

int cli_comment(CliContext& ctx) {
    const std::string& path = ctx.args.operands[0];
    const std::string& text = ctx.args.operands[1];
    char comment[COMMENT_SIZE + 1] = {};
    if (const char* rule = comment_field_typed(text.data(), text.size(), comment)) return cli_usage(ctx, "%s", rule);
    CliVarFile var;
    if (int16_t r = cli_read_matching(ctx, path, &var)) {
        cli_result_path_line(ctx, path, var.kind, r, cli_file_bytes(ctx, path));
        return CLI_NOT_DONE;
    }
    CliFrontend fe(ctx, ON_EXISTS_FAIL);
    CliCore core;
    if (int s = cli_core(ctx, &fe, &core)) return s;
    std::string base;
    if (cli_enter_dir_of(ctx, path, &base) != 0) return CLI_NOT_DONE;
    dosfile_remove_stale_temps();   // as every command that writes into a folder
    CliJobFile file = cli_job_file(ctx, path, var.kind, cli_group_row_name(path, var));
    JobFile job = file.file();
    comment_files(core.cx, &job, 1, comment, core.buffer);
    cli_leave(ctx);
    cli_result_path_line(ctx, path, var.kind, core.rows.row[0].status, cli_file_bytes(ctx, path));
    return ctx.status;
}

// The path of a file in the folder of out, as the user would name it.
static std::string cli_group_sibling(const std::string& out, const std::string& base) {
    size_t slash = out.rfind('/');
    return slash == std::string::npos ? base : out.substr(0, slash + 1) + base;
}

int cli_group(CliContext& ctx) {
    std::string out = ctx.args.operands[0];
    std::vector<std::string> files(ctx.args.operands.begin() + 1, ctx.args.operands.end());
    std::string base = out.substr(out.rfind('/') == std::string::npos ? 0 : out.rfind('/') + 1);
    std::string stem = base.substr(0, base.rfind('.'));
    if (cli_group_name_check(ctx, out) != 0) return CLI_USAGE;
    CliOnExists on_exists;
    if (cli_on_exists(ctx, &on_exists) != 0) return CLI_USAGE;
    std::vector<CliVarFile> vars;
    std::vector<std::string> paths;
    if (!cli_varfile_check_all(ctx, JOB_CHECK_GROUP, files, &paths, &vars)) return CLI_NOT_DONE;
    CliFrontend fe(ctx, on_exists);
    CliCore core;
    if (int s = cli_core(ctx, &fe, &core)) return s;
    fe.dir_hint = out.rfind('/') == std::string::npos ? "" : out.substr(0, out.rfind('/'));
    // The group's folder must be there before anything is read for it.
    std::string ignored;
    if (cli_enter_dir_of(ctx, out, &ignored) != 0) {
        cli_result_path_line(ctx, out, KIND_GROUP, RES_CANNOT_OPEN, -1);
        return CLI_NOT_DONE;
    }

    std::vector<CliJobFile> members;
    for (size_t i = 0; i < files.size(); ++i)
        members.push_back(cli_job_file(ctx, paths[i], vars[i].kind, vars[i].variables[0].name));
    std::vector<JobFile> jobs;
    for (const CliJobFile& m : members) jobs.push_back(m.file());
    CliJobFile group = cli_job_file(ctx, out, KIND_GROUP, stem);
    int n = static_cast<int>(jobs.size());
    int rows = group_files(core.cx, jobs.data(), n, group.file(), core.buffer);
    // The group's row follows the members and a blank row once all were taken.
    bool written = rows == n + 2;
    int16_t r = written ? core.rows.row[n + 1].status : int16_t{RES_NOT_ACCEPTED};
    if (written) {
        // A new name (--on-exists rename) keeps the extension as typed; a
        // stored file is named as it is on disk (a file it replaced keeps its spelling).
        base = std::string(core.rows.row[n + 1].name) + base.substr(stem.size());
        if (r == RES_OK) base = fe.stored_name(base);
        cli_explain_store(ctx, fe.dir_hint, base.c_str(), r);
        out = cli_group_sibling(out, base);
    }
    cli_leave(ctx);
    // A member goes into the group file or nowhere: when that file was not
    // written, its line says so with the group's result (whose reason is
    // the group file's: the member was only read).
    for (int i = 0; i < rows && i < n; ++i) {
        const StatusRow& row = core.rows.row[i];
        const std::string& member = files[static_cast<size_t>(i)];
        CliResult line;
        line.name = cli_calc_text(row.name);
        line.kind = cli_trimmed(kind_label(row.kind));
        line.code = written && row.status == RES_OK ? r : row.status;
        line.path = member;
        line.bytes = cli_file_bytes(ctx, member);
        line.path_written = false;
        cli_result(ctx, line);
    }
    cli_result_path_line(ctx, out, KIND_GROUP, r, r == RES_OK ? cli_file_bytes(ctx, out) : -1);
    return ctx.status;
}

int cli_ungroup(CliContext& ctx) {
    const std::string& path = ctx.args.operands[0];
    CliOnExists on_exists;
    if (cli_on_exists(ctx, &on_exists) != 0) return CLI_USAGE;
    CliVarFile var;
    std::string read;
    int16_t checked = cli_read_matching(ctx, path, &var, &read);
    if (checked == RES_OK && var.kind != KIND_GROUP) {
        cli_error(ctx, -1, "%s: not a group file", path.c_str());
        checked = RES_INVALID_FILE;
    }
    if (checked != RES_OK) {
        cli_result_path_line(ctx, path, var.kind, checked, cli_file_bytes(ctx, path));
        return CLI_NOT_DONE;
    }
    CliFrontend fe(ctx, on_exists);
    CliCore core;
    if (int s = cli_core(ctx, &fe, &core)) return s;
    const char* dir = ctx.args.value("dir");
    if (!dir) dir = core.config.data_dir;
    if (cli_enter_dir(ctx, dir) != 0) return CLI_NOT_DONE;
    std::string store = dir[0] == '/' ? std::string(dir) : ctx.start_path + "/" + dir;
    fe.dir_hint = dir;
    // Each variable's line as soon as it is stored (in the store folder,
    // the current one then). A group holds no group, so a row of that kind
    // is the group file's own, which could not be read.
    fe.on_result = [&](int, const StatusRow& s) {
        if (s.kind == KIND_GROUP) return;
        char name[FILE_NAME_SIZE];
        job_rows_file_name(s, name, sizeof name);
        cli_explain_store(ctx, dir, name, s.status);
        // A name no file may have, or a file that could not be opened: nothing was written, no path.
        std::string stored = cli_row_stored_path(fe, s, dir);
        cli_result_line(ctx, s.name, s.kind, s.status, stored, s.status == RES_OK ? cli_file_bytes(ctx, stored) : -1);
    };
    CliJobFile group = cli_job_file(ctx, read, KIND_GROUP, cli_group_row_name(path, var));
    int count = ungroup_file(core.cx, group.file(), store.c_str(), core.buffer);
    cli_leave(ctx);
    if (count == 0) {
        int16_t r = core.rows.row[0].status;
        cli_result_path_line(ctx, path, KIND_GROUP, r == RES_OK ? int16_t{RES_INVALID_FILE} : r, cli_file_bytes(ctx, path));
        return CLI_NOT_DONE;
    }
    return ctx.status;
}
