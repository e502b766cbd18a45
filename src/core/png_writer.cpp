// png_writer.cpp: PNG encoding through libpng (see png_writer.h).
//
// libpng reports a failure by jumping back to the setjmp of the encoding
// frame, so that frame holds no C++ object: the row buffer is the caller's.
#include "core/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The sink and whether it failed, for libpng's write callback.
struct PngOut {
    const PngSink* sink;
    int sink_errno;
};

// Passes libpng's encoded bytes to the sink held in the PngOut registered with png_set_write_fn.
// png_error does not return: it ends in png_writer_error, which jumps back to the setjmp in
// png_writer_encode.
void png_writer_data(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<PngOut*>(png_get_io_ptr(png));
    if (out->sink->write(out->sink->ctx, data, n) != 0) {
        // Kept here because the cleanup after the jump may change errno. A sink that fails with
        // errno 0 counts as EIO, so that a sink_errno of 0 is left to mean a failure of libpng's
        // own.
        out->sink_errno = errno ? errno : EIO;
        png_error(png, "write failed");
    }
}

// Empty but needed: given a null flush function, libpng can fall back to its own, which takes the
// io pointer for a FILE*.
void png_writer_flush(png_structp) {}

// Gives up quietly: the caller says what failed.
[[noreturn]] void png_writer_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void png_writer_warning(png_structp, png_const_charp) {}

}  // namespace

// Encodes with libpng's structures made; row is the caller's buffer of one row.
static int png_writer_encode(png_structp png, png_infop info, const PngImage& image, PngOut* out, png_bytep row) {
    if (setjmp(png_jmpbuf(png))) return -1;
    png_set_write_fn(png, out, png_writer_data, png_writer_flush);
    int depth = image.format == PNG_GRAY_1 ? 1 : 8;
    int type = image.format == PNG_PALETTE_8 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), depth, type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (image.format == PNG_PALETTE_8) {
        png_color colours[256];
        // No more than colours holds, and all that an 8-bit index can reach.
        int n = image.palette_size < 256 ? image.palette_size : 256;
        for (int i = 0; i < n; ++i) colours[i] = {image.palette[i][0], image.palette[i][1], image.palette[i][2]};
        png_set_PLTE(png, info, colours, n);
    }
    if (image.comment) {
        png_text text{};
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<png_charp>("Comment");
        text.text = const_cast<png_charp>(image.comment);
        text.text_length = std::strlen(image.comment);
        // libpng copies the key and the text, so the local struct may go out of scope before
        // png_write_info writes the chunk.
        png_set_text(png, info, &text, 1);
    }
    if (image.dpi > 0) {
        // Pixels per inch to pixels per metre (an inch is 0.0254 m), cut to an integer: 300 gives
        // 3000000 / 254 = 11811.
        auto per_metre = static_cast<png_uint_32>(image.dpi * 10000 / 254);
        png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        image.row(image.ctx, y, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return 0;
}

static int png_writer_append(void* ctx, const uint8_t* data, size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(ctx);
    out->insert(out->end(), data, data + n);
    return 0;
}

PngSink png_writer_sink_bytes(std::vector<uint8_t>* out) { return PngSink{png_writer_append, out}; }

int png_writer_write(const PngImage& image, const PngSink& sink) {
    if (image.width <= 0 || image.height <= 0 || !image.row) {
        errno = EINVAL;
        return -1;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_writer_error, png_writer_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        errno = ENOMEM;
        return -1;
    }
    // One-bit rows are rounded up to whole bytes: a width of 290 needs 297 / 8 = 37.
    size_t row_bytes = image.format == PNG_GRAY_1 ? (static_cast<size_t>(image.width) + 7) / 8
                                                   : static_cast<size_t>(image.width);
    std::vector<png_byte> row(row_bytes);
    PngOut out{&sink, 0};
    errno = 0;
    int result = png_writer_encode(png, info, image, &out, row.data());
    png_destroy_write_struct(&png, &info);
    // Set after the structures are destroyed, so that their cleanup cannot overwrite it; 0 means
    // libpng gave up, not the sink.
    if (result != 0) errno = out.sink_errno;
    return result;
}
