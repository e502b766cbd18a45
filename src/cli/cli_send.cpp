// cli_send.cpp: `zevo47 send FILE...`, the files in order, as the Send
// screen sends marked files.
//
// Every file is checked before the link is opened, by the core's rule of a
// send (core/job_check.h): it must exist, be named once, be a valid variable
// file of its extension's kind, and at most one range of each kind may go
// (the calculator keeps one of each, a group's ranges count). Then each
// file goes with the core's send_files; link failures stop the sending, files that
// never reached the line and single variables the calculator skipped let
// it go on, and the end of transmission closes the sending as the core's
// Send job decides (core/send.h), for the screen and this command alike.
// Files after one that ended the sending are not sent and say "Skipped".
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

// The line's progress while a file goes: payload bytes moved of the file's
// data section (the job tells the exact count after each variable).
struct CliSendProgress {
    CliFrontend* fe;
    const JobRows* rows;
    int row;
    uint32_t moved, in_packet;
};

static void cli_send_progress(void* ctx, uint32_t done, uint32_t) {
    auto* p = static_cast<CliSendProgress*>(ctx);
    int row = p->fe->current_row();
    if (row < 0 || row >= STATUS_ROWS_MAX) return;
    if (row != p->row) *p = CliSendProgress{p->fe, p->rows, row, 0, 0};   // the next file
    p->moved += done > p->in_packet ? done - p->in_packet : done;   // a smaller count: the next packet
    p->in_packet = done;
    const StatusRow& r = p->rows->row[row];
    p->fe->row_bytes(row, r, p->moved < r.size ? p->moved : r.size, r.size);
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
    std::vector<std::string> paths;
    if (!cli_varfile_check_all(ctx, JOB_CHECK_SEND, files, &paths, &vars)) return CLI_NOT_DONE;
    CliFrontend fe(ctx, ON_EXISTS_FAIL);
    CliCore core;
    if (int s = cli_core(ctx, &fe, &core)) return s;
    std::vector<CliJobFile> names;
    std::vector<JobFile> jobs;
    for (size_t i = 0; i < files.size(); ++i)
        names.push_back(cli_job_file(ctx, paths[i], vars[i].kind, cli_send_row_name(files[i], vars[i])));
    for (const CliJobFile& f : names) jobs.push_back(f.file());
    Link* link;
    if (int opened = cli_link_open(ctx, &link)) return opened;
    serial_listen(*link);
    CliSendProgress progress{&fe, &core.rows, -1, 0, 0};
    link_set_progress(*link, cli_send_progress, &progress);
    SendOutcome out = send_files(core.cx, *link, jobs.data(), static_cast<int>(jobs.size()));
    link_set_progress(*link, nullptr, nullptr);
    cli_leave(ctx);
    bool turned_away = cli_link_turned_away(*link);
    int status = out.rows > 0 || turned_away ? cli_link_failure(ctx, *link, out.last) : 0;
    cli_link_close(link);
    // Turned away at once: as a port that would not open, nothing was sent.
    for (size_t i = 0; i < files.size() && !turned_away; ++i) {
        // The files the sending did not come to still get their line.
        int16_t r = static_cast<int>(i) < out.rows ? core.rows.row[i].status : int16_t{RES_SKIPPED};
        cli_result_line(ctx, names[i].row_name.c_str(), vars[i].kind, r, files[i],
                        static_cast<long long>(vars[i].image.size()));
    }
    return status ? status : ctx.status;
}
