// list_window.h: the two list windows (the file list and the status rows),
// the moves of their bar, the results view and the scan's notices.
#pragma once
#include <cstdint>

#include "core/filelist.h"

// The two lists.
enum : int { LIST_FILES = 0, LIST_ROWS = 1 };

// Clears the list window and draws the visible file rows, then the bar.
void list_draw_files();
// The same for the status window from the screens' job rows (screens_rows).
void list_draw_rows();
// Draws one row of either list (the bar is not touched).
void list_draw_file_row(int16_t index);
void list_draw_status_row(int16_t index);
// Colours the current row's cells: BLACK on LIGHTGRAY when on.
void list_bar(int which, bool on);
// The moves; the page, home and end moves give 1 when all rows must be
// redrawn, 0 otherwise.
void list_up(int which);
void list_down(int which);
int list_page_up(int which);
int list_page_down(int which);
int list_home(int which);
int list_end(int which);
// Sets or clears every mark, then redraws the rows.
void list_mark_all();
void list_unmark_all();

// Lets the user scroll the status rows until Escape; gives 0.
int16_t results_view();

// Writes "Name     Type    Status" into the status window's frame, clears
// it and shows it at (20, 6) in front.
void status_window_open();
// Writes a row's name, label and a word on its status window line.
// Lines outside 0 to 16 are not drawn.
void status_line_write(int line, const char* name, FileKind kind, const char* word);
// Writes only the name (padded to 8 cells) on a status window line.
void status_line_name(int line, const char* name);

// The scan's notices.
void searching_box_show();
void searching_box_hide();
void no_files_box();
void too_many_files_box();

// The common opening of a file-list screen: the searching box, the scan,
// the maximum-files warning at a 501st file, the no-files box when nothing
// was found. Gives the count (0 or less: the
// screen returns).
int16_t list_scan_with_notices(int16_t code);
// Resets the list state to the scanned files, clears the list window,
// writes its header, shows it at (0, 6) in front and draws the rows.
void list_window_open();
