// app.h: the program's start-up, its one main loop and its shutdown.
//
// Principles of operation: app_main runs the start-up in a fixed order
// (directories, the settings file's place, the terminal check, the
// terminal, the hooks, the settings, the options, the serial port, the
// menus and fixed windows, the main screen), then the main loop: one key, one feature screen, until Exit is
// confirmed. Every feature screen runs to completion and gives 0 or the
// Left/Right arrow code, on which the loop opens the neighbouring pull-down
// at once. Shutdown undoes the start-up in order and writes the settings
// last; SIGTERM and SIGHUP run the same restoring steps and end the
// program.
#pragma once
#include <cstdint>

extern const char APP_VERSION_TEXT[];   // "ZEVO-47 1.1"
extern const char APP_NOTICE_TEXT[];    // the notice line printed after it

// The whole program; gives the exit status: 0; 1 when the start directory
// cannot be named, the demonstration cannot start or standard output
// cannot be written; 2 for a command-line mistake (an option, a --settings
// file that is no settings file); 255 for an unusable terminal or a memory
// failure.
int app_main(int argc, char** argv);
// Text that --help shows after the options (the command line's commands).
void app_set_help_extra(const char* text);

// Builds the pull-down menus and the fixed windows and draws the main
// screen; 0, or -1 when a window could not be made (the memory failure).
int app_create_screens();
// Draws the main screen (blank page, title frame, main key bar) and saves
// it as the background window; 0, or the failing win_save_screen result.
int app_draw_main_screen();

// The main loop, with the credit word reset; returns when Exit was
// confirmed (or a test's keys ran out).
void app_main_loop();
// Runs main-menu entry id (MenuId) with the hand-over of arrows; gives 0.
void app_run_entry(int id);
// The entry a main-menu key opens (MenuId), or -1.
int app_entry_of_key(uint16_t key);
// The entry a screen left sideways with arrow leads to.
int app_neighbour(int id, uint16_t arrow);

// The Utilities and Exit pull-downs as feature screens.
uint16_t app_utilities_screen();
uint16_t app_exit_screen();

// Feeds one non-command key to the credit-word matcher.
void app_credit_key(uint16_t key);
// The About box; closes on any key and resets the credit word.
void app_about_box();
