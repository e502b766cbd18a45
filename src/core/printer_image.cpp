// printer_image.cpp: framing the calculator screen and printing it.
//
// Image bytes are sent without the patience of the text lines: the first
// byte that comes back with a time-out, an I/O error or no paper ends the
// image at once, leaving the printer in graphics mode or at 8/72-inch line
// spacing (the next job initialises it again). One pass (Epson) or one row
// (LaserJet) at a time is built in a fixed line buffer.
#include "core/printer_image.h"

#include <cstring>

#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "core/printer.h"
#include "core/printer_sink.h"

static constexpr uint8_t ESC = 0x1B;
static constexpr uint8_t FAIL_BITS = PRN_TIMEOUT | PRN_IO_ERROR | PRN_OUT_OF_PAPER;

// The bytes of one pass or row, held by the call that prints it; the
// largest (an Epson large pass) needs 864.
static constexpr size_t PASS_BYTES = 962;

// Writes one image row: its first byte, sixteen middle bytes and its last byte.
static void image_row(uint8_t* row, uint8_t first, const uint8_t* middle, uint8_t fill, uint8_t last) {
    row[0] = first;
    for (int i = 0; i < PRINT_SOURCE_ROW_BYTES; ++i) row[1 + i] = middle ? static_cast<uint8_t>(~middle[i]) : fill;
    row[PRINT_IMAGE_ROW_BYTES - 1] = last;
}

void printer_image_build(const uint8_t* source, int rows64, PrintImage* out) {
    uint8_t* image = out->bytes;
    int source_rows = rows64 ? 64 : 63;
    std::memset(image, 0xFF, 2 * PRINT_IMAGE_ROW_BYTES);
    uint8_t* row = image + 2 * PRINT_IMAGE_ROW_BYTES;
    image_row(row, 0xFC, nullptr, 0x00, 0x7F);   // top edge, columns 6 to 136
    row += PRINT_IMAGE_ROW_BYTES;
    image_row(row, 0xFD, nullptr, 0xFF, 0x7F);   // the frame's sides only
    row += PRINT_IMAGE_ROW_BYTES;
    for (int y = 0; y < source_rows; ++y, row += PRINT_IMAGE_ROW_BYTES) {
        image_row(row, 0xFD, source + y * PRINT_SOURCE_ROW_BYTES, 0, 0x7F);
    }
    if (!rows64) {
        image_row(row, 0xFD, nullptr, 0xFF, 0x7F);
        row += PRINT_IMAGE_ROW_BYTES;
    }
    image_row(row, 0xFC, nullptr, 0x00, 0x7F);   // bottom edge
    row += PRINT_IMAGE_ROW_BYTES;
    std::memset(row, 0xFF, 3 * PRINT_IMAGE_ROW_BYTES);
}

// True when pixel (x, y) of the PrintImage is a dot; outside it nothing is.
static bool image_dot(const uint8_t* image, int x, int y) {
    if (x < 0 || x >= PRINT_IMAGE_COLS || y < 0 || y >= PRINT_IMAGE_ROWS) return false;
    return (image[y * PRINT_IMAGE_ROW_BYTES + x / 8] & (0x80 >> (x % 8))) == 0;
}

// Sends bytes in the image flavour; 0, the failing status bits, or
// PRINT_IMAGE_ABORTED when the user gave up while the printer waited.
static int image_send(const uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        uint8_t status = printer_port_write(bytes[i]);
        if (status & FAIL_BITS) return g_user_abort ? PRINT_IMAGE_ABORTED : status & FAIL_BITS;
    }
    return 0;
}

// The closing counted line feed; 0 or the failure as print_image gives it.
static int image_line_feed(Printer& printer) {
    if (printer_line_feed(printer) == 0) return 0;
    if (g_user_abort) return PRINT_IMAGE_ABORTED;
    uint8_t bits = printer_port_status() & FAIL_BITS;
    return bits ? bits : static_cast<int>(PRN_IO_ERROR);
}

// The byte of one Epson column: pixels (x, y) downwards, each filling
// 8 / pixels bits, the top pixel in the high bits.
static uint8_t epson_column(const uint8_t* image, int x, int y, int pixels) {
    int bits = 8 / pixels;
    uint8_t all = static_cast<uint8_t>((1 << bits) - 1);
    uint8_t b = 0;
    for (int k = 0; k < pixels; ++k) {
        if (image_dot(image, x, y + k)) b |= static_cast<uint8_t>(all << (8 - bits * (k + 1)));
    }
    return b;
}

static int image_epson(Printer& printer, const uint8_t* image, bool large) {
    static const uint8_t spacing8[] = {ESC, 'A', 8};
    static const uint8_t spaces[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    static const uint8_t crlf[] = {0x0D, 0x0A};
    static const uint8_t spacing6[] = {ESC, '2'};
    int pixels = large ? 2 : 4;    // pixels of a column in one pass
    int repeat = large ? 6 : 3;    // printer columns per pixel
    int r = image_send(spacing8, sizeof spacing8);
    if (r) return r;
    uint8_t pass[PASS_BYTES];
    for (int y = 0; y < PRINT_IMAGE_ROWS; y += pixels) {
        int n = 0;
        for (int x = 0; x < PRINT_IMAGE_COLS; ++x) {
            uint8_t b = epson_column(image, x, y, pixels);
            std::memset(pass + x * repeat, b, static_cast<size_t>(repeat));
            if (b) n = (x + 1) * repeat;
        }
        if (n) {
            const uint8_t head[] = {ESC, 'L', static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)};
            if ((r = image_send(spaces, large ? 7 : 8)) || (r = image_send(head, sizeof head)) ||
                (r = image_send(pass, n)))
                return r;
        }
        if (g_user_abort) return PRINT_IMAGE_ABORTED;
        if ((r = image_send(crlf, sizeof crlf))) return r;
    }
    if ((r = image_send(spacing6, sizeof spacing6))) return r;
    return image_line_feed(printer);
}

static int image_laserjet(Printer& printer, const uint8_t* image, bool large) {
    static const uint8_t start[] = {ESC, '*', 't', '7', '5', 'R', ESC, '*', 'r', '0', 'A'};
    static const uint8_t small_head[] = {ESC, '*', 'b', '3', '9', 'W'};
    static const uint8_t large_head[] = {ESC, '*', 'b', '7', '5', 'W'};
    static const uint8_t end[] = {ESC, '*', 'r', 'B'};
    int per_byte = large ? 2 : 4;   // pixels packed into one byte
    int bits = 8 / per_byte;
    int length = 3 + PRINT_IMAGE_COLS / per_byte;   // 39 or 75
    int copies = large ? 4 : 2;
    int r = image_send(start, sizeof start);
    if (r) return r;
    uint8_t row[PASS_BYTES];
    for (int y = 0; y < PRINT_IMAGE_ROWS; ++y) {
        std::memset(row, 0, static_cast<size_t>(length));
        for (int x = 0; x < PRINT_IMAGE_COLS; ++x) {
            if (!image_dot(image, x, y)) continue;
            int slot = x % per_byte;
            row[3 + x / per_byte] |= static_cast<uint8_t>(((1 << bits) - 1) << (8 - bits * (slot + 1)));
        }
        for (int copy = 0; copy < copies; ++copy) {
            if ((r = image_send(large ? large_head : small_head, 6)) || (r = image_send(row, length))) return r;
        }
        if (g_user_abort) return PRINT_IMAGE_ABORTED;
    }
    if ((r = image_send(end, sizeof end))) return r;
    return image_line_feed(printer);
}

int printer_image_print(Printer& printer, const PrintImage& print_image, int large) {
    const uint8_t* image = print_image.bytes;
    if (const PrinterSink* sink = printer.sink) {
        sink->image(sink->ctx, image, large);
        sink->feed(sink->ctx);   // a printed image ends with a counted line feed
        return 0;
    }
    return printer_is_laserjet(printer) ? image_laserjet(printer, image, large != 0)
                                        : image_epson(printer, image, large != 0);
}
