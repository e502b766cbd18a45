// png_image.cpp: the PNG of a screen image (see png_image.h).
#include "core/png_image.h"

#include <png.h>

#include <algorithm>

#include "core/lcd_image_file.h"
#include "core/result.h"

#include "core/printer_image.h"
#include "core/tiff_writer.h"

static void png_image_append(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

static void png_image_flush(png_structp) {}

// The TIFF pixel (x, y): 1 white, 0 black, as the strip holds it.
static int png_image_pixel(const uint8_t* tiff, int x, int y) {
    const uint8_t* row = tiff + TIFF_HEADER_BYTES + y * PRINT_IMAGE_ROW_BYTES;
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

// Writes the image through png; 0, or -1 when libpng gave up. The rows are
// built in row (bytes of width pixels), which the caller owns: no C++ object
// lives in this frame across libpng's longjmp.
static int png_image_write(png_structp png, png_infop info, const uint8_t* tiff, int scale, png_bytep row,
                         std::vector<uint8_t>* out) {
    if (setjmp(png_jmpbuf(png))) return -1;
    const int width = PRINT_IMAGE_COLS * scale, height = PRINT_IMAGE_ROWS * scale;
    const size_t row_bytes = static_cast<size_t>((width + 7) / 8);
    png_set_write_fn(png, out, png_image_append, png_image_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        std::fill(row, row + row_bytes, 0);
        for (int x = 0; x < width; ++x)
            if (png_image_pixel(tiff, x / scale, y / scale)) row[x / 8] |= static_cast<png_byte>(0x80 >> (x % 8));
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return 0;
}

int png_image_from_tiff(const uint8_t* tiff, int scale, std::vector<uint8_t>* out) {
    out->clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return -1;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return -1;
    }
    std::vector<png_byte> row(static_cast<size_t>((PRINT_IMAGE_COLS * scale + 7) / 8));
    int result = png_image_write(png, info, tiff, scale, row.data(), out);
    png_destroy_write_struct(&png, &info);
    return result;
}

int png_image_of_lcd(const uint8_t* lcd, int scale, std::vector<uint8_t>* out) {
    std::vector<uint8_t> tiff(TIFF_FILE_BYTES);
    tiff_build(lcd, tiff.data());
    return png_image_from_tiff(tiff.data(), scale, out);
}

int16_t write_png(const CoreContext& cx, char* name, const uint8_t* lcd, int status_row) {
    std::vector<uint8_t> bytes;
    if (png_image_of_lcd(lcd, PNG_IMAGE_SCALE, &bytes) != 0) return RES_DISK_ERROR;
    return lcd_image_save(cx, name, ".png", bytes.data(), bytes.size(), status_row, nullptr);
}
