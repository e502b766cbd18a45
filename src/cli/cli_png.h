// cli_png.h: the picture of a screen-image TIFF file as a PNG.
//
// The PNG shows exactly the TIFF's framed picture (144 x 72 pixels of one
// bit, 0 black), each pixel as a block of scale x scale pixels, in 1-bit
// greyscale, so any viewer opens it and a reader of both files finds the
// same pixels.
#pragma once
#include <cstdint>
#include <vector>

constexpr int CLI_PNG_SCALE_MAX = 16;

// Builds the PNG of the TIFF file bytes tiff (a whole file as tiff_build
// makes it) into out. Gives 0, or -1 when libpng failed.
int cli_png_from_tiff(const uint8_t* tiff, int scale, std::vector<uint8_t>* out);
