// cli_commands.h: the run functions of the commands (one file each, or a
// file for a family), called by the command table in cli.cpp.
#pragma once
#include "cli/cli_command.h"

int cli_send(CliContext& ctx);      // cli_send.cpp
int cli_receive(CliContext& ctx);   // cli_receive.cpp
int cli_screen(CliContext& ctx);    // cli_screen.cpp
int cli_list(CliContext& ctx);      // cli_list.cpp
int cli_show(CliContext& ctx);      // cli_show.cpp
int cli_print(CliContext& ctx);     // cli_show.cpp
int cli_export(CliContext& ctx);    // cli_export.cpp
int cli_import(CliContext& ctx);    // cli_import.cpp
int cli_comment(CliContext& ctx);   // cli_group.cpp
int cli_group(CliContext& ctx);     // cli_group.cpp
int cli_ungroup(CliContext& ctx);   // cli_group.cpp
int cli_ports(CliContext& ctx);     // cli_ports.cpp
