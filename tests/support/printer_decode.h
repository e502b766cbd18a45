// printer_decode.h: reading a recorded print job back as a reader of the
// paper would: text lines as calculator characters, line feeds, page ends
// and images as dot grids.
//
// Text lines are recognised by their shape on either printer (an Epson
// ESC K line of 6-column cells, or a LaserJet block of eight raster rows
// and five blank ones) and each cell's 5 glyph columns are looked up in
// PrinterFont; a cell that matches no glyph becomes '?' and clears
// `matched`. Glyphs shared by several codes decode to the lowest of them
// (every blank to 0x20). Images are rebuilt pixel by pixel from the Epson
// passes or the LaserJet rows; `consistent` is cleared when the repeated
// printer columns or rows of one pixel disagree, or a pass or row is
// missing.
//
//   std::vector<std::string> lines = printed_lines(g_recording.bytes, 0);
//   EXPECT_EQ(lines[0], "A         1.5");   // a text line
//   EXPECT_EQ(lines[1], "");                // a counted line feed
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/printer_image.h"

enum PrintedKind { PRINTED_INIT, PRINTED_TEXT, PRINTED_LINE_FEED, PRINTED_PAGE_END, PRINTED_IMAGE };

struct PrintedItem {
    PrintedItem(PrintedKind k = PRINTED_TEXT) : kind(k) {}
    PrintedKind kind;
    std::string text;            // PRINTED_TEXT: calculator codes, one byte each
    bool matched = true;         // every cell was a PrinterFont glyph
    bool large = false;          // PRINTED_IMAGE: printed in the large size
    bool consistent = true;      // PRINTED_IMAGE: every copy of every pixel agreed
    std::vector<uint8_t> dots;   // PRINTED_IMAGE: 144 x 72, row by row, 1 = dot
};

// Decodes a job for printer type 0 (Epson) or 1 (LaserJet).
std::vector<PrintedItem> printed_items(const std::vector<uint8_t>& bytes, int printer_type);

// The job as lines: the text of a text line, "" for a line feed, "\f" for
// a page end, "<image>" or "<large image>" for an image; the
// initialisation is left out.
std::vector<std::string> printed_lines(const std::vector<uint8_t>& bytes, int printer_type);

// The dots of a PrintImage, as printed_items gives them.
std::vector<uint8_t> print_image_dots(const PrintImage& image);

// Calculator codes as readable UTF-8 (for failure messages).
std::string calc_utf8(const std::string& codes);
