// page_png.cpp: the text screen as a PNG picture.
//
// Each cell becomes 8 x 16 pixels of the 16-line calculator font in its
// attribute's colours (bits 0-3 foreground, 4-7 background), with the
// sixteen colours of the VGA text mode as the palette. A visible cursor is
// drawn as an underline on the cell's lines 14 and 15 in the foreground.
#include "ui/page_png.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "ui/calcfont.h"

static const png_color g_palette[16] = {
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

int page_png_write(const char* path, const uint16_t* cells, int cols, int rows, const VideoCursor* cursor) {
    int width = cols * 8, height = rows * 16;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    page_png_render(pixels, cells, cols, rows, cursor);

    FILE* f = std::fopen(path, "wb");
    if (!f) return -1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return -1;
    }
    // libpng reports write failures by jumping back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(path);
        return -1;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, g_palette, 16);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, &pixels[static_cast<size_t>(y) * static_cast<size_t>(width)]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0 ? 0 : -1;
}
