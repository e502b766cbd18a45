// cli_ports.cpp: `zevo47 ports [DEVICE...]`, the serial devices found (or
// named) and whether the link could take each now.
//
// A listing never opens a device (opening one raises DTR and RTS, and the
// link's own open sets the line and flushes the input another program is
// waiting for): everything comes from what the system says of it
// (platform/serial_info.h), and "in use" from the locks that name a holder.
// Each device gets one line, "DEVICE available" or "DEVICE unavailable:
// REASON", then an indented line of what is known of it (driver, USB ids and
// texts, serial number) and one with its name under /dev/serial/by-id.
// A network address (tcp:HOST:PORT, rfc2217://HOST:PORT) names no device of
// this machine: it gets one line on standard error saying so, since only a
// connection could tell whether its server would take a client.
#include <glob.h>
#include <limits.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "core/result.h"
#include "platform/net_address.h"
#include "platform/serial_info.h"

// The devices to list: those named, else the usual serial devices and
// what /dev/serial/by-id leads to, each once.
static std::vector<std::string> cli_ports_devices(const CliContext& ctx) {
    if (!ctx.args.operands.empty()) return ctx.args.operands;
    static const char* const patterns[] = {"/dev/ttyS*", "/dev/ttyUSB*", "/dev/ttyACM*", "/dev/serial/by-id/*"};
    std::vector<std::string> devices;
    std::set<std::string> seen;
    for (const char* pattern : patterns) {
        glob_t g;
        if (glob(pattern, 0, nullptr, &g) != 0) continue;
        for (size_t i = 0; i < g.gl_pathc; ++i) {
            char real[PATH_MAX];
            std::string device = realpath(g.gl_pathv[i], real) ? real : g.gl_pathv[i];
            if (seen.insert(device).second) devices.push_back(device);
        }
        globfree(&g);
    }
    return devices;
}

// The line of what is known of the device, "" when nothing is.
static std::string cli_ports_facts(const SerialInfo& info) {
    std::string facts;
    auto add = [&facts](const std::string& fact) {
        if (!fact.empty()) facts += (facts.empty() ? "" : ", ") + fact;
    };
    if (info.pseudo) add("pseudo-terminal");
    if (info.driver[0] && !info.pseudo) add(std::string("driver ") + info.driver);
    if (info.usb_id[0]) {
        std::string usb = std::string("USB ") + info.usb_id;
        if (info.manufacturer[0]) usb += std::string(" ") + info.manufacturer;
        if (info.product[0]) usb += std::string(" ") + info.product;
        add(usb);
    }
    if (info.serial[0]) add(std::string("serial number ") + info.serial);
    return facts;
}

int cli_ports(CliContext& ctx) {
    std::vector<std::string> devices = cli_ports_devices(ctx);
    int status = CLI_DONE;
    for (const std::string& device : devices) {
        if (net_address_kind(device.c_str()) != NET_NONE) {
            status = cli_error(ctx, CLI_NOT_DONE,
                               "%s: a network address is not a local device to list "
                               "(its server is reached only when a command uses the port)",
                               cli_path_text(device).c_str());
            continue;
        }
        SerialInfo info;
        serial_info_of(device.c_str(), &info);
        SerialFault fault = serial_info_fault(device.c_str(), info);
        char reason[700] = "";
        if (fault.kind != SERIAL_FAULT_NONE) serial_fault_text(&fault, false, reason, sizeof reason);
        CliResult line;
        line.name = device;
        line.path = device;
        line.code = reason[0] ? RES_CANNOT_OPEN : RES_OK;
        line.word = reason[0] ? "unavailable" : "available";
        line.judges_run = false;   // an unavailable device is listed, not a failure
        line.plain = cli_path_text(device) + " " + line.word + (reason[0] ? ": " + cli_path_text(reason) : "") + "\n";
        if (reason[0]) line.json_more = cli_json_member("reason", cli_json_string(cli_path_text(reason)));
        // A port without hardware behind it has nothing more to tell.
        std::string facts = info.no_hardware ? "" : cli_ports_facts(info);
        if (!facts.empty()) {
            line.plain += "  " + cli_path_text(facts) + "\n";
            line.json_more += cli_json_member("about", cli_json_string(cli_path_text(facts)));
        }
        if (info.by_id[0] && !info.no_hardware) {
            line.plain += "  by-id " + cli_path_text(info.by_id) + "\n";
            line.json_more += cli_json_name_member("by_id", info.by_id);
        }
        cli_result(ctx, line);
    }
    if (devices.empty()) cli_error(ctx, CLI_DONE, "no serial devices found");
    return status;
}
