// options.h: the full-screen program's command line.
//
// Two kinds of argument share it. The calculator words "c1" to "c4", "ep"
// and "lj" pick the COM port and printer type; they are examined from the
// last argument back, case ignored, so the leftmost of a kind wins, and
// every other word is ignored silently ("-c2" and "c22" too). The options
// come from one table read by the command line's parser (cli/cli_args.h):
// the ones the commands share (--com1 .. --com4 DEVICE, --lpt1 TARGET,
// --settings FILE, each also as "--name=VALUE") say where things live on
// this system, and --help (-h), --version (-V) and --demo ask for a run of
// their own; an unknown or malformed "--" option is an error, so a typing
// mistake never runs the program on the wrong device.
//
// A path among the first arguments (one holding a '/', with nothing but
// calculator words before it) or a network address (tcp:HOST:PORT,
// rfc2217://HOST:PORT, platform/net_address.h) is the DEVICE of the COM
// port in use, as other serial programs take theirs: "zevo47 /dev/ttyUSB0",
// "zevo47 c2 /dev/ttyACM0", "zevo47 tcp:lab-pi:7000".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Options {
    bool help = false, version = false, demo = false;
    std::string settings_path;          // "": the default place
    std::string com_device[5];          // index 1..4, "": keep the default
    std::string device;                 // DEVICE: for the COM port in use, "": none
    std::string lpt1_target;            // "": none given
    std::vector<std::string> words;     // the other arguments, in order (the calculator words among them)
    std::string error;                  // the complaint when options_parse gives -1
};

// Reads the command line into out; 0, or -1 with out->error filled in.
int options_parse(int argc, char* const* argv, Options* out);

// Applies the calculator words among words to the COM port and printer type.
void options_apply_words(const std::vector<std::string>& words, int16_t* com_port, int16_t* printer_type);

// Stores a device, printer or settings value into out (size bytes), by the
// command line's one rule for locations (cli_args_locate): a relative name
// is joined to base (the start directory), so it still names the same file
// after the program changes to the data directory; "|command", network
// addresses and absolute names are kept as they are. Gives 0, or -1 when it
// does not fit.
int options_store_path(char* out, size_t size, const std::string& value, const char* base);

// The text of --help.
const char* options_help_text();
