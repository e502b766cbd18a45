// screens.h: the feature screens the main loop and the Utilities menu call.
//
// Each runs to completion and gives 0 (back to the main menu) or the Left or
// Right arrow code when the user left its pull-down sideways.
#pragma once
#include <cstdint>

uint16_t screens_run_send();          // screens/send_screen.cpp
uint16_t screens_run_receive();       // screens/receive_screen.cpp
uint16_t screens_run_copydisplay();   // screens/copydisplay_screen.cpp
uint16_t screens_run_print();         // screens/print_screen.cpp
uint16_t screens_run_comment();       // screens/comment_screen.cpp
uint16_t screens_run_group();         // screens/group_screen.cpp
uint16_t screens_run_ungroup();       // screens/ungroup_screen.cpp
uint16_t screens_run_import();        // screens/import_screen.cpp
uint16_t screens_run_export();        // screens/export_screen.cpp
