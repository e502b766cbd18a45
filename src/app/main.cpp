// main.cpp: the zevo47 program. A command word (cli_command_word: the first
// argument that is no option and a word of letters other than the
// calculator words) runs the command line (cli/cli.h); anything else is the
// full-screen program, whose start-up, main loop and shutdown live in
// app/app.cpp. Closed standard descriptors are held first (platform/std_streams.h).
#include "app/app.h"
#include "app/app_cli.h"
#include "cli/cli.h"
#include "platform/std_streams.h"

int main(int argc, char** argv) {
    std_streams_hold();   // no file of the program ever becomes standard input, output or error
    if (int word = cli_command_word(argc, argv)) return cli_main(argc, argv, word, app_cli_host());
    app_set_help_extra(cli_commands_help());
    return app_main(argc, argv);
}
