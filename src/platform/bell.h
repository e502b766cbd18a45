// bell.h: the beep of the message boxes and dialogs.
//
// The terminal installs the sink that really sounds it (platform/term.h);
// headless there is none, and the beeps are only counted, so a test can see
// that a box beeped.
#pragma once

// Sounds the beep; gives code back (the callers pass the beep code of the
// box, which the terminal has no use for).
int bell(int code);
void bell_set_sink(void (*sink)());
int bell_count();   // beeps since the start of the run
