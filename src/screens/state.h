// state.h: the settings of the run and its flags, which the screens read
// and System Setup changes.
//
// Principles of operation: they live in one RunSettings that its owner
// hands to the screens with state_use (the application holds the run's and
// fills it from the settings file and the options at start-up, and stores
// it at the end; a test hands one of its own); state_run() is the one in
// use. The rules never read it: they get what they need in a CoreConfig
// (screens_context, screens/screen_frontend.h). The data directory is the
// current directory while a screen works (file names are relative to it),
// entered by its path as each screen starts its scan or job
// (screens_enter_data_dir): the path, not the folder entered last time.
#pragma once
#include <cstdint>

constexpr int DATA_DIR_MAX = 66;        // characters the settings record keeps
constexpr int DATA_DIR_RUN_MAX = 4095;  // a longer path may be used for the run

// Platform mapping of the PC's ports (options --com1=.. --com4=, --lpt1=).
constexpr int DEVICE_PATH_MAX = 4096;

struct RunSettings {
    char data_dir[DATA_DIR_RUN_MAX + 1] = {};   // absolute POSIX path
    char start_dir[DATA_DIR_RUN_MAX + 1] = {};
    int16_t com_port = 1;         // 1..4
    int16_t printer_type = 0;     // 0 Epson compatible, 1 LaserJet compatible
    int16_t port_ready = 0;       // 1 once the serial port is open
    int16_t exit_requested = 0;   // Exit was confirmed: the main loop ends
    int16_t data_dir_chosen = 0;  // System Setup set the data directory in this run
    char com_device[5][DEVICE_PATH_MAX];   // index 1..4; serial_default_device (core/serial.h) at first
    char lpt1_target[DEVICE_PATH_MAX] = {};   // device, file, "|command", or empty (not ready)
    // The simulated calculator's own folder (a demonstration's CALC, as the
    // system names it with no symbolic link), which holds its memory and
    // goes with the demonstration: no data directory may be it or lie
    // inside it. Empty when there is none.
    char sim_dir[DATA_DIR_RUN_MAX + 1] = {};

    RunSettings();   // the defaults: COM1, an Epson, the default devices, no directories, no printer
};

// The screens use settings from now on (nullptr: defaults of their own).
// The owner keeps them alive while the screens run.
void state_use(RunSettings* settings);
// The settings in use.
RunSettings& state_run();
