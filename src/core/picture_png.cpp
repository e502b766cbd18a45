// picture_png.cpp: pictures and screens as PNG, and PNG drawings read as
// pictures (see picture_png.h).
//
// libpng reads from the bytes in memory and reports its errors by longjmp:
// no C++ object with a destructor lives in the frame that calls setjmp, and
// the rows are read into a buffer the caller owns.
#include "core/picture_png.h"

#include <png.h>

#include "core/comment.h"
#include "core/png_writer.h"

#include <cstring>
#include <vector>

namespace {

struct PngSource {
    const uint8_t* bytes;
    size_t n, pos;
};

void picture_png_source(png_structp png, png_bytep out, png_size_t count) {
    auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > s->n - s->pos) png_error(png, "the file ends inside the image");
    std::memcpy(out, s->bytes + s->pos, count);
    s->pos += count;
}

void picture_png_error(png_structp png, png_const_charp message) {
    auto* why = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(why, 200, "not a PNG that can be read (%s)", message);
    png_longjmp(png, 1);
}

void picture_png_warning(png_structp, png_const_charp) {}

// The stages of one read, for the reason of a refusal.
enum PngStage { PNG_READ_OK, PNG_READ_FAILED, PNG_READ_SIZE };

struct PngPixels {
    png_uint_32 width = 0, height = 0;
    std::vector<uint8_t> rgba;   // 4 bytes a pixel, rows from the top
    std::vector<png_bytep> rows;
};

// Reads the header, checks the size and then the pixels as 8-bit RGBA.
int picture_png_pixels(png_structp png, png_infop info, PngPixels* image) {
    if (setjmp(png_jmpbuf(png))) return PNG_READ_FAILED;
    png_read_info(png, info);
    image->width = png_get_image_width(png, info);
    image->height = png_get_image_height(png, info);
    png_uint_32 k = image->width / PICTURE_COLS;
    if (k < 1 || k > PICTURE_SCALE_MAX || image->width != k * PICTURE_COLS || image->height != k * PICTURE_ROWS)
        return PNG_READ_SIZE;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != image->width * 4) png_error(png, "an unexpected row layout");
    image->rgba.resize(static_cast<size_t>(image->width) * image->height * 4);
    image->rows.resize(image->height);
    for (png_uint_32 y = 0; y < image->height; ++y) image->rows[y] = image->rgba.data() + static_cast<size_t>(y) * image->width * 4;
    png_read_image(png, image->rows.data());
    png_read_end(png, info);   // text chunks after the pixels too
    return PNG_READ_OK;
}

// The text of the first "Comment" chunk as UTF-8 (tEXt and zTXt are Latin-1).
void picture_png_comment(png_structp png, png_infop info, std::optional<std::string>* comment) {
    png_textp texts = nullptr;
    int count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(texts[i].key, "Comment") != 0) continue;
        const char* s = texts[i].text ? texts[i].text : "";
        std::string utf8;
        if (texts[i].compression >= PNG_ITXT_COMPRESSION_NONE) {
            utf8 = s;
        } else {
            for (; *s; ++s) {
                unsigned char c = static_cast<unsigned char>(*s);
                if (c < 0x80) {
                    utf8 += static_cast<char>(c);
                } else {
                    utf8 += static_cast<char>(0xC0 | c >> 6);
                    utf8 += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
        }
        *comment = utf8;
        return;
    }
}

bool picture_png_dark(const uint8_t* p) {
    unsigned a = p[3];
    // Composed over white by the alpha, then the grey of it.
    unsigned r = (p[0] * a + 255 * (255 - a)) / 255, g = (p[1] * a + 255 * (255 - a)) / 255,
             b = (p[2] * a + 255 * (255 - a)) / 255;
    return (299 * r + 587 * g + 114 * b) / 1000 < 128;
}

}  // namespace

bool picture_png_read(const uint8_t* bytes, size_t n, uint8_t* picture, std::string* why,
                      std::optional<std::string>* comment) {
    if (comment) comment->reset();
    if (n < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        *why = "not a PNG file";
        return false;
    }
    char message[200] = "";
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, message, picture_png_error, picture_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *why = "out of memory for the PNG";
        return false;
    }
    PngSource source{bytes, n, 0};
    png_set_read_fn(png, &source, picture_png_source);
    PngPixels image;
    int stage = picture_png_pixels(png, info, &image);
    if (stage == PNG_READ_OK && comment) picture_png_comment(png, info, comment);
    png_destroy_read_struct(&png, &info, nullptr);
    if (stage == PNG_READ_FAILED) {
        *why = message;
        return false;
    }
    if (stage == PNG_READ_SIZE) {
        *why = "a picture is 128 x 63 pixels (or 256 x 126, 384 x 189, ... up to 4096 x 2016, "
               "every block one colour), not " + std::to_string(image.width) + " x " + std::to_string(image.height);
        return false;
    }
    const png_uint_32 k = image.width / PICTURE_COLS;
    std::memset(picture, 0, PICTURE_BYTES);
    for (int y = 0; y < PICTURE_ROWS; ++y) {
        for (int x = 0; x < PICTURE_COLS; ++x) {
            bool dark = picture_png_dark(image.rows[y * k] + x * k * 4);
            for (png_uint_32 dy = 0; dy < k; ++dy) {
                for (png_uint_32 dx = 0; dx < k; ++dx) {
                    if (picture_png_dark(image.rows[y * k + dy] + (x * k + dx) * 4) == dark) continue;
                    *why = "the block of " + std::to_string(k) + " x " + std::to_string(k) + " pixels at (" +
                           std::to_string(x * k) + ", " + std::to_string(y * k) + ") is not of one colour";
                    return false;
                }
            }
            if (dark) picture[y * 16 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return true;
}

namespace {

struct PictureRows {
    const uint8_t* bits;
    int scale;
};

// Row y of the PNG: the picture's row y / scale, each pixel scale times,
// 0 for a dark pixel (black), 1 for a light one.
void picture_png_row(const void* ctx, int y, uint8_t* out) {
    const auto* p = static_cast<const PictureRows*>(ctx);
    const uint8_t* row = p->bits + (y / p->scale) * 16;
    int width = PICTURE_COLS * p->scale;
    std::memset(out, 0, static_cast<size_t>((width + 7) / 8));
    for (int x = 0; x < width; ++x) {
        int px = x / p->scale;
        bool dark = row[px / 8] & (0x80 >> (px % 8));
        if (!dark) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
}

}  // namespace

int picture_png_write(const uint8_t* bits, int rows, int scale, std::vector<uint8_t>* out, const char* comment) {
    out->clear();
    PictureRows p{bits, scale};
    PngImage image{PICTURE_COLS * scale, rows * scale, PNG_GRAY_1, nullptr, 0, 0, picture_png_row, &p};
    std::string text;
    if (comment) {
        comment_text_write(comment, TEXTMAP_ASCII, &text);
        image.comment = text.c_str();
    }
    return png_writer_write(image, png_writer_sink_bytes(out));
}
