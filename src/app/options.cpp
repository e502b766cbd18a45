// options.cpp: reading the full-screen program's command line (see options.h).
#include "app/options.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "cli/cli_args.h"
#include "cli/cli_command.h"
#include "platform/net_address.h"
#include "screens/state.h"

// Turns the command line into an Options record and provides the helpers that apply it. The table
// below drives both the parser and the help text, but an option added to it also needs its own
// name test in options_parse to have an effect. options_parse first lets cli_args_parse split the
// arguments into named options and plain words, then copies the options into fields and searches
// the words for a device. The calculator words stay in the list until options_apply_words turns
// them into numbers.
static const CliOptionDesc g_options[] = {
    CLI_OPT_COMS,
    CLI_OPT_LPT1,
    CLI_OPT_SETTINGS,
    CLI_OPT_FLAG("demo", 0, "run on the simulated calculator with the demo data directory"),
    CLI_OPT_FLAG("help", 'h', "show this text and end"),
    CLI_OPT_FLAG("version", 'V', "show the version and end"),
};
static constexpr int OPTION_COUNT = static_cast<int>(sizeof g_options / sizeof g_options[0]);

const char* options_help_text() {
    // Built on the first call and kept, so the returned pointer stays good after the function
    // ends.
    static std::string text;
    if (text.empty()) {
        text = "Usage: zevo47 [DEVICE] [c1|c2|c3|c4] [ep|lj] [OPTION]...\n"
               "Joins this computer to a VX-47 graphing calculator through a serial link cable.\n"
               "\n"
               "  DEVICE           the serial device for the COM port in use, a path such as\n"
               "                   /dev/ttyUSB0, or a port shared over the network:\n"
               "                   tcp:HOST:PORT (raw TCP) or rfc2217://HOST:PORT (Telnet,\n"
               "                   RFC 2217); remembered for that port\n"
               "  c1 ... c4        use serial port COM1 ... COM4 (overrides the saved setting)\n"
               "  ep, lj           the printer is Epson compatible / LaserJet compatible\n"
               "                   (case is ignored; of two words of a kind the leftmost wins)\n" +
               cli_args_help(g_options, OPTION_COUNT) +
               "\n"
               "The devices of COM1 ... COM4 are remembered in the settings file; without\n"
               "--lpt1 the printer is not ready. The terminal must be at least 80 columns by\n"
               "24 lines.\n";
    }
    return text.c_str();
}

// The calculator's own words, which may stand before a device argument.
static bool options_is_calc_word(const std::string& arg) {
    static const char* const words[] = {"c1", "c2", "c3", "c4", "ep", "lj"};
    for (const char* w : words)
        if (strcasecmp(arg.c_str(), w) == 0) return true;
    return false;
}

// The device: the first word that is a path (holds a '/') or a network
// address, as long as only calculator words came before it. Gives 0, or -1
// with the complaint written.
static int options_find_device(Options* out) {
    for (const std::string& w : out->words) {
        if (options_is_calc_word(w)) continue;
        // Any other word ends the search without an error: in "c2 foo /dev/ttyUSB0" the path is
        // not taken as the device. A device found before such a word is kept.
        if (w.find('/') == std::string::npos && net_address_kind(w.c_str()) == NET_NONE) return 0;
        if (!out->device.empty()) {
            out->error = "two devices given: " + cli_terminal_text(out->device.substr(0, 80)) + " and " +
                         cli_terminal_text(w.substr(0, 80));
            return -1;
        }
        out->device = w;
    }
    return 0;
}

int options_parse(int argc, char* const* argv, Options* out) {
    *out = Options{};
    CliArgs args;
    if (cli_args_parse(g_options, OPTION_COUNT, argc, argv, 1, CLI_PARSE_WORDS, &args, &out->error) != 0) return -1;
    for (const auto& [name, value] : args.options) {
        // The limit counts the terminating zero, so the longest accepted value has DEVICE_PATH_MAX
        // - 1 characters. It holds for every option's value, the settings path included.
        if (value.size() >= DEVICE_PATH_MAX) {
            out->error = "the value of --" + name + " is too long";
            return -1;
        }
        if (name == "help") out->help = true;
        if (name == "version") out->version = true;
        if (name == "demo") out->demo = true;
        if (name == "settings") out->settings_path = value;
        if (name == "lpt1" && value == "-") {
            // The screen is on standard output: no print job may go there.
            out->error = "--lpt1 -: standard output is the full screen's terminal and cannot be the printer; "
                         "name a printer device, a file (./- for one called -) or |COMMAND";
            return -1;
        }
        if (name == "lpt1") out->lpt1_target = value;
        // The fourth character is the port: "com2" gives '2' - '0' = 2. Another option whose name
        // began with "com" would land here too and index the array by its own fourth character.
        if (name.compare(0, 3, "com") == 0) out->com_device[name[3] - '0'] = value;
    }
    out->words = args.operands;
    // What follows "--" is no calculator word and no device.
    out->words.resize(args.before_dashes);
    if (options_find_device(out) < 0) return -1;
    // The device came from the words, which the length test on option values did not cover.
    if (out->device.size() >= DEVICE_PATH_MAX) {
        out->error = "the value of the device is too long";
        return -1;
    }
    return 0;
}

int options_store_path(char* out, size_t size, const std::string& value, const char* base) {
    std::string located = cli_args_locate(value, base);
    // Strictly less, because the copy includes the terminating zero: a size of 10 takes at most 9
    // characters.
    if (located.size() < size) {
        std::memcpy(out, located.c_str(), located.size() + 1);
        return 0;
    }
    // A value that does not fit leaves an empty string, not a shortened path that could name
    // another file.
    out[0] = '\0';
    return -1;
}

// With "c2 lj C3" the port becomes 3, the printer type 1, then the port 2. A kind with no word
// leaves the caller's value untouched.
void options_apply_words(const std::vector<std::string>& words, int16_t* com_port, int16_t* printer_type) {
    // From the last word back: the leftmost word of a kind is applied last and wins.
    for (auto w = words.rbegin(); w != words.rend(); ++w) {
        if (!options_is_calc_word(*w)) continue;
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>((*w)[0])));
        if (c == 'c') *com_port = static_cast<int16_t>((*w)[1] - '0');
        if (c == 'e') *printer_type = 0;
        if (c == 'l') *printer_type = 1;
    }
}
