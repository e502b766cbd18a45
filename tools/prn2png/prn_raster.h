// prn_raster.h: drawing a printed byte stream as pages of dots.
//
// Principles of operation: the stream is read command by command
// (core/printer_stream.h) and played on a model of the paper.
//   - Epson: a head position in 1/120 inch across and 1/72 inch down; ESC K
//     columns are 1/60 inch wide, ESC L columns 1/120 inch, each column byte
//     eight pins 1/72 inch apart, bit 7 at the top; a blank moves 1/10 inch;
//     CR returns, LF moves down by the line spacing (ESC 2: 12/72, ESC A n:
//     n/72); the fanfold page is 11 inches long.
//   - LaserJet: a cursor in 1/300 inch, starting at the top margin (half an
//     inch) and the left edge; raster rows of ESC * b W at the resolution of
//     ESC * t R (75 dpi: 4/300 inch dots) start at the left edge (ESC * r 0 A)
//     or the cursor (ESC * r 1 A) and each moves the cursor down a row; CR
//     returns, LF moves 1/6 inch, FF ejects the page.
// Pages are drawn at 120 dots per inch (Epson) or 150 (LaserJet), square
// pixels, US Letter width; a page with nothing on it is not kept.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int PRN_EPSON_DPI = 120;
constexpr int PRN_LASERJET_DPI = 150;

struct PrnPage {
    int width = 0, height = 0;
    std::vector<uint8_t> ink;   // width x height, 1 = a printed dot
    bool marked = false;

    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && ink[static_cast<size_t>(y) * width + x]; }
};

// Receives one finished page; gives false to stop the drawing.
using PrnPageSink = bool (*)(const PrnPage& page, void* ctx);

// Draws the stream for printer type 0 (Epson) or 1 (LaserJet), handing each
// page with ink on it to sink as soon as it is finished, so that only one
// page is held at a time; false when sink stopped it.
bool prn_render_pages(const uint8_t* bytes, size_t length, int printer_type, PrnPageSink sink, void* ctx);

// The same, keeping all the pages (for short jobs).
std::vector<PrnPage> prn_render(const uint8_t* bytes, size_t length, int printer_type);

// 1 when the stream holds LaserJet sequences, else 0.
int prn_guess_type(const uint8_t* bytes, size_t length);

// Writes a page as an 8-bit grey PNG (black dots on white) at its resolution;
// 0, or -1 with errno set and the file that was at path left as it was.
int prn_write_png(const PrnPage& page, int dpi, const char* path);
