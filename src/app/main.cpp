// main.cpp: the zevo47 program. A first argument that is a command word
// runs the command line (cli/cli.h); anything else is the full-screen
// program, whose start-up, main loop and shutdown live in app/app.cpp.
#include "app/app.h"
#include "app/app_cli.h"
#include "cli/cli.h"

int main(int argc, char** argv) {
    if (argc > 1 && cli_is_command(argv[1])) return cli_main(argc, argv, app_cli_host());
    app_set_help_extra(cli_commands_help());
    return app_main(argc, argv);
}
