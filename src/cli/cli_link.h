// cli_link.h: the serial link of the link commands (send, receive, screen).
//
// The device is --port DEV, else the device behind the COM port (c1..c4
// among the operands, else the settings' port): --comN=DEV, else the
// settings' device mapping, else /dev/ttyS(N-1). A device is a path or a
// network address (tcp:HOST:PORT, rfc2217://HOST:PORT), kept as written. A
// port that cannot be opened (or whose server turns the command away at
// once), a missing cable or a line that goes away under the transfer
// (serial_hung_up) ends the command with exit status 3.
//
// The command holds the Link it opened (core/link_line.h) and closes it;
// Ctrl-C is the link's request to stop, so that no wait for the
// calculator starts after it.
#pragma once
#include <string>

#include "cli/cli_command.h"

struct Link;

// Opens the link into *out. Gives 0, or CLI_NO_LINK (or CLI_NOT_DONE when
// the settings cannot be read) after the complaint.
int cli_link_open(CliContext& ctx, Link** out);
// Puts the line back as it was found and closes it (nullptr: nothing).
void cli_link_close(Link* link);

// Says on standard error why a transfer failed on the line (the device
// and what happened: the line went away, a time-out, a wrong checksum, a
// packet out of turn), for the link failures; nothing for other results.
void cli_link_report(const CliContext& ctx, Link& link, int16_t result);

// Why the receiver ended the link's last transfer or screen request, as
// one reason for standard error (a packet too long for the buffer, with its
// length; a malformed packet; a backup too large), or "" when the line's
// own failure did.
std::string cli_link_fault_text(const Link& link);

// Why the line went away under the transfer, as one reason for standard
// error (a hang-up, or a network connection's reason).
std::string cli_link_gone_text(const Link& link);

// True when the far end turned this program away before the command used
// the line: a network server that serves another client closes a new
// connection at once, and the opening does not wait to see it. The command
// then writes no result line: it ends as when the port would not open
// (cli_link_failure says why, exit status 3).
bool cli_link_turned_away(const Link& link);

// True when a result means the line went quiet before the calculator said
// anything at all since serial_listen: the link could not be used (exit 3).
bool cli_link_silent(Link& link, int16_t result);

// After a job whose last result on the line is result: says why it failed
// (cli_link_report), and gives the exit status that calls for: CLI_NO_LINK
// when the calculator never said anything ("does not answer") or the line
// went away (cli_link_gone_text), else 0 (the result lines tell the rest).
int cli_link_failure(const CliContext& ctx, Link& link, int16_t result);
