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
#include <glob.h>
#include <limits.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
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
    for (const std::string& device : devices) {
        SerialInfo info;
        serial_info_of(device.c_str(), &info);
        SerialFault fault = serial_info_fault(device.c_str(), info);
        std::string shown = cli_path_text(device);
        if (fault.kind == SERIAL_FAULT_NONE) {
            std::printf("%s available\n", shown.c_str());
        } else {
            char reason[700];
            serial_fault_text(&fault, false, reason, sizeof reason);
            std::printf("%s unavailable: %s\n", shown.c_str(), cli_path_text(reason).c_str());
        }
        // A port without hardware behind it has nothing more to tell.
        if (info.no_hardware) continue;
        std::string facts = cli_ports_facts(info);
        if (!facts.empty()) std::printf("  %s\n", cli_path_text(facts).c_str());
        if (info.by_id[0]) std::printf("  by-id %s\n", cli_path_text(info.by_id).c_str());
    }
    if (devices.empty()) cli_error(ctx, CLI_DONE, "no serial devices found");
    return CLI_DONE;
}
