// cli_link.cpp: opening the link for a command (see cli_link.h).
#include "cli/cli_link.h"

#include <cstdio>

#include "core/link_line.h"
#include "core/receive_next.h"
#include "core/result.h"
#include "core/serial.h"
#include "platform/keyboard.h"
#include "platform/net_address.h"
#include "platform/serial_fault.h"

// A device named on the command line, relative to where the command
// started; a network address is no file name.
static std::string cli_link_given(const CliContext& ctx, const char* path) {
    if (path[0] == '/' || net_address_kind(path) != NET_NONE) return path;
    return ctx.start_path + "/" + path;
}

// The device the options and settings name; "" after a complaint.
static std::string cli_link_choose(CliContext& ctx) {
    if (const char* port = ctx.args.value("port")) return cli_link_given(ctx, port);
    const CliConfig* config;
    if (cli_config(ctx, &config) != 0) return "";
    int n = ctx.args.com_word ? ctx.args.com_word : config->com_port;
    if (n < 1 || n > 4) n = 1;
    char option[8];
    std::snprintf(option, sizeof option, "com%d", n);
    if (const char* mapped = ctx.args.value(option)) return cli_link_given(ctx, mapped);
    if (config->com_device[n] && config->com_device[n][0]) return config->com_device[n];
    return serial_default_device(n);
}

int cli_link_open(CliContext& ctx, Link** out) {
    *out = nullptr;
    if (!ctx.args.value("port") && !ctx.config_loaded) {
        const CliConfig* config;
        if (cli_config(ctx, &config) != 0) return CLI_NOT_DONE;
    }
    std::string device = cli_link_choose(ctx);
    if (device.empty()) return CLI_NOT_DONE;
    SerialFault fault{};
    Link* link = link_open(device.c_str(), &fault);
    if (!link) {
        if (fault.kind == SERIAL_FAULT_NONE)
            return cli_error(ctx, CLI_NO_LINK, "%s: the port cannot be used", device.c_str());
        // The reason as the full-screen program gives it (no such device, the
        // group to join, not a terminal line, in use by PID n; refused,
        // unknown host, timed out for a network port).
        char reason[300];
        serial_fault_text(&fault, false, reason, sizeof reason);
        return cli_error(ctx, CLI_NO_LINK, "%s: %s", device.c_str(), reason);
    }
    link->stop = &g_abort_requested;
    if (serial_cable_ok(*link) != 0) {
        // A network server may have closed the connection already.
        std::string why = serial_hung_up(*link) ? cli_link_gone_text(*link) : "no cable (the calculator's line is not there)";
        cli_link_close(link);
        return cli_error(ctx, CLI_NO_LINK, "%s: %s", device.c_str(), why.c_str());
    }
    // The line is emptied where each job starts (before each file, each copy, the wait), not here as well.
    *out = link;
    return 0;
}

void cli_link_close(Link* link) { link_close(link); }

bool cli_link_turned_away(const Link& link) {
    return serial_hung_up(link) && serial_gone(link).kind == SERIAL_FAULT_NET_IN_USE;
}

bool cli_link_silent(Link& link, int16_t result) {
    return (result == RES_RECEIVE_FAIL || result == RES_SEND_FAIL) && !serial_heard(link) && !serial_hung_up(link);
}

std::string cli_link_gone_text(const Link& link) {
    const SerialFault& gone = serial_gone(link);
    if (gone.kind == SERIAL_FAULT_NONE) return "the line went away (hang-up: cable or adapter unplugged?)";
    char reason[300];
    return serial_fault_text(&gone, false, reason, sizeof reason);
}

int cli_link_failure(const CliContext& ctx, Link& link, int16_t result) {
    if (serial_hung_up(link)) {
        cli_error(ctx, CLI_NO_LINK, "%s: %s", link_device(link), cli_link_gone_text(link).c_str());
        return CLI_NO_LINK;
    }
    if (!cli_link_silent(link, result)) {
        cli_link_report(ctx, link, result);
        return 0;
    }
    return cli_error(ctx, CLI_NO_LINK, "%s: the calculator does not answer", link_device(link));
}

std::string cli_link_fault_text(const Link& link) {
    uint16_t length = 0;
    char text[200];
    switch (receive_fault(link, &length)) {
    case RECEIVE_FAULT_TOO_LONG:
        std::snprintf(text, sizeof text, "a packet of %u bytes did not fit the %zu bytes that can be received at once",
                      length, DATA_BUFFER_SIZE);
        return text;
    case RECEIVE_FAULT_MALFORMED: return "a packet was not a variable's header or data as they must be";
    case RECEIVE_FAULT_TOO_LARGE:
        std::snprintf(text, sizeof text, "the backup would make a file of %zu bytes or more, which cannot be read back",
                      DATA_BUFFER_SIZE);
        return text;
    case RECEIVE_FAULT_NONE: break;
    }
    return "";
}

void cli_link_report(const CliContext& ctx, Link& link, int16_t result) {
    const char* what = nullptr;
    std::string fault = cli_link_fault_text(link);
    switch (result) {
    case RES_SEND_FAIL: what = "the calculator did not take a byte in time, or the line failed"; break;
    case RES_RECEIVE_FAIL:
        what = fault.empty() ? "the calculator did not send in time, or the line failed" : fault.c_str();
        break;
    case RES_CHECKSUM: what = "a packet had a wrong checksum"; break;
    case RES_BAD_ID: what = "a packet came with a wrong machine id"; break;
    case RES_BAD_COMMAND: what = "a packet came out of turn"; break;
    default: return;
    }
    if (serial_hung_up(link)) {
        cli_error(ctx, CLI_NO_LINK, "%s: %s", link_device(link), cli_link_gone_text(link).c_str());
        return;
    }
    cli_error(ctx, CLI_NOT_DONE, "%s: %s", link_device(link), what);
}
