// page_png.cpp: the text screen as a PNG picture.
//
// Each cell becomes 8 x 16 pixels of the 16-line calculator font in its
// attribute's colours (bits 0-3 foreground, 4-7 background), with the
// sixteen colours of the VGA text mode as the palette. A visible cursor is
// drawn as an underline on the cell's lines 14 and 15 in the foreground.
#include "ui/page_png.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/png_writer.h"
#include "ui/calcfont.h"

static const uint8_t g_palette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// Renders the cells into one palette index per pixel.
static void page_png_render(std::vector<uint8_t>& pixels, const uint16_t* cells, int cols, int rows,
                            const VideoCursor* cursor) {
    const uint8_t* font = calcfont_table(16);
    int width = cols * 8;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            uint16_t cell = cells[r * cols + c];
            const uint8_t* glyph = font + (cell & 0xFF) * 16;
            uint8_t fg = (cell >> 8) & 15, bg = (cell >> 12) & 15;
            bool under = cursor && cursor->visible && cursor->col == c && cursor->row == r;
            for (int line = 0; line < 16; ++line) {
                uint8_t bits = glyph[line];
                if (under && line >= 14) bits = 0xFF;
                uint8_t* out = &pixels[static_cast<size_t>((r * 16 + line) * width + c * 8)];
                for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
            }
        }
    }
}

// The rendered pixels, row by row, for the writer.
struct PagePixels {
    const std::vector<uint8_t>* pixels;
    int width;
};

static void page_png_row(const void* ctx, int y, uint8_t* out) {
    auto* p = static_cast<const PagePixels*>(ctx);
    const uint8_t* row = p->pixels->data() + static_cast<size_t>(y) * static_cast<size_t>(p->width);
    std::copy(row, row + p->width, out);
}

static int page_png_file(void* ctx, const uint8_t* data, size_t n) {
    return std::fwrite(data, 1, n, static_cast<FILE*>(ctx)) == n ? 0 : -1;
}

int page_png_write(const char* path, const uint16_t* cells, int cols, int rows, const VideoCursor* cursor) {
    int width = cols * 8, height = rows * 16;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    page_png_render(pixels, cells, cols, rows, cursor);
    FILE* f = std::fopen(path, "wb");
    if (!f) return -1;
    PagePixels source{&pixels, width};
    PngImage image{width, height, PNG_PALETTE_8, g_palette, 16, 0, page_png_row, &source};
    int result = png_writer_write(image, PngSink{page_png_file, f});
    if (std::fclose(f) != 0) result = -1;
    if (result != 0) std::remove(path);
    return result;
}
