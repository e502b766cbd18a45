// main.cpp: the zevo47 program. Start-up, the main loop and shutdown live
// in shell/app.cpp; this file only hands over the command line.
#include "shell/app.h"
#include "shell/demo.h"
#include "shell/screens.h"

// Names every screen and the demo before the linker reads the library, so
// that it takes each real definition ahead of a weak stand-in of
// shell/screens_pending.cpp (a stand-in seen first would otherwise win).
__attribute__((used)) static const void* const g_linked_first[] = {
    reinterpret_cast<const void*>(run_send_screen),     reinterpret_cast<const void*>(run_receive_screen),
    reinterpret_cast<const void*>(run_copydisplay_screen), reinterpret_cast<const void*>(run_print_screen),
    reinterpret_cast<const void*>(run_comment_screen),  reinterpret_cast<const void*>(run_group_screen),
    reinterpret_cast<const void*>(run_ungroup_screen),  reinterpret_cast<const void*>(run_import_screen),
    reinterpret_cast<const void*>(run_export_screen),   reinterpret_cast<const void*>(demo_start),
    reinterpret_cast<const void*>(demo_stop),
};

int main(int argc, char** argv) { return app_main(argc, argv); }
