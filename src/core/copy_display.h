// copy_display.h: CopyDisplay's rule: ask the calculator for a copy of its
// display and print it (small or large) or store it as a TIFF or EPS file.
//
// The screen image lands at the start of the link's data buffer; an empty
// reply leaves the last image there, and a short one is blank where it ends.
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
// Writes a screen image as the TIFF, EPS or PNG file name (format
// IMAGE_TO_TIFF, IMAGE_TO_EPS or IMAGE_TO_PNG), a buffer of at least 13
// bytes that gets the extension (and a rename's new name); the row is told
// as tiff_write and eps_write tell it. Gives their result.
int16_t copy_display_write_image(const CoreContext& cx, char* name, int16_t format, const uint8_t* image, int row);

// Where a copy goes when its caller makes of the image what it will.
struct CopyTarget {
    // Before the request (may be nullptr): RES_OK to ask, else the copy's
    // result, and the calculator is not asked (the output cannot be written).
    int16_t (*prepare)(void* ctx);
    // The image (LCD_BYTES; got: the bytes that came, 0 for an empty reply,
    // whose image is the last one), when the calculator answered: the copy's result.
    int16_t (*deliver)(void* ctx, const uint8_t* lcd, uint16_t got);
    // After every copy, with its result (may be nullptr).
    void (*finish)(void* ctx, int16_t result);
    void* ctx;
};

// One copy to target: prepare, the request as copy_display makes it,
// deliver, the status word, the line emptied and the pause, then finish.
// Gives the copy's result.
int16_t copy_display_to(const CoreContext& cx, Link& link, int row, const CopyTarget& target);

// Copies again and again: one at once, the next interval_ms after the start
// of the one before (at once when a copy took longer), until count copies
// (0: no count), the first copy that fails, or Escape or the link's request
// to stop while it waits for the next. *copies gets the copies made; gives
// the last copy's result (RES_OK when none failed).
int16_t copy_display_every(const CoreContext& cx, Link& link, uint32_t interval_ms, int count, int row,
                           const CopyTarget& target, int* copies);
