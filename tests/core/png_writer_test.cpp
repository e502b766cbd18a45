// png_writer_test.cpp: the one PNG writer: each format read back with libpng
// pixel for pixel (with its palette and resolution), and a sink that fails
// gives the writer's failure with the sink's reason and no word from libpng.
#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/png_writer.h"

namespace {

// A picture whose pixel (x, y) is (x * 7 + y * 3) % levels.
struct Pattern {
    // A levels value of 2 also makes pattern_row pack its pixels as bits; other values give one
    // byte a pixel and must not exceed 256 to fit.
    int width, levels;
};

// Both the rows handed to the writer and the expected pixels come from this formula. In the 13 by
// 5 picture the largest sum is 12 * 7 + 4 * 3 = 96, so 251 levels never wrap there, while 3 levels
// give 96 % 3 = 0.
uint8_t pattern_at(int x, int y, int levels) { return static_cast<uint8_t>((x * 7 + y * 3) % levels); }

void pattern_row(const void* ctx, int y, uint8_t* out) {
    auto* p = static_cast<const Pattern*>(ctx);
    if (p->levels == 2) {
        // The loop only sets bits, so the row is cleared first; 13 pixels take (13 + 7) / 8 = 2
        // bytes, with the last three bits left zero.
        std::memset(out, 0, static_cast<size_t>((p->width + 7) / 8));
        // The leftmost pixel is the highest bit: x = 9 lands in byte 1 as 0x80 >> 1 = 0x40.
        for (int x = 0; x < p->width; ++x)
            if (pattern_at(x, y, 2)) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        return;
    }
    for (int x = 0; x < p->width; ++x) out[x] = pattern_at(x, y, p->levels);
}

// Appends each piece in the order it arrives; 0 tells the writer that the piece was taken.
int to_memory(void* ctx, const uint8_t* data, size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(ctx);
    out->insert(out->end(), data, data + n);
    return 0;
}

// What libpng reads back: one value per pixel (palette index or grey level), and more.
struct ReadBack {
    int width = 0, height = 0, depth = 0, type = 0, colours = 0;
    png_uint_32 x_per_metre = 0;
    std::vector<std::vector<uint8_t>> rows;
    // Holds palette entry 1, not entry 0, and stays zero when the picture has no palette.
    uint8_t first_colour[3] = {};
};

struct MemoryIn {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

ReadBack read_back(const std::vector<uint8_t>& bytes) {
    ReadBack r;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryIn in{&bytes, 0};
    png_set_read_fn(png, &in, [](png_structp p, png_bytep data, png_size_t n) {
        auto* m = static_cast<MemoryIn*>(png_get_io_ptr(p));
        // png_error does not return, so a stream that ends early never reaches the copy below.
        if (m->at + n > m->bytes->size()) png_error(p, "short");
        std::memcpy(data, m->bytes->data() + m->at, n);
        m->at += n;
    });
    png_read_info(png, info);
    r.width = static_cast<int>(png_get_image_width(png, info));
    r.height = static_cast<int>(png_get_image_height(png, info));
    r.depth = png_get_bit_depth(png, info);
    r.type = png_get_color_type(png, info);
    r.x_per_metre = png_get_x_pixels_per_meter(png, info);
    png_colorp palette = nullptr;
    // The palette belongs to info, so its colours are copied out before the structures are
    // destroyed.
    if (png_get_PLTE(png, info, &palette, &r.colours) && r.colours > 0) {
        r.first_colour[0] = palette[1].red;
        r.first_colour[1] = palette[1].green;
        r.first_colour[2] = palette[1].blue;
    }
    if (r.depth < 8) png_set_packing(png);   // one byte a pixel
    // Has to follow png_set_packing: only then does the row size count unpacked pixels, 13 bytes
    // instead of 2 for a 1-bit row.
    png_read_update_info(png, info);
    r.rows.assign(static_cast<size_t>(r.height), std::vector<uint8_t>(png_get_rowbytes(png, info)));
    for (auto& row : r.rows) png_read_row(png, row.data(), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return r;
}

TEST(PngWriter, EachFormatReadsBackPixelForPixel) {
    static const uint8_t palette[3][3] = {{0, 0, 0}, {0x55, 0xAA, 0xFF}, {9, 8, 7}};
    struct Case {
        PngFormat format;
        int levels, depth, type, dpi;
    } cases[] = {
        {PNG_GRAY_1, 2, 1, PNG_COLOR_TYPE_GRAY, 0},
        {PNG_GRAY_8, 251, 8, PNG_COLOR_TYPE_GRAY, 300},
        {PNG_PALETTE_8, 3, 8, PNG_COLOR_TYPE_PALETTE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Pattern p{13, c.levels};
        // A width of 13 is no multiple of 8, so the 1-bit case also covers a partly filled last
        // byte.
        PngImage image{13, 5, c.format, palette, 3, c.dpi, pattern_row, &p};
        std::vector<uint8_t> bytes;
        ASSERT_EQ(png_writer_write(image, PngSink{to_memory, &bytes}), 0);
        ReadBack r = read_back(bytes);
        EXPECT_EQ(r.width, 13);
        EXPECT_EQ(r.height, 5);
        EXPECT_EQ(r.depth, c.depth);
        EXPECT_EQ(r.type, c.type);
        // An inch is 254 / 10000 of a metre: 300 dpi gives 3000000 / 254 = 11811, rounded down.
        // Without a dpi, libpng reports 0.
        EXPECT_EQ(r.x_per_metre, c.dpi ? static_cast<png_uint_32>(c.dpi * 10000 / 254) : 0u);
        if (c.format == PNG_PALETTE_8) {
            EXPECT_EQ(r.colours, 3);
            EXPECT_EQ(r.first_colour[0], 0x55);
            EXPECT_EQ(r.first_colour[2], 0xFF);
        }
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x)
                EXPECT_EQ(r.rows[static_cast<size_t>(y)][static_cast<size_t>(x)], pattern_at(x, y, c.levels)) << x << "," << y;
    }
}

TEST(PngWriter, AFailingSinkGivesItsReasonAndLibpngSaysNothing) {
    Pattern p{40, 251};
    PngImage image{40, 40, PNG_GRAY_8, nullptr, 0, 0, pattern_row, &p};
    int calls = 0;
    PngSink full{[](void* ctx, const uint8_t*, size_t) {
                     // The first two calls succeed and the third fails with a full disk.
                     if (++*static_cast<int*>(ctx) < 3) return 0;
                     errno = ENOSPC;
                     return -1;
                 },
                 &calls};
    // Capturing starts before the write because libpng's default handlers print to stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ(png_writer_write(image, full), -1);
    // The sink's errno has to survive whatever the writer cleans up after the failure.
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(calls, 3);   // nothing written after the failure
}

}  // namespace
