// list_window.h: the two list windows (the file list and the status rows),
// the ListWindow the file screens hold, the moves of their bar, the results
// view and the scan's notices.
//
// A file screen scans the data directory into its ListWindow's file list
// (filled by the core's scan, core/filelist.h), shows it in the 80 x 19
// list window, where the user moves a bar (list_up ... list_end) and marks
// files. Screens that process files show one row per file or variable in
// the 40 x 19 status window and then let the user scroll them. One view
// drives whichever list is on the screen; the results view borrows it, so
// a screen saves the file list's view before (list_state_save) and
// restores it after (list_state_restore). The screens hold one ListWindow
// for the run (screens_list, screens/screen_frontend.h) and hand it to
// every call here; a test hands one of its own.
#pragma once
#include <cstdint>

#include "core/filelist.h"

constexpr int LIST_VISIBLE_ROWS = 17;

// The state of the list on the screen: indices of the first (always 0) and
// last entry, the bar, the first and last visible row, and the count.
struct ListState {
    int16_t first, last, current, top, bottom, count;
};

// The list window's contents: the file list it shows (the marks in it are
// the user's selection), the view of the list on the screen and the file
// list's view kept while the status rows borrow it.
struct ListWindow {
    FileList files;
    ListState view;
    ListState saved;
};

void list_state_save(ListWindow& lw);
void list_state_restore(ListWindow& lw);
// first = current = top = 0, last = count - 1, bottom = min(16, last).
void list_state_reset(ListWindow& lw, int16_t count);

// The two lists.
enum : int { LIST_FILES = 0, LIST_ROWS = 1 };

// Clears the list window and draws the visible file rows, then the bar.
void list_draw_files(ListWindow& lw);
// The same for the status window from the screens' job rows (screens_rows).
void list_draw_rows(ListWindow& lw);
// Draws one row of either list (the bar is not touched).
void list_draw_file_row(ListWindow& lw, int16_t index);
void list_draw_status_row(ListWindow& lw, int16_t index);
// Colours the current row's cells: BLACK on LIGHTGRAY when on.
void list_bar(ListWindow& lw, int which, bool on);
// The moves; the page, home and end moves give 1 when all rows must be
// redrawn, 0 otherwise.
void list_up(ListWindow& lw, int which);
void list_down(ListWindow& lw, int which);
int list_page_up(ListWindow& lw, int which);
int list_page_down(ListWindow& lw, int which);
int list_home(ListWindow& lw, int which);
int list_end(ListWindow& lw, int which);
// Sets or clears every mark, then redraws the rows.
void list_mark_all(ListWindow& lw);
void list_unmark_all(ListWindow& lw);

// Lets the user scroll the status rows until Escape; gives 0.
int16_t list_results_view(ListWindow& lw);

// Writes "Name     Type    Status" into the status window's frame, clears
// it and shows it at (20, 6) in front.
void list_status_open();
// Writes a row's name, label and a word on its status window line.
// Lines outside 0 to 16 are not drawn.
void list_status_line(int line, const char* name, FileKind kind, const char* word);
// Writes only the name (padded to 8 cells) on a status window line.
void list_status_line_name(int line, const char* name);

// The scan's notices.
void list_searching_show();
void list_searching_hide();
void list_no_files_box();
void list_too_many_box();

// The common opening of a file-list screen: the searching box, the scan,
// the maximum-files warning at a 501st file, the no-files box when nothing
// was found. Gives the count (0 or less: the
// screen returns).
int16_t list_scan_with_notices(ListWindow& lw, int16_t code);
// Resets the list state to the scanned files, clears the list window,
// writes its header, shows it at (0, 6) in front and draws the rows.
void list_window_open(ListWindow& lw);
