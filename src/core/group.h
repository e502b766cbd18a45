// group.h: the marking rules of the Group and Ungroup screens
// (run_group_screen, run_ungroup_screen in screens/screens.h), on the
// FileList entry under the bar.
#pragma once

// Group: toggles the current entry's mark; marking a range removes the
// mark of any other range of the same kind.
void group_toggle_mark();
// Group: marks every entry, but only one range of each range kind (the one
// already marked, or else the first in list order).
void group_mark_all();
// Ungroup: selects the current entry alone, or unselects it.
void ungroup_select();
