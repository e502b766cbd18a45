// app_cli.h: what the application gives the command-line front end: the
// settings of the full-screen program, read without changing anything.
#pragma once
#include "cli/cli.h"

// The host of cli_main: reads the settings file (--settings=FILE or the
// default place) and the device defaults, and leaves the settings file and
// the current directory as they were.
const CliHost* app_cli_host();
