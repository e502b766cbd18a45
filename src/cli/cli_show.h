// cli_show.h: one file's listing through the printer driver (shared by
// show, which installs the text sink, and print, which does not).
#pragma once
#include <string>

#include "cli/cli_command.h"
#include "core/frontend.h"
#include "core/varfile.h"

// Lists the variable file at path of the given kind through print_var_file.
// Gives its result code.
int16_t cli_show_listing(CliContext& ctx, const CoreContext& cx, const std::string& path, FileKind kind);
