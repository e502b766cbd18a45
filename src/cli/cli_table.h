// cli_table.h: the command table of the command line and the help texts
// made from it.
//
// Each row (CliCommand, cli_command.h) is one command: its word, synopsis,
// description, option table and run function; its --help is the synopsis,
// the description and the help lines of its option table.
#pragma once
#include <string>
#include <vector>

#include "cli/cli_command.h"

// The row of a command word, or nullptr.
const CliCommand* cli_table_find(const char* word);
// Every command word, in the table's order.
std::vector<std::string> cli_table_words();
// The options that may stand before the command word (count: how many).
const CliOptionDesc* cli_table_before(int* count);
// The text of `zevo47 COMMAND --help`.
std::string cli_table_help(const CliCommand& command);
