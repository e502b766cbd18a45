// prtscrn_dialog.h: "Save the PrtScrn data to:", the question asked for a
// screen image that the calculator sent with its own print-screen key.
#pragma once
#include <cstdint>

enum : int16_t { PRTSCRN_TIFF = 0, PRTSCRN_EPS = 1, PRTSCRN_SKIP = 2 };

// Asks where the image goes, starting on the choice made last time (TIFF at
// the first use); gives PRTSCRN_TIFF, PRTSCRN_EPS or PRTSCRN_SKIP and
// remembers it.
int16_t prtscrn_dialog();
// Forgets the remembered choice (a new run; tests).
void prtscrn_dialog_reset();
