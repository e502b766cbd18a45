// cli_link.cpp: opening the link for a command (see cli_link.h).
#include "cli/cli_link.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/result.h"
#include "core/serial.h"
#include "platform/net_address.h"
#include "platform/serial_fault.h"
#include "platform/serial_port.h"

static std::string g_device;
static bool g_open = false;
static bool g_gone = false;          // the line went away under the command
static SerialFault g_gone_fault{};   // and why, when it could tell

const std::string& cli_link_device() { return g_device; }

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
    return "/dev/ttyS" + std::to_string(n - 1);
}

int cli_link_open(CliContext& ctx) {
    if (!ctx.args.value("port") && !ctx.config_loaded) {
        const CliConfig* config;
        if (cli_config(ctx, &config) != 0) return CLI_NOT_DONE;
    }
    g_device = cli_link_choose(ctx);
    if (g_device.empty()) return CLI_NOT_DONE;
    SerialFault fault{};
    g_gone = false;
    SerialPort* port = serial_port_open(g_device.c_str(), &fault);
    if (!port) {
        // The reason as the full-screen program gives it (no such device, the
        // group to join, not a terminal line, in use by PID n; refused,
        // unknown host, timed out for a network port).
        char reason[300];
        serial_fault_text(&fault, false, reason, sizeof reason);
        return cli_error(ctx, CLI_NO_LINK, "%s: %s", g_device.c_str(), reason);
    }
    if (serial_attach(port) != 0) return cli_error(ctx, CLI_NO_LINK, "%s: the port cannot be used", g_device.c_str());
    g_open = true;
    if (serial_cable_ok() != 0) {
        cli_link_close();
        return cli_error(ctx, CLI_NO_LINK, "%s: no cable (the calculator's line is not there)", g_device.c_str());
    }
    serial_flush();
    return 0;
}

void cli_link_close() {
    if (g_serial.hung_up && !g_gone) {
        g_gone = true;
        g_gone_fault = g_serial.gone;
    }
    if (g_open) serial_close();
    g_open = false;
}

bool cli_link_gone() { return g_gone || g_serial.hung_up; }

std::string cli_link_gone_text() {
    const SerialFault& gone = g_serial.hung_up ? g_serial.gone : g_gone_fault;
    if (gone.kind == SERIAL_FAULT_NONE) return "the line went away (hang-up: cable or adapter unplugged?)";
    char reason[300];
    return serial_fault_text(&gone, false, reason, sizeof reason);
}

void cli_link_listen() { g_serial.activity = 0; }

bool cli_link_heard() { return g_serial.activity != 0; }

bool cli_link_silent(int16_t result) {
    return (result == RES_RECEIVE_FAIL || result == RES_SEND_FAIL) && !cli_link_heard() && !cli_link_gone();
}

void cli_link_report(const CliContext& ctx, int16_t result) {
    const char* what = nullptr;
    switch (result) {
    case RES_SEND_FAIL: what = "the calculator did not take a byte in time, or the line failed"; break;
    case RES_RECEIVE_FAIL: what = "the calculator did not send in time, or the line failed"; break;
    case RES_CHECKSUM: what = "a packet had a wrong checksum"; break;
    case RES_BAD_ID: what = "a packet came with a wrong machine id"; break;
    case RES_BAD_COMMAND: what = "a packet came out of turn"; break;
    default: return;
    }
    if (g_serial.hung_up) {
        cli_error(ctx, CLI_NO_LINK, "%s: %s", g_device.c_str(), cli_link_gone_text().c_str());
        return;
    }
    cli_error(ctx, CLI_NOT_DONE, "%s: %s", g_device.c_str(), what);
}
