// tiff_writer.cpp: the TIFF header and the file of a calculator image.
//
// Every number of the header is written byte by byte, low byte first. Each
// directory entry is tag, type, count 1 and a value: a SHORT sits in the low
// half of the value field, a RATIONAL's field holds the offset of its two
// LONGs behind the directory.
#include "core/tiff_writer.h"

#include <cstring>

#include "core/lcd_image.h"
#include "core/lcd_image_file.h"
#include "platform/dosfile.h"
#include "core/printer_image.h"

enum : uint16_t { TIFF_SHORT = 3, TIFF_LONG = 4, TIFF_RATIONAL = 5 };

struct TiffEntry {
    uint16_t tag, type;
    uint32_t value;
};

static constexpr uint32_t TIFF_XRES_AT = 170;
static constexpr uint32_t TIFF_YRES_AT = 178;

static const TiffEntry g_tiff_entries[TIFF_TAG_COUNT] = {
    {255, TIFF_SHORT, 1},                  // SubfileType: full-resolution image
    {256, TIFF_SHORT, PRINT_IMAGE_COLS},         // ImageWidth
    {257, TIFF_SHORT, PRINT_IMAGE_ROWS},         // ImageLength
    {258, TIFF_SHORT, 1},                  // BitsPerSample
    {259, TIFF_SHORT, 1},                  // Compression: none
    {262, TIFF_SHORT, 1},                  // PhotometricInterpretation: 0 is black
    {263, TIFF_SHORT, 1},                  // Threshholding
    {273, TIFF_LONG, TIFF_HEADER_BYTES},   // StripOffsets
    {277, TIFF_SHORT, 1},                  // SamplesPerPixel
    {279, TIFF_SHORT, PRINT_IMAGE_BYTES},        // StripByteCounts
    {282, TIFF_RATIONAL, TIFF_XRES_AT},    // XResolution
    {283, TIFF_RATIONAL, TIFF_YRES_AT},    // YResolution
    {284, TIFF_SHORT, 1},                  // PlanarConfiguration
};

static void tiff_put16(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
}

static void tiff_put32(uint8_t* out, uint32_t v) {
    tiff_put16(out, v & 0xFFFF);
    tiff_put16(out + 2, v >> 16);
}

// Writes the 186-byte header to out.
static void tiff_header(uint8_t* out) {
    std::memset(out, 0, TIFF_HEADER_BYTES);
    out[0] = 'I';
    out[1] = 'I';
    tiff_put16(out + 2, 42);
    tiff_put32(out + 4, 8);
    tiff_put16(out + 8, TIFF_TAG_COUNT);
    uint8_t* e = out + 10;
    for (const TiffEntry& entry : g_tiff_entries) {
        tiff_put16(e, entry.tag);
        tiff_put16(e + 2, entry.type);
        tiff_put32(e + 4, 1);
        if (entry.type == TIFF_SHORT)
            tiff_put16(e + 8, entry.value);
        else
            tiff_put32(e + 8, entry.value);
        e += 12;
    }
    tiff_put32(e, 0);   // no further directory (offset 166)
    tiff_put32(out + TIFF_XRES_AT, 55);
    tiff_put32(out + TIFF_XRES_AT + 4, 1);
    tiff_put32(out + TIFF_YRES_AT, 46);
    tiff_put32(out + TIFF_YRES_AT + 4, 1);
}

void tiff_build(const uint8_t* lcd, uint8_t* out) {
    tiff_header(out);
    PrintImage image;
    printer_image_build(lcd, 1, &image);
    std::memcpy(out + TIFF_HEADER_BYTES, image.bytes, PRINT_IMAGE_BYTES);
}

int16_t tiff_write(const CoreContext& cx, char* name, const uint8_t* lcd, int status_row) {
    uint8_t file[TIFF_FILE_BYTES];
    tiff_build(lcd, file);
    return lcd_image_save(cx, name, ".tif", file, sizeof file, status_row, nullptr);
}

bool tiff_read_lcd(const uint8_t* file, size_t n, uint8_t* lcd) {
    if (n != TIFF_FILE_BYTES) return false;
    // The calculator pixels stand at columns 8 to 135, rows 4 to 67 of the
    // framed picture, where a 0 bit is black.
    const uint8_t* picture = file + TIFF_HEADER_BYTES;
    std::memset(lcd, 0, LCD_BYTES);
    for (int y = 0; y < LCD_ROWS; ++y)
        for (int x = 0; x < LCD_COLS; ++x) {
            int px = x + 8, py = y + 4;
            if (!(picture[py * PRINT_IMAGE_ROW_BYTES + px / 8] & (0x80 >> (px % 8))))
                lcd[y * LCD_ROW_BYTES + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    uint8_t again[TIFF_FILE_BYTES];
    tiff_build(lcd, again);
    return std::memcmp(again, file, TIFF_FILE_BYTES) == 0;
}
