// file_screen.h: the pieces the file-list screens share (Group, Ungroup,
// Modify File Comment, Export, and the list moves, marking and leaving of
// Send and Print): their key bars, the list moves by key, leaving a screen,
// and the start and end of a job over the marked files.
#pragma once
#include <cstdint>

#include "core/job_files.h"

struct ListWindow;   // screens/list_window.h

// One label of a key bar, with its hot character (nullptr: none).
struct BarKey {
    int col;
    const char* label;
    int hot_col;
    const char* hot;
};

// Clears the key-bar area and writes the title and the labels.
void file_screen_bar(const char* title, const BarKey* keys, int n);
// Runs a list move for Up, Down, Home, PageUp, End or PageDown on the file
// list of lw (redrawing all rows when the move asks for it); false for other keys.
bool file_screen_move(ListWindow& lw, uint16_t key);
// Redraws the current file-list row and puts the bar on it.
void file_screen_redraw_current(ListWindow& lw);
// Hides the list window and puts the main menu's key bar back.
void file_screen_leave();
// Marks the current entry when no entry is marked.
void file_screen_mark_if_none(ListWindow& lw);
// The marking rule of Send and Group (group_mark_toggle, core/group.h) on
// the current entry, whose row is then redrawn with the bar; every other
// entry whose mark the rule took off is handed to unmarked.
void file_screen_toggle_mark(ListWindow& lw, void (*unmarked)(int index));
// Every entry marked by that rule (group_mark_every), the rows redrawn.
void file_screen_mark_every(ListWindow& lw);
// The marked files of the list in list order, as a job takes them: up to
// max of them into out (their names point into the list, which stays as it
// is while the job runs). Gives the count.
int file_screen_marked(const ListWindow& lw, JobFile* out, int max);
// After an operation that filled `rows` status rows: the results view over
// them, then the screen's key bar, the status window hidden and the file
// list's own state back with the bar on its current row.
void file_screen_results(ListWindow& lw, int rows, void (*key_bar)());
// The start of a job over the marked files (Send, Print): the current file
// is marked when none is, the list state is kept, the status window opens
// and the key bar says how to cancel.
void file_screen_job_begin(ListWindow& lw);
// The end of such a job over `rows` status rows: the results view with its
// view where the job left it, then the screen's key bar, the status window
// hidden and the file list back as it was.
void file_screen_job_end(ListWindow& lw, int rows, void (*key_bar)());
// Runs a file-list screen in lw until Escape: the scan for code with its
// notices, the key bar, the list window; the list moves are handled here
// and every other key goes to on_key. Gives 0.
uint16_t file_screen_run(ListWindow& lw, int16_t code, void (*key_bar)(), void (*on_key)(ListWindow& lw, uint16_t key));
