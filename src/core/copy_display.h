// copy_display.h: CopyDisplay's rule: ask the calculator for a copy of its
// display and print it (small or large) or store it as a TIFF or EPS file.
//
// The screen image lands at the start of the DataBuffer; an empty reply
// leaves the last image there, and a short one is blank where it ends.
// Progress goes to the front end on one row: the activity word Receiving
// while the calculator answers, Printing or Storing while the copy is made
// (core/activity.h), then the result's status word. A stored copy is
// named by the front end (new_name, "COPYDISP" proposed). After every copy
// the line is emptied and the program pauses 36 ticks, so the calculator is
// back at rest before the next request.
#pragma once
#include <cstdint>

#include "core/frontend.h"

struct Link;

enum : int { COPY_SMALL = 0, COPY_LARGE = 1, COPY_TIFF = 2, COPY_EPS = 3 };

// Makes one copy to destination (COPY_SMALL .. COPY_EPS), reporting on
// front-end row row (also the StatusRow a stored copy's new name goes to).
// Gives the result code.
int16_t copy_display(const CoreContext& cx, Link& link, int destination, int row);
// Writes a screen image as the TIFF (tiff) or EPS file name, a buffer of
// at least 13 bytes that gets the extension (and a rename's new name); the
// row is told as tiff_write and eps_write tell it. Gives their result.
int16_t copy_display_write_image(const CoreContext& cx, char* name, bool tiff, const uint8_t* image, int row);
