// options.h: the command line.
//
// Two kinds of argument share it. The calculator words "c1" to "c4", "ep"
// and "lj" pick the COM port and printer type; they are examined from the
// last argument back, case ignored, so the leftmost of a kind wins, and
// every other word is ignored silently. The platform options start with
// "--" and say where things live on this system (--com1=DEVICE ...
// --com4=DEVICE, also as "--com1 DEVICE", --lpt1=TARGET, --settings=FILE)
// or ask for --help (-h), --version (-V) or --demo; an unknown or malformed
// "--" option is an error,
// so a typing mistake never runs the program on the wrong device.
//
// A path among the first arguments (one holding a '/', with nothing but
// calculator words before it) or a network address (tcp:HOST:PORT,
// rfc2217://HOST:PORT, platform/net_address.h) is the DEVICE of the COM
// port in use, as other serial programs take theirs: "zevo47 /dev/ttyUSB0",
// "zevo47 c2 /dev/ttyACM0", "zevo47 tcp:lab-pi:7000". A word that is not a
// path and everything after it are left to other front ends (command
// words), never taken for a device.
#pragma once
#include <cstddef>
#include <cstdint>

struct Options {
    bool help, version, demo;
    const char* settings_path;   // nullptr: the default place
    const char* com_device[5];   // index 1..4, nullptr: keep the default
    const char* device;          // DEVICE: for the COM port in use, nullptr: none
    const char* lpt1_target;     // nullptr: none given
    char error[200];             // the complaint when options_parse gives -1
};

// Reads the platform options into out; 0, or -1 with out->error filled in.
int options_parse(int argc, char* const* argv, Options* out);

// Applies the calculator words to the COM port and printer type.
void options_apply_words(int argc, char* const* argv, int16_t* com_port, int16_t* printer_type);

// Stores a device or printer value into out (size bytes). A relative file
// name is joined to base (the start directory), so it still names the same
// file after the program changes to the data directory; "|command",
// network addresses and absolute names are kept as they are. Gives 0, or -1 when it does not fit.
int options_store_path(char* out, size_t size, const char* value, const char* base);

// The text of --help.
const char* options_help_text();
