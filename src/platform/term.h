// term.h: the user's terminal in place of the PC's display and keyboard.
//
// Principles of operation: the program draws into the 80 x 25 page
// (video.h) and reads BIOS-style key codes (keyboard.h). This module joins
// both to a real terminal through ncursesw: term_start saves the terminal's
// settings as found, switches to the full-screen mode, installs the
// presenter (copies the cells that changed since the last call, mapped
// through the character set and the colour table, then places the cursor
// and refreshes) and installs the key source (decodes ncurses keys into
// BIOS codes: F1 0x3B00, main Enter 0x1C0D, keypad Enter KEY_PAD_ENTER, a
// lone Escape 0x011B; the keypad's sequences, and the function, editing
// and movement keys as the common terminals send them, are known even where
// the terminal type does not list them, and a sequence it does not know is
// no key, never Escape). A terminal of 80 x 25 or more shows the page in its
// top-left corner. One of 24 rows shows the page without one row that
// carries nothing a user reads (term_row_to_drop: row 24, the bottom
// frames, else row 5, the gap under the key bar, else another blank row),
// chosen so that it stays put while pull-downs and boxes open and close. A
// smaller one (shrunk while running) scrolls the page so that the focus
// (video.h: the front-most window) stays in sight. A resize repaints and
// is not a key. A terminal whose other end hung up is no longer waited on
// and the program gets SIGHUP.
// term_stop puts back the settings as found and may be called more than once.
//
// Interface summary:
//   term_check    the adapter check of the PC program: 0, or -1 and a message
//   term_start    set-up on the standard input and output
//   term_stop     restore (normal and signal-driven shutdown)
//   term_restore_from_signal   the async-signal-safe part of term_stop
//   term_row_to_drop   the page row a 24-row terminal does without
#pragma once
#include <cstddef>
#include <cstdint>

// The smallest terminal the program starts on.
constexpr int TERM_MIN_COLS = 80, TERM_MIN_ROWS = 24;

// Checks that standard input and output are terminals, that TERM names a
// known type that can place the cursor, and that the terminal has at least
// TERM_MIN_COLS x TERM_MIN_ROWS. Gives 0, or -1 with what was found and
// what is needed in message (one line, without the program's name).
int term_check(char* message, size_t size);
// The same for given descriptors.
int term_check_fds(int in_fd, int out_fd, char* message, size_t size);

// The page row a 24-row terminal leaves out: the first of rows 24 and 5,
// then the lowest other row, whose cells are all blanks on a dark
// background; failing that, the same search for a row of blanks and frame
// pieces; row 24 when every row holds something.
int term_row_to_drop(const uint16_t* page);

// Sets up the terminal on the standard descriptors. Gives 0, or -1 with the
// reason in message when ncurses cannot start. Fills the monochrome flag
// (the terminal has no colours) for screen_init.
int term_start(bool* mono, char* message, size_t size);

// The same on given descriptors with a given terminal type (tests run the
// real decoder on a pseudo-terminal this way).
int term_start_fds(int in_fd, int out_fd, const char* term_type, bool* mono, char* message, size_t size);

// Puts back the terminal as term_start found it; does nothing when not started.
void term_stop();

// Restores the saved terminal modes and leaves the full-screen mode with
// async-signal-safe calls only (for a signal handler that then ends the program).
void term_restore_from_signal();

bool term_active();

// Forces the next present to repaint every cell (after something else wrote
// to the terminal).
void term_repaint_all();

// Rings the terminal's bell.
void term_beep();

// The BIOS code for what ncurses' wget_wch delivered (is_key: it returned
// KEY_CODE_YES), or 0 when it is no key of the program's keyboard.
uint16_t term_key_code(unsigned wch, bool is_key);
