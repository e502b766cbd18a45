// group_screen.h: the marking keys of the Group and Ungroup screens
// (run_group_screen, run_ungroup_screen in screens/screens.h), on the
// FileList entry under the bar; the marking rules are core/group.h's.
#pragma once

// Group: toggles the current entry's mark (one range of each kind).
void group_toggle_mark();
// Group: marks every entry, but only one range of each range kind.
void group_mark_all();
// Ungroup: selects the current entry alone, or unselects it.
void ungroup_select();
