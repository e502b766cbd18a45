// cli_list.cpp: `zevo47 list [--json] [PATH...]`.
//
// Every variable file (a ".47x" name) of each folder (default: the current
// directory), in name order, or each file named. The plain form gives one line per file (name, kind,
// size in bytes, comment) and an indented line per variable of a group;
// --json gives one JSON object a file. Calculator characters of names and
// comments go through the character set's map in both. A folder's names
// are read and sorted first; then each file is read and reported in turn,
// so only the names are held.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "cli/cli_commands.h"
#include "cli/cli_file.h"
#include "cli/cli_varfile.h"
#include "core/result.h"
#include "platform/dosfile.h"

namespace {

struct ListEntry {
    std::string file;
    CliVarFile var;
};

std::string kind_text(FileKind kind) { return cli_trimmed(kind_label(kind)); }

// The plain line(s) of a file: name, kind, size and comment, and an
// indented line for each variable of a group; or why it is invalid.
std::string plain_lines(const ListEntry& e) {
    if (!e.var.valid) return cli_path_text(e.file) + " invalid: " + e.var.reason + "\n";
    std::string out = cli_path_text(e.file) + " " + kind_text(e.var.kind) + " " + std::to_string(e.var.image.size()) +
                      " " + cli_calc_text(e.var.comment.c_str()) + "\n";
    if (e.var.kind != KIND_GROUP) return out;
    for (const CliVariable& v : e.var.variables) out += "  " + cli_calc_text(v.name.c_str()) + " " + kind_text(v.kind) + "\n";
    return out;
}

// The JSON members of a file beside the result's own: file, size, comment,
// valid, variables (name, kind) and, for an invalid file, reason.
std::string json_members(const ListEntry& e) {
    std::string o = cli_json_name_member("file", e.file);
    o += cli_json_member("size", std::to_string(e.var.image.size()));
    o += cli_json_member("comment", cli_json_string(cli_calc_text(e.var.comment.c_str())));
    o += cli_json_member("valid", e.var.valid ? "true" : "false");
    std::vector<std::string> variables;
    for (const CliVariable& v : e.var.variables)
        variables.push_back(cli_json_object(cli_json_member("name", cli_json_string(cli_calc_text(v.name.c_str()))) +
                                            cli_json_member("kind", cli_json_string(kind_text(v.kind)))));
    o += cli_json_member("variables", cli_json_list(variables));
    if (!e.var.valid) o += cli_json_member("reason", cli_json_string(e.var.reason));
    return o;
}

// The result of a listed file: the file is its name and path; an invalid
// file is listed, which is no failure of the command.
void report(CliContext& ctx, const ListEntry& e) {
    CliResult r;
    r.name = e.file;
    r.kind = e.var.kind >= 0 ? kind_text(e.var.kind) : "";
    r.code = e.var.valid ? RES_OK : RES_INVALID_FILE;
    r.path = e.file;
    r.bytes = static_cast<long long>(e.var.image.size());
    r.judges_run = false;
    if (ctx.json) r.json_more = json_members(e);
    else r.plain = plain_lines(e);
    r.at_once = false;
    cli_result(ctx, r);
}

// The variable files of the open folder dir_fd in name order (the
// temporary files a killed run left there removed first); -1 with errno
// when it cannot be read. The directory's own word on an entry's type
// spares a look at each file; a link or an entry of no known type is
// looked at.
int folder_names(const std::string& dir, int dir_fd, std::vector<std::string>* names) {
    int again = dup(dir_fd);
    DIR* d = again >= 0 ? fdopendir(again) : nullptr;
    if (!d) {
        int err = errno;
        if (again >= 0) close(again);
        errno = err;
        return -1;
    }
    dosfile_remove_stale_temps_in(dir.c_str());
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.' || !cli_is_varfile_name(e->d_name)) continue;
        if (e->d_type != DT_REG) {
            if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
            struct stat st;
            if (fstatat(dir_fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        }
        names->emplace_back(e->d_name);
    }
    closedir(d);
    std::sort(names->begin(), names->end());
    return 0;
}

// Reads one file (path relative to dir_fd) and reports it at once, as
// shown: nothing of it is kept. False after the complaint when it cannot be read.
bool list_file(CliContext& ctx, const std::string& shown, int dir_fd, const std::string& path) {
    ListEntry e;
    e.file = shown;
    int err = cli_varfile_read_at(dir_fd, path, &e.var);
    if (err) {
        cli_path_error(ctx, CLI_NOT_DONE, shown.c_str(), err);
        return false;
    }
    report(ctx, e);
    return true;
}

}  // namespace

int cli_list(CliContext& ctx) {
    std::vector<std::pair<std::string, std::string>> targets;   // shown prefix, folder or file
    int status = CLI_DONE;
    if (ctx.args.operands.empty()) targets.emplace_back("", ".");   // the current directory, as ls
    for (const std::string& p : ctx.args.operands) targets.emplace_back(p, p);
    for (const auto& t : targets) {
        struct stat st;
        if (t.second != "-" && stat(t.second.c_str(), &st) != 0) {
            status = cli_path_error(ctx, CLI_NOT_DONE, t.second.c_str(), errno);
            continue;
        }
        if (t.second == "-" || !S_ISDIR(st.st_mode)) {
            // A file, or standard input or a pipe (from memory).
            std::string path;
            if (cli_input_open(ctx, t.second, &path) != 0 || !list_file(ctx, t.first, AT_FDCWD, path)) status = CLI_NOT_DONE;
            continue;
        }
        std::vector<std::string> names;
        int dir_fd = open(t.second.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir_fd < 0 || folder_names(t.second, dir_fd, &names) != 0) {
            status = cli_path_error(ctx, CLI_NOT_DONE, t.second.c_str(), errno);
            if (dir_fd >= 0) close(dir_fd);
            continue;
        }
        // An empty folder is no failure, but a listing of nothing says where it looked.
        if (names.empty())
            cli_error(ctx, CLI_DONE, "no variable files in %s", cli_path_text(t.first.empty() ? ctx.start_path : t.first).c_str());
        std::string prefix = t.first.empty() ? "" : t.first.back() == '/' ? t.first : t.first + "/";
        for (const std::string& n : names)
            if (!list_file(ctx, prefix + n, dir_fd, n)) status = CLI_NOT_DONE;
        close(dir_fd);
    }
    return status;
}
