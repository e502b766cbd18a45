// state.h: the settings of the run and the program-wide flags, which the
// screens read and System Setup changes; the application fills them from
// the settings file and the options at start-up and stores them at the end.
//
// They live for the whole run; the rules never read them, they get them in
// a CoreConfig (screens_context, screens/screen_frontend.h). The data directory is the current directory
// while the program runs: file names are relative to it.
#pragma once
#include <cstdint>

constexpr int DATA_DIR_MAX = 66;        // characters the settings record keeps
constexpr int DATA_DIR_RUN_MAX = 4095;  // a longer path may be used for the run

extern char g_data_dir[DATA_DIR_RUN_MAX + 1];   // absolute POSIX path
extern char g_start_dir[DATA_DIR_RUN_MAX + 1];
extern int16_t g_com_port;       // 1..4
extern int16_t g_printer_type;   // 0 Epson compatible, 1 LaserJet compatible
extern int16_t g_port_ready;     // 1 once the serial port is open
extern int16_t g_exit_requested;

// Platform mapping of the PC's ports (options --com1=.. --com4=, --lpt1=).
constexpr int DEVICE_PATH_MAX = 4096;
extern char g_com_device[5][DEVICE_PATH_MAX];   // index 1..4; default serial_default_device (core/serial.h)
extern char g_lpt1_target[DEVICE_PATH_MAX];     // device, file, "|command", or empty (not ready)
