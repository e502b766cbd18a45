// png_image.cpp: the PNG of a screen image (see png_image.h), made in
// memory by the program's one PNG writer (core/png_writer.h).
#include "core/png_image.h"

#include <algorithm>

#include "core/lcd_image_file.h"
#include "core/png_writer.h"
#include "core/printer_image.h"
#include "core/result.h"
#include "core/tiff_writer.h"

// The TIFF pixel (x, y): 1 white, 0 black, as the strip holds it.
static int png_image_pixel(const uint8_t* tiff, int x, int y) {
    const uint8_t* row = tiff + TIFF_HEADER_BYTES + y * PRINT_IMAGE_ROW_BYTES;
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

// The TIFF's picture with each pixel as scale x scale pixels.
struct PngImageSource {
    const uint8_t* tiff;
    int scale;
};

static void png_image_row(const void* ctx, int y, uint8_t* out) {
    auto* s = static_cast<const PngImageSource*>(ctx);
    const int width = PRINT_IMAGE_COLS * s->scale;
    std::fill(out, out + (width + 7) / 8, 0);
    for (int x = 0; x < width; ++x)
        if (png_image_pixel(s->tiff, x / s->scale, y / s->scale)) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

int png_image_from_tiff(const uint8_t* tiff, int scale, std::vector<uint8_t>* out) {
    out->clear();
    PngImageSource source{tiff, scale};
    PngImage image{PRINT_IMAGE_COLS * scale, PRINT_IMAGE_ROWS * scale, PNG_GRAY_1, nullptr, 0, 0, png_image_row, &source};
    return png_writer_write(image, png_writer_sink_bytes(out));
}

int png_image_of_lcd(const uint8_t* lcd, int scale, std::vector<uint8_t>* out) {
    std::vector<uint8_t> tiff(TIFF_FILE_BYTES);
    tiff_build(lcd, tiff.data());
    return png_image_from_tiff(tiff.data(), scale, out);
}

int16_t png_image_write(const CoreContext& cx, char* name, const uint8_t* lcd, int status_row) {
    std::vector<uint8_t> bytes;
    if (png_image_of_lcd(lcd, PNG_IMAGE_SCALE, &bytes) != 0) return RES_DISK_ERROR;
    return lcd_image_save(cx, name, ".png", bytes.data(), bytes.size(), status_row, nullptr);
}
