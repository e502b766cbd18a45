// printer_image.h: the framed calculator screen and its printing.
//
// Principles of operation: a PrintImage is 144 columns by 72 rows, 18 bytes
// a row from the top, the leftmost pixel of a byte in bit 7, and a 0 bit is
// a dot to print (the opposite of the calculator screen, where 1 is dark).
// printer_image_build frames a 128 x 64 screen or a 128 x 63 picture into
// a PrintImage its caller holds.
//
// printer_image_print prints each dot as a block of printer dots: small 3 x 2 on an
// Epson, 2 x 2 on a LaserJet; large 6 x 4 and 4 x 4. An Epson gets 8-pin
// double-density passes (ESC L) with their blank tail cut off, a LaserJet
// 75-dpi raster rows, each sent twice (small) or four times (large).
#pragma once
#include <cstdint>

#include "core/printer.h"

constexpr int PRINT_IMAGE_COLS = 144;
constexpr int PRINT_IMAGE_ROWS = 72;
constexpr int PRINT_IMAGE_ROW_BYTES = 18;
constexpr int PRINT_IMAGE_BYTES = PRINT_IMAGE_ROWS * PRINT_IMAGE_ROW_BYTES;   // 1296
constexpr int PRINT_SOURCE_ROW_BYTES = 16;

// The result of print_image when the user abort was raised.
constexpr int PRINT_IMAGE_ABORTED = 0xFF;

struct PrintImage {
    uint8_t bytes[PRINT_IMAGE_BYTES];
};

// Frames the source into image: rows64 non-zero for a 64-row screen image
// (1024 bytes), 0 for a 63-row picture (1008 bytes).
void printer_image_build(const uint8_t* source, int rows64, PrintImage* image);

// Prints the image on the printer, small (large == 0) or large, for its
// type; 0 on success, ending with a counted line feed; the failing status
// bits (01h, 08h, 20h) or PRINT_IMAGE_ABORTED.
int printer_image_print(Printer& printer, const PrintImage& image, int large);
