// tiff_writer.h: the calculator screen as a TIFF file, and back.
//
// The file is a little-endian TIFF of one uncompressed strip: a 186-byte
// header (the 8-byte file head, one directory of 13 entries, the next-
// directory offset 0 and the two resolution fractions 55/1 and 46/1), then
// the 1296 bytes of the printer's framed picture (core/printer_image.h),
// 144 x 72 pixels of one bit with 0 as black. The whole file is 1482 bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/frontend.h"

constexpr int TIFF_HEADER_BYTES = 186;
constexpr int TIFF_FILE_BYTES = 1482;
constexpr int TIFF_TAG_COUNT = 13;

// Builds the whole file of a calculator image into out (TIFF_FILE_BYTES);
// the framed picture is made in the printer's image buffer on the way.
void tiff_build(const uint8_t* lcd, uint8_t* out);

// Takes the calculator image (LCD_BYTES) out of the n bytes of a TIFF file
// that tiff_build made: gives true when the file is exactly the one
// tiff_build makes of the image found in it, else false (lcd then
// unspecified).
bool tiff_read_lcd(const uint8_t* file, size_t n, uint8_t* lcd);

// Writes the TIFF file of a calculator image under name (a buffer of at least
// 13 bytes that a rename changes), storing a new name as the name of
// StatusRow status_row (the first row unless the caller shows the image on
// another) and telling it to the front end; gives a result code.
int16_t tiff_write(const CoreContext& cx, char* name, const uint8_t* lcd, int status_row = 0);
