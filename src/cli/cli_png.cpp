// cli_png.cpp: the PNG of a screen image (see cli_png.h), written into
// memory so that the file appears whole or not at all.
#include "cli/cli_png.h"

#include <algorithm>

#include "core/png_writer.h"
#include "core/printer_image.h"
#include "core/tiff_writer.h"

// The TIFF pixel (x, y): 1 white, 0 black, as the strip holds it.
static int cli_tiff_pixel(const uint8_t* tiff, int x, int y) {
    const uint8_t* row = tiff + TIFF_HEADER_BYTES + y * PRINT_IMAGE_ROW_BYTES;
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

// The TIFF's picture with each pixel as scale x scale pixels.
struct CliPngSource {
    const uint8_t* tiff;
    int scale;
};

static void cli_png_row(const void* ctx, int y, uint8_t* out) {
    auto* s = static_cast<const CliPngSource*>(ctx);
    const int width = PRINT_IMAGE_COLS * s->scale;
    std::fill(out, out + (width + 7) / 8, 0);
    for (int x = 0; x < width; ++x)
        if (cli_tiff_pixel(s->tiff, x / s->scale, y / s->scale)) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

static int cli_png_append(void* ctx, const uint8_t* data, size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(ctx);
    out->insert(out->end(), data, data + n);
    return 0;
}

int cli_png_from_tiff(const uint8_t* tiff, int scale, std::vector<uint8_t>* out) {
    out->clear();
    CliPngSource source{tiff, scale};
    PngImage image{PRINT_IMAGE_COLS * scale, PRINT_IMAGE_ROWS * scale, PNG_GRAY_1, nullptr, 0, 0, cli_png_row, &source};
    return png_writer_write(image, PngSink{cli_png_append, out});
}
