// state.cpp: the program-wide settings and flags (see state.h).
#include "screens/state.h"

char g_data_dir[DATA_DIR_RUN_MAX + 1];
char g_start_dir[DATA_DIR_RUN_MAX + 1];
int16_t g_com_port = 1;
int16_t g_printer_type = 0;
int16_t g_port_ready = 0;
int16_t g_exit_requested = 0;

char g_com_device[5][DEVICE_PATH_MAX] = {"", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
char g_lpt1_target[DEVICE_PATH_MAX];
