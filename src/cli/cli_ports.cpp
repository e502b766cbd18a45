// cli_ports.cpp: `zevo47 ports`, the serial devices found and whether each
// can be opened now.
//
// Each device is opened for a moment without becoming the controlling
// terminal and without waiting for a carrier, asked for its line settings
// (a serial port without hardware behind it fails there) and closed again.
#include <fcntl.h>
#include <glob.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/cli_commands.h"

// The reason the device cannot be opened now, or "" when it can.
static std::string cli_ports_check(const char* path) {
    int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    termios t;
    std::string reason;
    if (tcgetattr(fd, &t) != 0) reason = errno == ENOTTY ? "not a serial line" : std::strerror(errno);
    close(fd);
    return reason;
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
            if (reason.empty())
                std::printf("%s available\n", shown.c_str());
            else
                std::printf("%s unavailable: %s\n", shown.c_str(), reason.c_str());
            ++found;
        }
        globfree(&g);
    }
    if (found == 0) cli_error(ctx, CLI_DONE, "no serial devices found");
    return CLI_DONE;
}
