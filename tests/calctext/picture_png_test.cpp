// A PNG drawing read as a picture: every colour type libpng writes, the
// multiples of the size with their blocks, mid-grey and alpha, and the
// refusals with their reasons (the PNGs made with libpng's own simplified
// writer); a picture's whole file, comment and all, through export and
// import; and the comment a PNG's text chunk carries.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/export.h"
#include "core/lcd_image.h"
#include "core/picture_png.h"
#include "core/png_writer.h"
#include "core/tiff_writer.h"
#include "core/varfile.h"
#include "demodata.h"
#include "support/text_round_trip.h"
#include "support/varfile_fixture.h"

namespace {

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

// The demo's pictures and generated ones (random pixels, random comment
// fields: NULs, blanks and every byte) come back as the same whole file
// through a PNG, at 1 and 3 PNG pixels a pixel.
TEST(PicturePng, WholePictureFilesComeBack) {
    FxDir dir;
    char err[256];
    ASSERT_EQ(demo_make(dir.path().c_str(), err, sizeof err), 0) << err;
    std::vector<Bytes> files;
    for (const char* pic : {"PIC1.47I", "CALC/PIC2.47I"}) {
        std::ifstream in(dir.path() + "/" + pic, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::mt19937 rng(63);
    for (int i = 0; i < 12; ++i) {
        Bytes data{0xF0, 0x03};   // the length word 1008
        for (int b = 0; b < PICTURE_BYTES; ++b) data.push_back(static_cast<uint8_t>(rng()));
        std::string comment(COMMENT_SIZE, '\0');
        size_t used = rng() % (COMMENT_SIZE + 1);
        for (size_t c = 0; c < used; ++c) comment[c] = static_cast<char>(i % 3 == 0 ? ' ' + rng() % 95 : rng());
        files.push_back(fx_single(VT_PICTURE, "P" + std::to_string(i), data, comment));
    }
    FxDir store;
    for (size_t i = 0; i < files.size(); ++i) {
        for (int scale : {1, 3}) {
            SCOPED_TRACE("picture " + std::to_string(i) + " at " + std::to_string(scale));
            ExportOptions options;
            options.format = EXPORT_FORMAT_PNG;
            options.scale = scale;
            std::vector<std::string> chunks;
            ExportReport report;
            ASSERT_EQ(export_convert(files[i].data(), files[i].size(), KIND_PICTURE, options, &chunks, &report), 0);
            ImportRequest request;
            request.format = IMPORT_FORMAT_PNG;
            request.name = report.name;
            TextRoundTrip back = text_round_trip_import(chunks[0], request);
            ASSERT_EQ(back.file, files[i]) << back.why;
        }
    }
}

// A PNG of a white picture whose tEXt chunk "Comment" says text (none for nullptr).
void white_row(const void*, int, uint8_t* out) { std::memset(out, 0xFF, 16); }
int append_to(void* ctx, const uint8_t* data, size_t n) {
    static_cast<Bytes*>(ctx)->insert(static_cast<Bytes*>(ctx)->end(), data, data + n);
    return 0;
}
Bytes png_commented(const char* text) {
    PngImage image{PICTURE_COLS, PICTURE_ROWS, PNG_GRAY_1, nullptr, 0, 0, white_row, nullptr};
    image.comment = text;
    Bytes out;
    EXPECT_EQ(png_writer_write(image, PngSink{append_to, &out}), 0);
    return out;
}

// The Comment of a drawing is the file's comment when the field holds it
// (Latin-1 read as such, spellings too); one it cannot hold refuses the
// PNG with the reason, unless the import is given a comment of its own;
// a PNG without one gets the default comment.
TEST(PicturePng, TheCommentOfADrawingIsTheFilesComment) {
    FxDir store;
    const std::string given = "Given" + std::string(37, ' ');
    struct {
        const char* text;     // nullptr: no Comment chunk
        bool comment_given;
        std::string field;    // "": none stored
        const char* why;      // the reason of a refusal, or the start of the default comment
    } cases[] = {
        {"Created with GIMP", false, "Created with GIMP" + std::string(25, '\0'), nullptr},
        {"Caf\xE9 \\theta", false, std::string("Caf\x97 \xC1") + std::string(36, '\0'), nullptr},
        {"", false, std::string(42, '\0'), nullptr},
        {nullptr, false, "", "Picture file dated "},
        {"0123456789012345678901234567890123456789012", false, "",
         "its Comment text, 43 characters: expected a comment of at most 42 characters (a file comment)"},
        {"Price \xA4", false, "", "its Comment text, \"\xC2\xA4\": expected a character of the calculator"},
        {"Price \xA4", true, given, nullptr},
        {"Created with GIMP", true, given, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        Bytes png = png_commented(c.text);
        ImportRequest request;
        request.format = IMPORT_FORMAT_PNG;
        request.name = "PIC";
        if (c.comment_given) {
            request.comment_given = true;
            std::memcpy(request.comment, given.data(), COMMENT_SIZE);
        }
        TextRoundTrip back = text_round_trip_import(std::string(png.begin(), png.end()), request);
        if (!c.field.empty()) {
            ASSERT_FALSE(back.file.empty()) << back.why;
            EXPECT_EQ(std::string(back.file.begin() + VF_COMMENT, back.file.begin() + VF_LENGTH), c.field);
        } else if (c.text) {
            EXPECT_TRUE(back.file.empty());
            EXPECT_NE(back.why.find(c.why), std::string::npos) << back.why;
        } else {
            ASSERT_FALSE(back.file.empty()) << back.why;
            EXPECT_EQ(std::string(back.file.begin() + VF_COMMENT, back.file.begin() + VF_COMMENT + 19), c.why);
        }
    }
}

// A text chunk put in before the PNG's last chunk (IEND): after the pixels.
Bytes with_chunk_at_end(Bytes png, const char* type, const std::string& data) {
    Bytes chunk{static_cast<uint8_t>(data.size() >> 24), static_cast<uint8_t>(data.size() >> 16),
                static_cast<uint8_t>(data.size() >> 8), static_cast<uint8_t>(data.size())};
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    for (int shift : {24, 16, 8, 0}) chunk.push_back(static_cast<uint8_t>(crc >> shift));
    png.insert(png.end() - 12, chunk.begin(), chunk.end());
    return png;
}

// The Comment is taken after the pixels too, and from an iTXt chunk as
// UTF-8; a text of another keyword is none.
TEST(PicturePng, ACommentAfterThePixelsOrInUtf8IsTaken) {
    FxDir store;
    struct {
        const char* type;
        std::string data;
        std::string field;   // "": the default comment
    } cases[] = {
        {"iTXt", std::string("Comment\0\0\0\0\0Lab \u03B8", 18), "Lab \xC1" + std::string(37, '\0')},
        {"tEXt", std::string("Comment\0Lab 4", 13), "Lab 4" + std::string(37, '\0')},
        {"tEXt", std::string("Title\0Lab 4", 11), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + (" " + c.data));
        Bytes png = with_chunk_at_end(png_commented(nullptr), c.type, c.data);
        ImportRequest request;
        request.format = IMPORT_FORMAT_PNG;
        request.name = "PIC";
        TextRoundTrip back = text_round_trip_import(std::string(png.begin(), png.end()), request);
        ASSERT_FALSE(back.file.empty()) << back.why;
        std::string field(back.file.begin() + VF_COMMENT, back.file.begin() + VF_LENGTH);
        if (c.field.empty()) EXPECT_EQ(field.rfind("Picture file dated ", 0), 0u) << field;
        else EXPECT_EQ(field, c.field);
    }
}

}  // namespace
