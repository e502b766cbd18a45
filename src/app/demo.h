// demo.h: the demonstration run (zevo47 --demo).
//
// demo_start starts the calculator simulator on a fresh pseudo-terminal and
// prepares a data directory of sample files. It fills in the device that
// stands in for COM1 and that directory. The shell then runs as usual on
// COM1 with that directory and leaves the settings file alone, since a demo
// run is nobody's settings. demo_stop ends the simulator; it is also called
// from the signal shutdown, so it must only use async-signal-safe calls.
// app/demo.cpp defines both.
#pragma once
#include <cstddef>

#include "app/state.h"

struct DemoSetup {
    char com_device[DEVICE_PATH_MAX];
    char data_dir[DATA_DIR_RUN_MAX + 1];
    char message[256];   // why the demo could not start (on -1)
};

int demo_start(DemoSetup* setup);   // 0, or -1 with setup->message filled in
void demo_stop();
