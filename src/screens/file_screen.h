// file_screen.h: the pieces the file-list screens share (Group, Ungroup,
// Modify File Comment, Export, and the list moves, marking and leaving of
// Send and Print): their key bars, the list moves by key, leaving a screen,
// and the start and end of a job over the marked files.
#pragma once
#include <cstdint>

#include "core/job_files.h"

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
// list (redrawing all rows when the move asks for it); false for other keys.
bool file_screen_move(uint16_t key);
// Redraws the current file-list row and puts the bar on it.
void file_screen_redraw_current();
// Hides the list window and puts the main menu's key bar back.
void file_screen_leave();
// Marks the current entry when no entry is marked.
void file_screen_mark_if_none();
// The marked files of the list in list order, as a job takes them: up to
// max of them into out (their names point into the list, which stays as it
// is while the job runs). Gives the count.
int file_screen_marked(JobFile* out, int max);
// After an operation that filled `rows` status rows: the results view over
// them, then the screen's key bar, the status window hidden and the file
// list's own state back with the bar on its current row.
void file_screen_results(int rows, void (*key_bar)());
// The start of a job over the marked files (Send, Print): the current file
// is marked when none is, the list state is kept, the status window opens
// and the key bar says how to cancel.
void file_screen_job_begin();
// The end of such a job over `rows` status rows: the results view with its
// view where the job left it, then the screen's key bar, the status window
// hidden and the file list back as it was.
void file_screen_job_end(int rows, void (*key_bar)());
// Runs a file-list screen until Escape: the scan for code with its
// notices, the key bar, the list window; the list moves are handled here
// and every other key goes to on_key. Gives 0.
uint16_t file_screen_run(int16_t code, void (*key_bar)(), void (*on_key)(uint16_t key));
