// printer_dialog.h: the two printer message boxes.
#pragma once

// "Printer is not ready." and "Printer error."; -1 when the user pressed
// ESC, else 0.
int printer_dialog_not_ready();
int printer_dialog_error();

// The status line: the free row 2 of the title frame at the top of the
// screen (columns 2 to 77), which the screens' key bars clear when they are
// drawn again. printer_dialog_status writes text there (shortened in its
// middle when it is longer), nullptr clears it.
void printer_dialog_status(const char* text);
// A print job's output was lost at its end: says what became of it (the
// target, the reason, what may have been printed) on the status line.
void printer_dialog_lost();
