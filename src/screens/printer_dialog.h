// printer_dialog.h: the two printer message boxes.
#pragma once

// "Printer is not ready." and "Printer error."; -1 when the user pressed
// ESC, else 0.
int printer_dialog_not_ready();
int printer_dialog_error();
