// options.h: the simulator's command line.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sim.h"

constexpr size_t SIMOPT_LOADS_MAX = 64;

struct SimOptions {
    SimConfig cfg;
    const char* link_path;        // --link: publish a new pseudo-terminal here
    const char* device_path;      // --device: use a real serial device
    const char* control_path;     // --control: named pipe of control lines
    const char* log_path;         // --log
    const char* demo_dir;         // --demo
    const char* screen_path;      // --screen
    const char* loads[SIMOPT_LOADS_MAX];
    size_t load_count;
    bool watch_stdin;             // --watch-stdin: end when standard input closes
    bool auto_press_given;
    uint32_t pace_baud;           // --pace: 0 = as fast as the line takes it
    bool help;
    bool version;                 // --version
};

// Fills opts from the command line (defaults first); 0, or -1 with err.
int simopt_parse(int argc, char** argv, SimOptions* opts, char* err, size_t err_size);
const char* simopt_help();
// "vx47sim (ZEVO-47) VERSION" and a newline.
const char* simopt_version();
