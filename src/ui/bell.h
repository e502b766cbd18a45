// bell.h: the beep of the message boxes and dialogs.
#pragma once

// Sounds the beep; gives its argument back. The terminal installs the sink
// that really sounds it; headless the beeps are counted.
int bell(int code);
void bell_set_sink(void (*sink)());
int bell_count();
