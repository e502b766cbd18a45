// lcdsample.h: drawing on 1-bit calculator images.
//
// An image is rows from the top, 16 bytes a row, the leftmost pixel in the
// highest bit of its byte, 1 = dark: the calculator's screen is 128 x 64
// (1024 bytes), a picture variable holds 63 such rows (1008 bytes).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int LCDSAMPLE_WIDTH = 128;
constexpr int LCDSAMPLE_HEIGHT = 64;
constexpr size_t LCDSAMPLE_BYTES = 1024;
constexpr int LCDSAMPLE_PICTURE_ROWS = 63;
constexpr size_t LCDSAMPLE_PICTURE_BYTES = 1008;

void lcdsample_set(uint8_t* image, int rows, int x, int y);   // darkens one pixel; outside is ignored
void lcdsample_line(uint8_t* image, int rows, int x0, int y0, int x1, int y1);

void lcdsample_screen(uint8_t out[LCDSAMPLE_BYTES]);         // axes and two curves, framed
void lcdsample_picture(uint8_t out[LCDSAMPLE_PICTURE_BYTES]); // a circle, a box and a diagonal

// Writes the image as a binary PBM (P4) file of 128 x rows; 0 or -1.
int lcdsample_write_pbm(const char* path, const uint8_t* image, int rows);
// Reads a screen image: a 1024-byte raw file or a 128 x 64 P4 PBM; 0 or -1.
int lcdsample_read_screen(const char* path, uint8_t out[LCDSAMPLE_BYTES]);
