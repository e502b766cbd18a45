// options.cpp: parsing the command line. Every option takes its value as
// the next argument or after "=" ("--think 200" or "--think=200").
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command.h"

// Adjacent literals join into one string, which main prints with fputs, so a percent sign here
// needs no doubling. The defaults quoted in it are plain text: the values themselves are set by
// sim_defaults, and the two have to be changed together.
static const char simopt_help_text[] =
    "Usage: vx47sim --link PATH [options]\n"
    "       vx47sim --device TTY [options]\n"
    "Plays a VX-47 calculator on a serial line for ZEVO-47 and its tests.\n"
    "\n"
    "Line:\n"
    "  --link PATH          open a new pseudo-terminal and publish its slave as\n"
    "                       the symbolic link PATH (give PATH to the PC side as\n"
    "                       its serial device); the link is removed at the end\n"
    "  --device TTY         use a real serial device at 9600 baud 8N1 instead\n"
    "  --pace BAUD          send no faster than BAUD (9600: 1.04 ms a byte);\n"
    "                       default: as fast as the line takes the bytes\n"
    "\n"
    "Memory and files:\n"
    "  --load PATH          load a variable file, or every *.47? file of a\n"
    "                       directory; repeatable; a backup file becomes the backup\n"
    "  --store DIR          write each variable received from the PC as a variable\n"
    "                       file in DIR (NAME.47x, a backup as BACKUP.47B)\n"
    "  --screen FILE        screen image: 1024 raw bytes or a 128 x 64 binary PBM;\n"
    "                       default: a sample graph\n"
    "  --demo DIR           demonstration: make the sample files in DIR and\n"
    "                       DIR/CALC, load DIR/CALC, store into DIR/CALC/IN, log\n"
    "                       to DIR/CALC/LINK.LOG, use DIR/CALC/SCREEN.PBM and\n"
    "                       press SEND after 1.5 s of quiet line\n"
    "\n"
    "Answers to variables the PC offers:\n"
    "  --answer NAME=MODE   MODE: accept (clear to send), refuse (skip packet,\n"
    "                       code 1), skip (code 2) or ignore (no answer at all);\n"
    "                       NAME * stands for every other name, BACKUP for a\n"
    "                       backup; repeatable (default *=accept)\n"
    "  --think MS           pause before answering an offer (default 0)\n"
    "  --timeout MS         how long the calculator waits for each reply of the\n"
    "                       PC, from its own last byte, and for each next byte\n"
    "                       of a packet, before it gives up (default 3000)\n"
    "\n"
    "Control:\n"
    "  --control FIFO       read control lines from the named pipe FIFO (made when\n"
    "                       missing): send NAME..., send-all, press,\n"
    "                       send-backup, print-screen, answer NAME=MODE,\n"
    "                       fault NAME N, fault clear, reset, mark TEXT, line,\n"
    "                       quit\n"
    "  --auto-press SECONDS after SECONDS of quiet line, offer the variables\n"
    "                       loaded at start, as a person pressing SEND would;\n"
    "                       again after every quiet period (0 = never)\n"
    "  --log FILE           log every packet both ways and every event\n"
    "  --watch-stdin        end when standard input is closed\n"
    "\n"
    "Fault plan (N counts from 1; the log numbers the packets #N):\n"
    "  --bad-checksum N     the calculator's packet N goes with a wrong checksum\n"
    "  --bad-id N           the calculator's packet N goes with machine id 13\n"
    "  --bad-command N      the calculator's packet N goes with command 2A\n"
    "  --nak N              the PC's packet N is answered with a checksum error\n"
    "  --silent-after N     the calculator sends nothing after its byte N\n"
    "  --break-at N         the calculator's byte N becomes a break\n"
    "  --frame-error-at N   the calculator's byte N goes with a framing error\n"
    "                       (a pseudo-terminal carries neither: there both send\n"
    "                       0x00 in place of the byte)\n"
    "  --id HEX             machine id of the calculator's packets (default 85)\n"
    "  --screen-length N    answer screen requests with N bytes (0: an empty data\n"
    "                       packet; beyond 1024: zeros follow the image)\n"
    "\n"
    "Other:\n"
    "  -h, --help           show this help and end\n"
    "  -V, --version        show the version and end\n"
    "\n"
    "When the line is ready the simulator prints \"READY <path>\" on standard\n"
    "output. It ends on SIGINT, SIGTERM, the control line quit, or with\n"
    "--watch-stdin when standard input closes.\n";

const char* simopt_help()
{
    return simopt_help_text;
}

// ZEVO_VERSION has to be a macro giving a string literal, since it is joined to its neighbours at
// compile time.
const char* simopt_version()
{
    return "vx47sim (ZEVO-47) " ZEVO_VERSION "\n";
}

// A decimal number from 0 to max; 0, or -1 for anything else.
static int simopt_number(const char* text, unsigned long max, unsigned long* out)
{
    char* end;
    // strtoul reports overflow through errno and leaves it alone on success, so an old error left
    // there would make a good number look bad.
    errno = 0;
    unsigned long v = strtoul(text, &end, 10);
    // Empty text needs its own test, because strtoul then stops at the terminator just as it does
    // after a whole number. "12x" is caught by *end. The sign is tested because strtoul accepts a
    // minus and wraps the result into the unsigned range.
    if (*text == '\0' || *end != '\0' || errno != 0 || v > max || text[0] == '-')
        return -1;
    *out = v;
    return 0;
}

// Seconds with up to three decimals, as milliseconds.
static int simopt_seconds(const char* text, uint32_t* ms)
{
    char* end;
    errno = 0;
    double v = strtod(text, &end);
    // Written as !(v >= 0) so that "nan", which fails every comparison, is refused along with
    // negatives. The cap of one day also stops "inf" and keeps the result, at most 86400000 ms,
    // within 32 bits. Adding 0.5 before the cast rounds to the nearest millisecond: 0.0016 s
    // becomes 2.1 and is stored as 2.
    if (*text == '\0' || *end != '\0' || errno != 0 || !(v >= 0) || v > 86400)
        return -1;
    *ms = static_cast<uint32_t>(v * 1000 + 0.5);
    return 0;
}

// Puts the bad option into err; gives -1.
static int simopt_fail(char* err, size_t err_size, const char* option, const char* value)
{
    snprintf(err, err_size, "bad value for %s: %s", option, value ? value : "(none)");
    // The constant result lets a caller report and leave in one return statement.
    return -1;
}

// Applies one option with its value; 0, or -1 with err.
static int simopt_apply(SimOptions* o, const char* name, const char* value, char* err,
                        size_t err_size)
{
    unsigned long n = 0;
    SimConfig* cfg = &o->cfg;
    if (strcmp(name, "--link") == 0) {
        // The pointer is kept, not the text, so the argument array must outlive the options. As
        // with the other single paths, a repeated option replaces the earlier one.
        o->link_path = value;
    } else if (strcmp(name, "--device") == 0) {
        o->device_path = value;
    } else if (strcmp(name, "--control") == 0) {
        o->control_path = value;
    } else if (strcmp(name, "--log") == 0) {
        o->log_path = value;
    } else if (strcmp(name, "--demo") == 0) {
        // Just noted here. main works out what the demonstration implies after the whole line is
        // parsed, so an explicit --log, --screen or --store wins whether it stands before or after
        // --demo.
        o->demo_dir = value;
    } else if (strcmp(name, "--screen") == 0) {
        o->screen_path = value;
    } else if (strcmp(name, "--store") == 0) {
        // Checked before copying because snprintf would cut a long name silently, and the cut name
        // would be another directory. Equal length is refused too, as the terminator needs a byte.
        if (strlen(value) >= sizeof cfg->store_dir)
            return simopt_fail(err, err_size, name, value);
        snprintf(cfg->store_dir, sizeof cfg->store_dir, "%s", value);
    } else if (strcmp(name, "--load") == 0) {
        // A full table fails the parse rather than dropping the path. The entries stay in command
        // line order, which is the order main loads them in.
        if (o->load_count == SIMOPT_LOADS_MAX)
            return simopt_fail(err, err_size, name, value);
        o->loads[o->load_count++] = value;
    } else if (strcmp(name, "--answer") == 0) {
        if (simcmd_answer(cfg, value) != 0)
            return simopt_fail(err, err_size, name, value);
    } else if (strcmp(name, "--think") == 0) {
        if (simopt_number(value, 3600000, &n) != 0)
            return simopt_fail(err, err_size, name, value);
        cfg->think_ms = static_cast<uint32_t>(n);
    } else if (strcmp(name, "--timeout") == 0) {
        if (simopt_number(value, 3600000, &n) != 0 || n == 0)
            return simopt_fail(err, err_size, name, value);
        cfg->timeout_ms = static_cast<uint32_t>(n);
    } else if (strcmp(name, "--auto-press") == 0) {
        if (simopt_seconds(value, &cfg->auto_press_ms) != 0)
            return simopt_fail(err, err_size, name, value);
        // Records that the option was given at all, so that --demo does not put its 1500 ms over
        // an explicit value, even over 0.
        o->auto_press_given = true;
    } else if (strcmp(name, "--pace") == 0) {
        // Zero is refused since simmain_loop reads a pace of 0 as no pacing. At 9600 the loop
        // spaces bytes by 10000000000 / 9600 = 1041666 ns, ten bits for each byte.
        if (simopt_number(value, 1000000, &n) != 0 || n == 0)
            return simopt_fail(err, err_size, name, value);
        o->pace_baud = static_cast<uint32_t>(n);
    } else if (strcmp(name, "--id") == 0) {
        char* end;
        unsigned long id = strtoul(value, &end, 16);
        // The text is read as hexadecimal, so "85" gives 133. No errno test is needed here: on
        // overflow strtoul returns its largest value, which the range test refuses.
        if (*value == '\0' || *end != '\0' || id > 0xFF)
            return simopt_fail(err, err_size, name, value);
        cfg->machine_id = static_cast<uint8_t>(id);
    } else if (strcmp(name, "--screen-length") == 0) {
        if (simopt_number(value, PKT_PAYLOAD_MAX, &n) != 0)
            return simopt_fail(err, err_size, name, value);
        cfg->screen_length = static_cast<long>(n);
    } else if (strncmp(name, "--", 2) == 0 && simcmd_fault(cfg, name + 2, value) == 0) {
        // a fault of the plan
    } else {
        // Both an unknown name and a fault whose number is refused end up here, because
        // simcmd_fault gives the same -1 for either; the message therefore names both causes.
        snprintf(err, err_size, "unknown option %s or bad value %s (see --help)", name, value);
        return -1;
    }
    return 0;
}

// Options take effect from left to right and parsing stops at the first bad one, leaving opts
// partly filled, so the caller must not use it after -1. A result of 0 with help or version set
// does not promise a line to open; main tests those two flags first.
int simopt_parse(int argc, char** argv, SimOptions* opts, char* err, size_t err_size)
{
    // Clearing comes first, as it would wipe the defaults. The null paths it leaves mean "not
    // given" to the final check here and to main.
    memset(opts, 0, sizeof *opts);
    sim_defaults(&opts->cfg);
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            // Returns at once, so the rest of the line goes unread and neither --link nor --device
            // is required.
            opts->help = true;
            return 0;
        }
        if (strcmp(arg, "--version") == 0 || strcmp(arg, "-V") == 0) {
            opts->version = true;
            return 0;
        }
        // Handled before values are looked for, since it takes none and would otherwise swallow
        // the next argument.
        if (strcmp(arg, "--watch-stdin") == 0) {
            opts->watch_stdin = true;
            continue;
        }
        char name[64];
        const char* value;
        // The split is at the first '=', so "--answer=A=skip" gives the name "--answer" and the
        // value "A=skip".
        const char* eq = strchr(arg, '=');
        if (eq) {
            snprintf(name, sizeof name, "%.*s", static_cast<int>(eq - arg), arg);
            value = eq + 1;
        } else {
            snprintf(name, sizeof name, "%s", arg);
            if (i + 1 >= argc) {
                snprintf(err, err_size, "%s needs a value (see --help)", arg);
                return -1;
            }
            // Stepping i here keeps the value from being read as an option in the next round, even
            // when it starts with dashes: "--log --help" logs to a file called "--help".
            value = argv[++i];
        }
        if (simopt_apply(opts, name, value, err, err_size) != 0)
            return -1;
    }
    // The two null tests are equal when both paths are missing and when both are given, so exactly
    // one passes. main relies on this: without a link path it opens device_path.
    if ((opts->link_path == nullptr) == (opts->device_path == nullptr)) {
        snprintf(err, err_size, "give either --link PATH or --device TTY (see --help)");
        return -1;
    }
    return 0;
}
