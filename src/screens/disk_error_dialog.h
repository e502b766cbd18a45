// disk_error_dialog.h: the disk-error box for a failed file call (its
// device word and code, core/frontend.h).
#pragma once

#include "core/frontend.h"

// Shows the box for error: 0 for Retry, 1 for Cancel. With cancel_only only
// Cancel is offered. The beep code is passed to bell().
int disk_error_dialog(const DiskError& error, int beep_code, bool cancel_only);
