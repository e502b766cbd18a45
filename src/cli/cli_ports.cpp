// cli_ports.cpp: `zevo47 ports`, the serial devices found and whether each
// can be opened now.
//
// Each device is opened for a moment as the link would open it (locks
// included) and closed again; what stood in the way is said as the link
// commands say it.
#include <glob.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/cli_commands.h"
#include "core/result.h"
#include "platform/serial_fault.h"

// The reason the device cannot be opened now as the link opens it, or "" when it can.
static std::string cli_ports_check(const char* path) {
    SerialFault fault = serial_fault_of_path(path);
    if (fault.kind == SERIAL_FAULT_NONE) return "";
    char reason[256];
    return serial_fault_text(&fault, false, reason, sizeof reason);
}

int cli_ports(CliContext& ctx) {
    static const char* const patterns[] = {"/dev/ttyS*", "/dev/ttyUSB*", "/dev/ttyACM*", "/dev/serial/by-id/*"};
    int found = 0;
    for (const char* pattern : patterns) {
        glob_t g;
        if (glob(pattern, 0, nullptr, &g) != 0) continue;
        for (size_t i = 0; i < g.gl_pathc; ++i) {
            const char* path = g.gl_pathv[i];
            std::string reason = cli_ports_check(path);
            char target[PATH_MAX];
            std::string shown = path;
            if (std::strncmp(path, "/dev/serial/", 12) == 0 && realpath(path, target)) shown += std::string(" -> ") + target;
            CliResult line;
            line.name = cli_path_text(path);
            line.path = path;
            line.code = reason.empty() ? RES_OK : RES_CANNOT_OPEN;
            line.word = reason.empty() ? "available" : "unavailable";
            line.judges_run = false;   // an unavailable device is listed, not a failure
            line.plain = cli_path_text(shown) + " " + line.word + (reason.empty() ? "" : ": " + reason) + "\n";
            if (!reason.empty()) line.json_more = ", \"reason\": " + cli_json_string(reason);
            cli_result(ctx, line);
            ++found;
        }
        globfree(&g);
    }
    if (found == 0) cli_error(ctx, CLI_DONE, "no serial devices found");
    return CLI_DONE;
}
