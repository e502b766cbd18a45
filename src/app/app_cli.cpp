// app_cli.cpp: the settings of the full-screen program for the command
// line (see app_cli.h).
//
// settings_read makes the stored data directory the current one; the
// command line works relative to the directory it was started in, so the
// directory is put back at once. Nothing is written: settings_write is
// never called on this path.
#include "app/app_cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/settings.h"
#include "screens/state.h"

// The settings as read for the command line; the CliConfig points into them.
static RunSettings g_app_cli_settings;

static int app_cli_load(const char* settings_path, CliConfig* out, char* error, int error_size) {
    RunSettings& run = g_app_cli_settings;
    run = RunSettings();
    int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (here < 0) {
        std::snprintf(error, static_cast<size_t>(error_size), "cannot open the current directory");
        return -1;
    }
    if (!getcwd(run.data_dir, sizeof run.data_dir)) run.data_dir[0] = '\0';
    if (settings_locate(settings_path) < 0 && settings_path) {
        close(here);
        std::snprintf(error, static_cast<size_t>(error_size), "%s: the settings file name is too long", settings_path);
        return -1;
    }
    // A settings file named on the command line must be one: a missing one
    // (never made by a command, which writes nothing) or a file of another
    // kind is refused as the full-screen program refuses it.
    struct stat st;
    if (settings_path && stat(settings_path, &st) != 0) {
        std::snprintf(error, static_cast<size_t>(error_size), "%s: %s", settings_path, std::strerror(errno));
        close(here);
        return -2;
    }
    if (settings_path && settings_check(error, static_cast<size_t>(error_size), false) < 0) {
        close(here);
        return -2;
    }
    settings_read(run);
    int back = fchdir(here);
    close(here);
    if (back != 0) {
        std::snprintf(error, static_cast<size_t>(error_size), "cannot go back to the current directory");
        return -1;
    }
    out->com_port = run.com_port;
    out->printer_type = run.printer_type;
    for (int port = 1; port <= 4; ++port) out->com_device[port] = run.com_device[port];
    out->com_device[0] = nullptr;
    out->lpt1_target = run.lpt1_target;
    return 0;
}

const CliHost* app_cli_host() {
    static const CliHost host{app_cli_load};
    return &host;
}
