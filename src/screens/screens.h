// screens.h: the feature screens the main loop and the Utilities menu call.
//
// Each runs to completion and gives 0 (back to the main menu) or the Left or
// Right arrow code when the user left its pull-down sideways.
#pragma once
#include <cstdint>

uint16_t run_send_screen();          // screens/send_screen.cpp
uint16_t run_receive_screen();       // screens/receive_screen.cpp
uint16_t run_copydisplay_screen();   // screens/copydisplay_screen.cpp
uint16_t run_print_screen();         // screens/print_screen.cpp
uint16_t run_comment_screen();       // screens/comment_screen.cpp
uint16_t run_group_screen();         // screens/group_screen.cpp
uint16_t run_ungroup_screen();       // screens/ungroup_screen.cpp
uint16_t run_import_screen();        // screens/import_screen.cpp
uint16_t run_export_screen();        // screens/export_screen.cpp
