// receive_screen.h: what the Receive and CopyDisplay screens share: the
// key bar of a screen that takes data to one destination.
#pragma once

// Writes the key bar: "ZEVO-47:", the title and the destination on row 1,
// "ESC-Exit" on row 3.
void receive_key_bar(const char* title, const char* destination);
