// setup.h: the System Setup screen and its pathname prompt.
//
// System Setup shows the live settings (COM port and its device, printer
// type, data directory) in the list window with eight options below them
// (each COM option with its port's device beside it), and
// changes them at once: switching the COM port closes the open port and
// opens the new one (the old one is reopened when the new one fails);
// a new data directory becomes the current directory. Nothing is written
// to disk here; the settings record is written at shutdown.
#pragma once

constexpr int SETUP_PATH_FIELD = 63;   // cells of the pathname field
constexpr int SETUP_PATH_LINE = 68;    // cells of the data-directory line
// Each COM port's device: beside its option (column, cells), and beside
// the live port on the Serial Port line.
constexpr int SETUP_DEVICE_COL = 40;
constexpr int SETUP_DEVICE_WIDTH = 38;
constexpr int SETUP_PORT_DEVICE_COL = 28;
constexpr int SETUP_PORT_DEVICE_WIDTH = 50;

void setup_screen();

// Edits the path in buf (size bytes) in the 70 x 7 prompt window, its
// characters shown by their glyphs (a path that the field cannot show
// whole, each character as itself, is not offered: the field starts
// blank). Gives 0 with the typed path (cut at its first blank) in buf
// after Enter, the bytes of the characters kept unchanged, or -1 after
// Escape with buf unchanged. Letters keep the case typed.
int setup_pathname_prompt(char* buf, int size);

// A path as the setup screen shows it in a field of width cells, as
// calculator codes (its characters by their glyphs, textmap_shown_path):
// the whole path, or "..." and its last width - 3 characters.
void setup_fit(const char* path, int width, char* out, int size);
