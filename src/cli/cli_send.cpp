// cli_send.cpp: `zevo47 send FILE...`, the files in order, as the Send
// screen sends marked files.
//
// Every file is checked before the link is opened: it must exist, be named
// once, be a valid variable file of its extension's kind, and at most one
// range of each kind may go (the calculator keeps one of each). Then each
// file goes with send_file; link failures stop the sending, files that
// never reached the line and single variables the calculator skipped let
// it go on, and the end of transmission closes the sending when a file
// reached the line, unless the last file was a backup. Files after one that
// ended the sending are not sent and say "Skipped".
#include "cli/cli_commands.h"
#include "cli/cli_file.h"
#include "cli/cli_frontend.h"
#include "cli/cli_link.h"
#include "cli/cli_varfile.h"
#include "core/link.h"
#include "core/link_line.h"
#include "core/result.h"
#include "platform/keyboard.h"
#include "core/send.h"
#include "core/serial.h"

// Reads and checks the files; false after the complaint.
static bool cli_send_check(CliContext& ctx, const std::vector<std::string>& files, std::vector<CliVarFile>* vars) {
    bool range_taken[KIND_COUNT] = {};
    for (const std::string& f : files) {
        CliVarFile var;
        if (cli_check_input(ctx, f) != 0) return false;
        if (int err = cli_varfile_read(f, &var)) return cli_path_error(ctx, -1, f.c_str(), err), false;
        if (!var.valid) return cli_error(ctx, -1, "%s: %s", f.c_str(), var.reason.c_str()), false;
        FileKind ext = cli_kind_of_extension(f.substr(f.rfind('/') == std::string::npos ? 0 : f.rfind('/') + 1));
        if (ext != var.kind && !(kind_is_range(ext) && kind_is_range(var.kind)))
            return cli_error(ctx, -1, "%s: the extension does not match the file's contents", f.c_str()), false;
        // A group's ranges count as well as the files' own.
        for (const CliVariable& v : var.variables) {
            if (!kind_is_range(v.kind)) continue;
            if (range_taken[v.kind]) return cli_error(ctx, -1, "%s: one range of each kind can be sent", f.c_str()), false;
            range_taken[v.kind] = true;
        }
        vars->push_back(std::move(var));
    }
    return cli_check_distinct(ctx, files) == 0;
}

// The line's progress while a file goes: payload bytes moved of the file's
// data section (the rule tells the exact count after each variable).
struct CliSendProgress {
    CliFrontend* fe;
    const StatusRow* row;
    uint32_t moved, in_packet, total;
};

static void cli_send_progress(void* ctx, uint32_t done, uint32_t) {
    auto* p = static_cast<CliSendProgress*>(ctx);
    p->moved += done > p->in_packet ? done - p->in_packet : done;   // a smaller count: the next packet
    p->in_packet = done;
    p->fe->row_bytes(0, *p->row, p->moved < p->total ? p->moved : p->total, p->total);
}

// The name a file's row shows: its variable's name, a group or backup by its file name.
static std::string cli_send_row_name(const std::string& path, const CliVarFile& var) {
    if (var.kind != KIND_GROUP && var.kind != KIND_BACKUP && !var.variables.empty()) return var.variables[0].name;
    std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    return base.substr(0, base.find('.')).substr(0, VAR_NAME_MAX);
}

int cli_send(CliContext& ctx) {
    const std::vector<std::string>& files = ctx.args.operands;
    std::vector<CliVarFile> vars;
    if (!cli_send_check(ctx, files, &vars)) return CLI_NOT_DONE;
    CliFrontend fe(ctx, ON_EXISTS_FAIL);
    CliCore core;
    if (int s = cli_core(ctx, &fe, &core)) return s;
    Link* link;
    if (int opened = cli_link_open(ctx, &link)) return opened;
    serial_listen(*link);
    bool reached_link = false, silent = false;
    int16_t last = RES_OK;
    size_t sent = 0;
    for (size_t i = 0; i < files.size() && !cli_interrupted(); ++i) {
        std::string base;
        if (cli_enter_dir_of(ctx, files[i], &base) != 0) {
            last = RES_CANNOT_OPEN;
            break;
        }
        job_rows_set(core.cx, 0, RES_BLANK, vars[i].kind, 0, cli_send_row_name(files[i], vars[i]).c_str());
        fe.path_hint = files[i];
        serial_flush(*link);
        fe.row_begins(0);
        CliSendProgress progress{&fe, &core.rows.row[0], 0, 0, var_word(vars[i].image.data() + VF_LENGTH)};
        link_set_progress(*link, cli_send_progress, &progress);
        int16_t r = send_file(core.cx, *link, base.c_str(), vars[i].kind, 0);
        link_set_progress(*link, nullptr, nullptr);
        abort_disarm();
        cli_leave(ctx);
        if (i == 0 && cli_link_silent(*link, r)) silent = true;
        if (!silent) cli_link_report(ctx, *link, r);
        cli_result_line(ctx, core.rows.row[0].name, vars[i].kind, r, files[i], static_cast<long long>(vars[i].image.size()));
        ++sent;
        last = r;
        if (r != RES_OK) {
            // Let the calculator give up on this file too.
            serial_flush(*link);
            serial_pause(*link);
        }
        reached_link = reached_link || send_result_used_link(r);
        if (!send_result_goes_on(r)) break;
    }
    // The files the sending did not come to still get their line.
    for (size_t i = sent; i < files.size(); ++i)
        cli_result_line(ctx, cli_send_row_name(files[i], vars[i]).c_str(), vars[i].kind, RES_SKIPPED, files[i],
                        static_cast<long long>(vars[i].image.size()));
    bool last_backup = sent > 0 && vars[sent - 1].kind == KIND_BACKUP;
    if (!last_backup && reached_link && send_result_ends_transfer(last) && !cli_interrupted()) link_end_transfer(*link);
    std::string device = link_device(*link);
    bool gone = serial_hung_up(*link);
    cli_link_close(link);
    if (silent) return cli_error(ctx, CLI_NO_LINK, "%s: the calculator does not answer", device.c_str());
    if (gone) return CLI_NO_LINK;
    return ctx.status;
}
