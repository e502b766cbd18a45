// demo.h: the demonstration run (zevo47 --demo).
//
// demo_start starts the calculator simulator on a fresh pseudo-terminal and
// prepares a data directory of sample files. It fills in the device that
// stands in for COM1 and that directory. The shell then runs as usual on
// COM1 with that directory and leaves the settings file alone, since a demo
// run is nobody's settings. demo_stop ends the simulator. demo_finish ends
// it, waits for it, and removes the directory when nothing was made or
// changed in it, or keeps it and says where it is on standard error; the
// normal and the signal shutdown both call it, so both only use
// async-signal-safe calls.
#pragma once
#include <cstddef>

#include "screens/state.h"

struct DemoSetup {
    char com_device[DEVICE_PATH_MAX];
    char data_dir[DATA_DIR_RUN_MAX + 1];
    char sim_dir[DATA_DIR_RUN_MAX + 1];   // the simulator's own folder in it (CALC), without symbolic links
    char message[256];   // why the demo could not start (on -1)
};

int demo_start(DemoSetup* setup);   // 0, or -1 with setup->message filled in
void demo_stop();
void demo_finish();
