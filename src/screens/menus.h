// menus.h: the six pull-down menus of the main menu bar, and the key bars
// of the main menu and of the screens that take data to a destination.
//
// They are built once at start-up (menus_create) and kept, so each
// remembers its bar between uses. A screen opens its own pull-down with
// menus_pull: the menu is shown under its main-bar entry on row 1, run,
// and hidden again. When it gives -1 the user left it with an exit key;
// menus_sideways() then tells whether that was the Left or Right arrow
// (the code the screen gives back to the main loop) or Escape (0).
#pragma once
#include <cstdint>

#include "ui/window.h"

enum MenuId { MENU_SEND, MENU_RECEIVE, MENU_COPYDISPLAY, MENU_PRINT, MENU_UTILITIES, MENU_EXIT, MENU_COUNT };

// Builds the six menus (order Send, Receive, Exit, Utilities, CopyDisplay,
// Print); 0, or the negative window-creation result.
int menus_create();

// Shows menu id at its column, row 1, runs it and hides it; the chosen
// item's index, or -1 on an exit key.
int menus_pull(int id);

// After menus_pull gave -1: the arrow code (0x4B00, 0x4D00) when the user
// left sideways, 0 for Escape.
uint16_t menus_sideways();

// Writes the main menu's key bar on row 1 (after menu_keybar_clear by a screen).
void menus_main_bar();

// Writes the key bar of a screen that takes data to one destination
// (Receive, CopyDisplay): "ZEVO-47:", the title and the destination on
// row 1, "ESC-Exit" on row 3.
void menus_destination_bar(const char* title, const char* destination);
