// page_png.h: a picture of the text screen.
//
// Renders a page of cells as the PC's VGA text mode would show it: 8 x 16
// pixels per cell from the 16-line calculator font, the sixteen standard
// text colours, the cursor as an underline when visible. Used for the
// failure output of the screen tests and the README pictures.
#pragma once
#include <cstdint>

#include "platform/video.h"

// Writes cols x rows cells as an 8-bit palette PNG to path; gives 0 or -1.
int page_png_write(const char* path, const uint16_t* cells, int cols, int rows, const VideoCursor* cursor);
