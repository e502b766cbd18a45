// png_writer.h: the one PNG writer of the program and its tools.
//
// Principles of operation: a picture is handed over as its size, its
// format and a function that fills one row at a time, and goes out through
// a sink that takes the encoded bytes (a file, memory), so the writer
// holds no image of its own and a caller chooses where the bytes go. The
// formats are the three the program draws: 1-bit greyscale (screen images:
// 0 black, 1 white; the first pixel of a row in the high bit of its first
// byte), 8-bit greyscale (printed pages) and 8-bit palette indices (the
// text screen's sixteen colours). A resolution, when given, is written as
// the pixels' size, a comment as a tEXt chunk "Comment" before the pixels.
// libpng says nothing on its own: a failure is the
// writer's result, with the sink's errno when the sink failed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

enum PngFormat : int { PNG_GRAY_1, PNG_GRAY_8, PNG_PALETTE_8 };

struct PngImage {
    int width, height;
    PngFormat format;
    const uint8_t (*palette)[3];   // PNG_PALETTE_8: palette_size RGB colours
    int palette_size;
    int dpi;                       // > 0: the pixels per inch written into the file
    // Fills row y: (width + 7) / 8 bytes for PNG_GRAY_1, width bytes else.
    void (*row)(const void* ctx, int y, uint8_t* out);
    const void* ctx;
    const char* comment = nullptr;   // the text of a tEXt chunk "Comment" (Latin-1, no NUL), or none
};

// Where the bytes go: write gives 0, or -1 with errno set.
struct PngSink {
    int (*write)(void* ctx, const uint8_t* data, size_t n);
    void* ctx;
};

// A sink that appends the bytes to *out (a PNG made in memory).
PngSink png_writer_sink_bytes(std::vector<uint8_t>* out);

// Encodes the image into the sink. Gives 0, or -1 when libpng gave up or
// the sink failed (errno then the sink's).
int png_writer_write(const PngImage& image, const PngSink& sink);
