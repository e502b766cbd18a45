// receive_screen.h: what the Receive and CopyDisplay screens share: the
// port and cable checks before the calculator is asked for anything, and
// the key bar of a screen that takes data to one destination.
#pragma once

// Checks that the port is open and the cable connected, showing the box
// that says why not; gives true when the link can be used.
bool receive_link_usable();

// Writes the key bar: "ZEVO-47:", the title and the destination on row 1,
// "ESC-Exit" on row 3.
void receive_key_bar(const char* title, const char* destination);
