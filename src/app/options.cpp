// options.cpp: reading the command line (see options.h).
#include "app/options.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/net_address.h"
#include "screens/state.h"

static const char g_help_text[] =
    "Usage: zevo47 [DEVICE] [c1|c2|c3|c4] [ep|lj] [OPTION]...\n"
    "Joins this computer to a VX-47 graphing calculator through a serial link cable.\n"
    "\n"
    "  DEVICE           the serial device for the COM port in use, a path such as\n"
    "                   /dev/ttyUSB0, or a port shared over the network:\n"
    "                   tcp:HOST:PORT (raw TCP) or rfc2217://HOST:PORT (Telnet,\n"
    "                   RFC 2217); remembered for that port\n"
    "  c1 ... c4        use serial port COM1 ... COM4 (overrides the saved setting)\n"
    "  ep, lj           the printer is Epson compatible / LaserJet compatible\n"
    "                   (case is ignored; of two words of a kind the leftmost wins)\n"
    "  --com1=DEVICE ... --com4=DEVICE, or --com1 DEVICE ...\n"
    "                   the serial device behind COMn (default /dev/ttyS0 ... /dev/ttyS3;\n"
    "                   remembered in the settings file)\n"
    "  --lpt1=TARGET    the printer: a printer device, a file each job is appended\n"
    "                   to, or |COMMAND to pipe each job to a spooler (\"|lp -o raw\");\n"
    "                   without it the printer is not ready\n"
    "  --settings=FILE  keep the settings record in FILE (default\n"
    "                   $XDG_CONFIG_HOME/zevo47/settings or ~/.config/zevo47/settings)\n"
    "  --demo           run on the simulated calculator with the demo data directory\n"
    "  -h, --help       show this text and end\n"
    "  -V, --version    show the version and end\n"
    "\n"
    "The terminal must be at least 80 columns by 24 lines.\n";

const char* options_help_text() { return g_help_text; }

// Gives the value of "--name=value" when arg starts with prefix "--name=", else nullptr.
static const char* options_value(const char* arg, const char* prefix) {
    size_t n = std::strlen(prefix);
    return std::strncmp(arg, prefix, n) == 0 ? arg + n : nullptr;
}

// Checks a path value of an option; 0, or -1 with the complaint written.
static int options_check_path(Options* out, const char* name, const char* value) {
    if (value[0] == '\0') {
        std::snprintf(out->error, sizeof out->error, "zevo47: %s needs a value", name);
        return -1;
    }
    if (std::strlen(value) >= DEVICE_PATH_MAX) {
        std::snprintf(out->error, sizeof out->error, "zevo47: the value of %s is too long", name);
        return -1;
    }
    return 0;
}

// Gives the COM number of "--comN" (1..4) when arg is exactly that, else 0.
static int options_com_alone(const char* arg) {
    if (std::strncmp(arg, "--com", 5) != 0 || arg[5] < '1' || arg[5] > '4' || arg[6] != '\0') return 0;
    return arg[5] - '0';
}

// The calculator's own words, which may stand before a device argument.
static bool options_is_calc_word(const char* arg);

// Takes a positional argument: the first one that is a path (holds a '/')
// or a network address names the device, as long as only calculator words
// came before it.
// Gives 0, or -1 with the complaint written.
static int options_positional(Options* out, const char* arg, bool* others_seen) {
    if (options_is_calc_word(arg)) return 0;
    bool device_like = std::strchr(arg, '/') || net_address_kind(arg) != NET_NONE;
    if (!device_like || *others_seen) {
        *others_seen = true;
        return 0;
    }
    if (out->device) {
        std::snprintf(out->error, sizeof out->error, "zevo47: two devices given: %.80s and %.80s", out->device, arg);
        return -1;
    }
    if (options_check_path(out, "the device", arg) < 0) return -1;
    out->device = arg;
    return 0;
}

int options_parse(int argc, char* const* argv, Options* out) {
    *out = Options{};
    bool others_seen = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            out->help = true;
            continue;
        }
        if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-V") == 0) {
            out->version = true;
            continue;
        }
        if (std::strncmp(arg, "--", 2) != 0) {   // calculator words, the device and others
            if (options_positional(out, arg, &others_seen) < 0) return -1;
            continue;
        }
        if (int port = options_com_alone(arg)) {   // "--com1 DEVICE"
            if (i + 1 >= argc) {
                std::snprintf(out->error, sizeof out->error, "zevo47: %s needs a device", arg);
                return -1;
            }
            if (options_check_path(out, arg, argv[i + 1]) < 0) return -1;
            out->com_device[port] = argv[++i];
            continue;
        }
        if (std::strcmp(arg, "--demo") == 0) {
            out->demo = true;
            continue;
        }
        const char* value = options_value(arg, "--settings=");
        if (value) {
            if (options_check_path(out, "--settings", value) < 0) return -1;
            out->settings_path = value;
            continue;
        }
        value = options_value(arg, "--lpt1=");
        if (value) {
            if (options_check_path(out, "--lpt1", value) < 0) return -1;
            out->lpt1_target = value;
            continue;
        }
        bool matched = false;
        for (int port = 1; port <= 4 && !matched; ++port) {
            char prefix[8];
            std::snprintf(prefix, sizeof prefix, "--com%d=", port);
            value = options_value(arg, prefix);
            if (!value) continue;
            prefix[6] = '\0';
            if (options_check_path(out, prefix, value) < 0) return -1;
            out->com_device[port] = value;
            matched = true;
        }
        if (matched) continue;
        std::snprintf(out->error, sizeof out->error, "zevo47: unknown option %.120s (try --help)", arg);
        return -1;
    }
    return 0;
}

int options_store_path(char* out, size_t size, const char* value, const char* base) {
    int n;
    if (value[0] == '/' || value[0] == '|' || net_address_kind(value) != NET_NONE) {
        n = std::snprintf(out, size, "%s", value);
    } else {
        n = std::snprintf(out, size, "%s/%s", base, value);
    }
    if (n >= 0 && static_cast<size_t>(n) < size) return 0;
    out[0] = '\0';
    return -1;
}

// True when arg, folded to lower case, is exactly word.
static bool options_is_word(const char* arg, const char* word) {
    for (; *arg && *word; ++arg, ++word) {
        if (std::tolower(static_cast<unsigned char>(*arg)) != *word) return false;
    }
    return *arg == '\0' && *word == '\0';
}

static bool options_is_calc_word(const char* arg) {
    static const char* const words[] = {"c1", "c2", "c3", "c4", "ep", "lj"};
    for (const char* w : words)
        if (options_is_word(arg, w)) return true;
    return false;
}

void options_apply_words(int argc, char* const* argv, int16_t* com_port, int16_t* printer_type) {
    static const char* const ports[] = {"c1", "c2", "c3", "c4"};
    // From the last argument back: the leftmost word of a kind is applied last and wins.
    for (int i = argc - 1; i >= 1; --i) {
        if (options_com_alone(argv[i - 1])) continue;   // the device of "--comN DEVICE"
        for (int p = 0; p < 4; ++p) {
            if (options_is_word(argv[i], ports[p])) *com_port = static_cast<int16_t>(p + 1);
        }
        if (options_is_word(argv[i], "ep")) *printer_type = 0;
        if (options_is_word(argv[i], "lj")) *printer_type = 1;
    }
}
