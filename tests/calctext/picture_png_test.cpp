// A PNG drawing read as a picture: every colour type libpng writes, the
// multiples of the size with their blocks, mid-grey and alpha, and the
// refusals with their reasons. The PNGs are made with libpng's own
// simplified writer.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "core/export.h"
#include "core/lcd_image.h"
#include "core/picture_png.h"
#include "core/tiff_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A PNG of width x height pixels of format (PNG_FORMAT_*), the pixel bytes given.
Bytes png_of(int width, int height, png_uint_32 format, const Bytes& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

// The test's picture: dark where (x * 7 + y * 3) % 5 == 0.
bool dark_at(int x, int y) { return (x * 7 + y * 3) % 5 == 0; }

Bytes expected_picture() {
    Bytes p(PICTURE_BYTES, 0);
    for (int y = 0; y < PICTURE_ROWS; ++y)
        for (int x = 0; x < PICTURE_COLS; ++x)
            if (dark_at(x, y)) p[y * 16 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return p;
}

// The picture drawn k times larger, channels bytes a pixel: dark as dark, light as light.
Bytes drawn(int k, int channels, const Bytes& dark, const Bytes& light) {
    Bytes px;
    for (int y = 0; y < PICTURE_ROWS * k; ++y)
        for (int x = 0; x < PICTURE_COLS * k; ++x) {
            const Bytes& c = dark_at(x / k, y / k) ? dark : light;
            px.insert(px.end(), c.begin(), c.begin() + channels);
        }
    return px;
}

std::string read_fails(const Bytes& png) {
    Bytes picture(PICTURE_BYTES);
    std::string why;
    EXPECT_FALSE(picture_png_read(png.data(), png.size(), picture.data(), &why));
    return why;
}

TEST(PicturePng, ReadsEveryColourTypeAndMultiple) {
    struct {
        int k;
        png_uint_32 format;
        int channels;
        Bytes dark, light;
    } cases[] = {
        {1, PNG_FORMAT_GRAY, 1, {0}, {255}},
        {1, PNG_FORMAT_GRAY, 1, {127}, {128}},             // mid-grey is light, just below it dark
        {2, PNG_FORMAT_RGB, 3, {200, 0, 0}, {0, 255, 0}},  // red is dark grey, green light
        {3, PNG_FORMAT_RGBA, 4, {0, 0, 0, 255}, {0, 0, 0, 0}},   // transparent over white
        {1, PNG_FORMAT_GA, 2, {0, 200}, {0, 100}},         // black at 200 of alpha is dark
        {5, PNG_FORMAT_GRAY, 1, {10}, {250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.k) + " format " + std::to_string(c.format));
        Bytes png = png_of(PICTURE_COLS * c.k, PICTURE_ROWS * c.k, c.format, drawn(c.k, c.channels, c.dark, c.light));
        Bytes picture(PICTURE_BYTES, 0xAA);
        std::string why;
        ASSERT_TRUE(picture_png_read(png.data(), png.size(), picture.data(), &why)) << why;
        EXPECT_EQ(picture, expected_picture());
    }
}

TEST(PicturePng, RefusesWhatIsNoPicture) {
    Bytes good = png_of(128, 63, PNG_FORMAT_GRAY, drawn(1, 1, {0}, {255}));
    Bytes cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    EXPECT_EQ(read_fails({'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}), "not a PNG file");
    EXPECT_NE(read_fails(cut).find("not a PNG that can be read"), std::string::npos);
    EXPECT_NE(read_fails(png_of(128, 64, PNG_FORMAT_GRAY, Bytes(128 * 64, 0))).find("not 128 x 64"), std::string::npos);
    EXPECT_NE(read_fails(png_of(256, 63, PNG_FORMAT_GRAY, Bytes(256 * 63, 0))).find("a picture is 128 x 63 pixels"),
              std::string::npos);
    // A block of two colours at twice the size.
    Bytes px = drawn(2, 1, {0}, {255});
    px[3 * 256 + 5] = px[3 * 256 + 5] ? 0 : 255;   // the pixel (5, 3)
    EXPECT_EQ(read_fails(png_of(256, 126, PNG_FORMAT_GRAY, px)), "the block of 2 x 2 pixels at (4, 2) is not of one colour");
}

// A screen image's TIFF file as this program writes it exports as the PNG
// of its 128 x 64 pixels; a TIFF file that is not one of them is refused.
TEST(PicturePng, AScreenImageTiffExportsAsPng) {
    Bytes lcd(LCD_BYTES);
    for (int i = 0; i < LCD_BYTES; ++i) lcd[i] = static_cast<uint8_t>(i * 37 + (i >> 4));
    Bytes tiff(TIFF_FILE_BYTES);
    tiff_build(lcd.data(), tiff.data());
    ExportOptions options;
    options.scale = 2;
    std::vector<std::string> chunks;
    ExportReport report;
    ASSERT_EQ(export_convert(tiff.data(), tiff.size(), -1, options, &chunks, &report), 0) << report.reason;
    EXPECT_EQ(report.kind, KIND_LCD);
    EXPECT_EQ(report.format, EXPORT_FORMAT_PNG);
    ASSERT_EQ(chunks.size(), 1u);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, chunks[0].data(), chunks[0].size()));
    image.format = PNG_FORMAT_GRAY;
    Bytes px(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr));
    ASSERT_EQ(image.width, 256u);
    ASSERT_EQ(image.height, 128u);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(px[y * 256 + x], lcd_image_pixel(lcd.data(), x / 2, y / 2) ? 0 : 255) << x << "," << y;
    Bytes touched = tiff;
    touched[TIFF_HEADER_BYTES] ^= 0x01;   // a pixel of the frame: no file this program writes
    EXPECT_NE(export_convert(touched.data(), touched.size(), -1, options, &chunks, &report), 0);
    EXPECT_TRUE(report.not_a_variable_file);
}

}  // namespace
