// cli_list.cpp: `zevo47 list [--json] [PATH...]`.
//
// Every variable file (a ".47x" name) of each folder (default: the current
// directory), in name order, or each file named. The plain form gives one line per file (name, kind,
// size in bytes, comment) and an indented line per variable of a group;
// --json gives one JSON object a file. Calculator characters of names and
// comments go through the character set's map in both.
#include <dirent.h>
#include <sys/stat.h>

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
    std::string o = ", \"file\": " + cli_json_string(cli_path_text(e.file));
    o += ", \"size\": " + std::to_string(e.var.image.size());
    o += ", \"comment\": " + cli_json_string(cli_calc_text(e.var.comment.c_str()));
    o += std::string(", \"valid\": ") + (e.var.valid ? "true" : "false");
    o += ", \"variables\": [";
    for (size_t i = 0; i < e.var.variables.size(); ++i) {
        const CliVariable& v = e.var.variables[i];
        o += (i ? ", " : "") + std::string("{\"name\": ") + cli_json_string(cli_calc_text(v.name.c_str())) +
             ", \"kind\": " + cli_json_string(kind_text(v.kind)) + "}";
    }
    o += "]";
    if (!e.var.valid) o += ", \"reason\": " + cli_json_string(e.var.reason);
    return o;
}

// The result of a listed file: the file is its name and path; an invalid
// file is listed, which is no failure of the command.
void report(CliContext& ctx, const ListEntry& e) {
    CliResult r;
    r.name = cli_path_text(e.file);
    r.kind = e.var.kind >= 0 ? kind_text(e.var.kind) : "";
    r.code = e.var.valid ? RES_OK : RES_INVALID_FILE;
    r.path = e.file;
    r.bytes = static_cast<long long>(e.var.image.size());
    r.judges_run = false;
    r.plain = plain_lines(e);
    r.json_more = json_members(e);
    cli_result(ctx, r);
}

// The variable files of a folder in name order (the temporary files a
// killed run left there removed first); -1 with errno when it cannot be read.
int folder_names(const std::string& dir, std::vector<std::string>* names) {
    DIR* d = opendir(dir.c_str());
    if (!d) return -1;
    dosfile_remove_stale_temps_in(dir.c_str());
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name[0] == '.' || !cli_is_varfile_name(name)) continue;
        struct stat st;
        std::string path = dir + "/" + name;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names->push_back(name);
    }
    closedir(d);
    std::sort(names->begin(), names->end());
    return 0;
}

// Adds the entry of one file; false after the complaint when it cannot be read.
bool add_file(CliContext& ctx, const std::string& shown, const std::string& path, std::vector<ListEntry>* out) {
    ListEntry e;
    e.file = shown;
    int err = cli_varfile_read(path, &e.var);
    if (err) {
        cli_path_error(ctx, CLI_NOT_DONE, shown.c_str(), err);
        return false;
    }
    out->push_back(std::move(e));
    return true;
}

}  // namespace

int cli_list(CliContext& ctx) {
    std::vector<std::pair<std::string, std::string>> targets;   // shown prefix, folder or file
    std::vector<ListEntry> entries;
    int status = CLI_DONE;
    if (ctx.args.operands.empty()) targets.emplace_back("", ".");   // the current directory, as ls
    for (const std::string& p : ctx.args.operands) targets.emplace_back(p, p);
    for (const auto& t : targets) {
        struct stat st;
        if (stat(t.second.c_str(), &st) != 0) {
            status = cli_path_error(ctx, CLI_NOT_DONE, t.second.c_str(), errno);
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (cli_check_input(ctx, t.second) != 0 || !add_file(ctx, t.first, t.second, &entries)) status = CLI_NOT_DONE;
            continue;
        }
        std::vector<std::string> names;
        if (folder_names(t.second, &names) != 0) {
            status = cli_path_error(ctx, CLI_NOT_DONE, t.second.c_str(), errno);
            continue;
        }
        // An empty folder is no failure, but a listing of nothing says where it looked.
        if (names.empty())
            cli_error(ctx, CLI_DONE, "no variable files in %s", cli_path_text(t.first.empty() ? ctx.start_path : t.first).c_str());
        std::string prefix = t.first.empty() ? "" : t.first.back() == '/' ? t.first : t.first + "/";
        for (const std::string& n : names)
            if (!add_file(ctx, prefix + n, t.second + "/" + n, &entries)) status = CLI_NOT_DONE;
    }
    for (const ListEntry& e : entries) report(ctx, e);
    return status;
}
