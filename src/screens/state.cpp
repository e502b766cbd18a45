// state.cpp: the program-wide settings and flags (see state.h).
#include "screens/state.h"

#include <cstdio>

#include "core/serial.h"

char g_data_dir[DATA_DIR_RUN_MAX + 1];
char g_start_dir[DATA_DIR_RUN_MAX + 1];
int16_t g_com_port = 1;
int16_t g_printer_type = 0;
int16_t g_port_ready = 0;
int16_t g_exit_requested = 0;

char g_com_device[5][DEVICE_PATH_MAX];

// The devices start as the serial driver's own defaults.
static const bool g_com_device_defaults = [] {
    for (int port = 1; port <= 4; ++port) std::snprintf(g_com_device[port], DEVICE_PATH_MAX, "%s", serial_default_device(port));
    return true;
}();
char g_lpt1_target[DEVICE_PATH_MAX];
