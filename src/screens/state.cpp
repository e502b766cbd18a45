// state.cpp: the settings the screens use (see state.h).
#include "screens/state.h"

#include <cstdio>

#include "core/serial.h"

RunSettings::RunSettings() {
    for (int port = 1; port <= 4; ++port) std::snprintf(com_device[port], DEVICE_PATH_MAX, "%s", serial_default_device(port));
    com_device[0][0] = '\0';
}

// The screens' own defaults, until an owner hands settings of its own.
static RunSettings* state_defaults() {
    static RunSettings defaults;
    return &defaults;
}

static RunSettings* g_state_in_use = nullptr;

void state_use(RunSettings* settings) { g_state_in_use = settings; }

RunSettings& state_run() { return g_state_in_use ? *g_state_in_use : *state_defaults(); }
