// disk_error_dialog.h: the disk-error box for the critical error the file
// services recorded (platform/crit_error.h).
#pragma once

// Shows the box: 0 for Retry, 1 for Cancel. With cancel_only only Cancel is
// offered. The beep code is passed to bell().
int disk_error_dialog(int beep_code, bool cancel_only);
