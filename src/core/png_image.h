// png_image.h: the picture of a screen image as a PNG file's bytes.
//
// The PNG shows exactly the TIFF file's framed picture (144 x 72 pixels of
// one bit, 0 black; core/tiff_writer.h), each pixel as a block of scale x
// scale pixels, in 1-bit greyscale, so any viewer opens it and a reader of
// both files finds the same pixels. It is made in memory, so that a file
// written from it appears whole or not at all.
#pragma once
#include <cstdint>
#include <vector>

#include "core/frontend.h"

constexpr int PNG_IMAGE_SCALE_MAX = 16;
constexpr int PNG_IMAGE_SCALE = 2;   // the scale of a received screen image

// Builds the PNG of the TIFF file bytes tiff (a whole file as tiff_build
// makes it) into out. Gives 0, or -1 when libpng failed.
int png_image_from_tiff(const uint8_t* tiff, int scale, std::vector<uint8_t>* out);
// The same from the calculator's image itself (LCD_BYTES).
int png_image_of_lcd(const uint8_t* lcd, int scale, std::vector<uint8_t>* out);

// Writes the PNG of a calculator image (at PNG_IMAGE_SCALE) under name as
// tiff_write writes its TIFF (a rename appends ".png"); gives a result code
// (RES_DISK_ERROR when the PNG could not be made).
int16_t png_image_write(const CoreContext& cx, char* name, const uint8_t* lcd, int status_row = 0);
