// cli_link.h: the serial link of the link commands (send, receive, screen).
//
// The device is --port DEV, else the device behind the COM port (c1..c4
// among the operands, else the settings' port): --comN=DEV, else the
// settings' device mapping, else /dev/ttyS(N-1). A device is a path or a
// network address (tcp:HOST:PORT, rfc2217:HOST:PORT). A port that cannot be
// opened, a missing cable or a line that goes away under the transfer ends
// the command with exit status 3.
#pragma once
#include <string>

#include "cli/cli_command.h"

// Opens the link and empties its receive buffer. Gives 0, or CLI_NO_LINK
// (or CLI_NOT_DONE when the settings cannot be read) after the complaint.
int cli_link_open(CliContext& ctx);
// Puts the line back as it was found and closes it.
void cli_link_close();
// True when the line went away under the command (a hang-up, a network
// connection closed or lost): the link could not be used (exit 3).
bool cli_link_gone();
// Why, as one reason for standard error.
std::string cli_link_gone_text();
// The device in use (for messages).
const std::string& cli_link_device();

// Forgets what the calculator has said so far, so that cli_link_heard can
// tell a calculator that never answered.
void cli_link_listen();
// True when any byte came from the calculator since cli_link_listen.
bool cli_link_heard();

// Says on standard error why a transfer failed on the line (the device
// and what happened: the line went away, a time-out, a wrong checksum, a
// packet out of turn), for the link failures; nothing for other results.
void cli_link_report(const CliContext& ctx, int16_t result);

// True when a result means the line went quiet before the calculator said
// anything at all: the link could not be used (exit 3).
bool cli_link_silent(int16_t result);
