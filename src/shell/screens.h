// screens.h: the feature screens the main loop and the Utilities menu call.
//
// Each runs to completion and gives 0 (back to the main menu) or the Left or
// Right arrow code when the user left its pull-down sideways.
#pragma once
#include <cstdint>

uint16_t run_send_screen();          // link/send_screen.cpp
uint16_t run_receive_screen();       // link/receive_screen.cpp
uint16_t run_copydisplay_screen();   // link/copydisplay_screen.cpp
uint16_t run_print_screen();         // printing/print_screen.cpp
uint16_t run_comment_screen();       // varfiles/comment_screen.cpp
uint16_t run_group_screen();         // varfiles/group_screen.cpp
uint16_t run_ungroup_screen();       // varfiles/ungroup_screen.cpp
uint16_t run_import_screen();        // import/import_screen.cpp
uint16_t run_export_screen();        // calctext/export_screen.cpp
