// picture_png.h: a calculator picture or screen as a PNG, and a PNG drawing
// read as a picture.
//
// Principles of operation: a picture is 128 x 63 pixels, 16 bytes a row
// from the top, the leftmost pixel of a byte in bit 7, 1 = dark (the
// LcdImage order without its last row). A PNG of exactly that size, or of
// an integer multiple of it in both directions where every block of k x k
// pixels is of one colour, is read through libpng whatever its colour type
// and depth: a pixel is composed over white by its alpha, turned to grey
// (0.299 R + 0.587 G + 0.114 B) and is dark when its grey is below
// mid-grey (128 of 255). Anything else is refused with the reason: not a
// PNG, another size (the size expected is named), a block of two colours.
//
// Written, the picture (63 rows) or screen (64 rows) is a 1-bit greyscale
// PNG, dark pixels black, each pixel a block of scale x scale pixels, made
// by the program's one PNG writer (core/png_writer.h). A picture's file
// comment goes with it as a tEXt chunk "Comment": the field's characters
// in keyboard spellings (core/comment.h), so the text is plain ASCII, as
// such a chunk must be Latin-1 without NULs. Read, the first text chunk
// "Comment" (tEXt or zTXt in Latin-1, iTXt in UTF-8, before or after the
// pixels) is given as UTF-8 for the import to take.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int PICTURE_COLS = 128;
constexpr int PICTURE_ROWS = 63;
constexpr int PICTURE_BYTES = PICTURE_ROWS * 16;   // 1008
constexpr int PICTURE_SCALE_MAX = 32;              // the largest multiple read

// Reads the n bytes of a PNG file into picture (PICTURE_BYTES); *comment,
// when given, gets the text of its "Comment" chunk in UTF-8, or nothing
// when it has none. Gives true, or false with *why.
bool picture_png_read(const uint8_t* png, size_t n, uint8_t* picture, std::string* why,
                      std::optional<std::string>* comment = nullptr);

// The PNG of rows rows of 16 bytes (1 = dark) at scale (1 to 16) into out,
// with the comment field (42 bytes) as its "Comment" when one is given.
// Gives 0, or -1 when the writer failed.
int picture_png_write(const uint8_t* bits, int rows, int scale, std::vector<uint8_t>* out,
                      const char* comment = nullptr);
