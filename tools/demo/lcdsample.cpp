// lcdsample.cpp: sample calculator images and their PBM form.
//
// The binary PBM format stores exactly the calculator's bit order (rows from
// the top, leftmost pixel in the high bit, 1 = black), so a screen image is
// its 1024 bytes behind a short text header.
#include "lcdsample.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "varimage.h"

// Darkens by OR, so overlapping shapes never erase each other. The rows argument is the only lower
// bound, so it must not exceed the rows the buffer really holds.
void lcdsample_set(uint8_t* image, int rows, int x, int y)
{
    if (x < 0 || x >= LCDSAMPLE_WIDTH || y < 0 || y >= rows)
        return;
    // Pixel x = 10, y = 2 lands in byte 2 * 16 + 1 = 33 with mask 0x80 >> 2 = 0x20.
    image[y * 16 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

// Integer Bresenham line for every direction, both end points included. Clipping happens pixel by
// pixel in lcdsample_set, so end points may lie outside the image.
void lcdsample_line(uint8_t* image, int rows, int x0, int y0, int x1, int y1)
{
    int dx = std::abs(x1 - x0);
    // Kept negative, so that err can weigh both axes in one sum.
    int dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1;
    int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        lcdsample_set(image, rows, x0, y0);
        if (x0 == x1 && y0 == y1)
            return;
        // Taken once before both tests: the x step changes err, yet the y decision must use the
        // same error. When both tests pass, the step is diagonal.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Plots y = f(x) over the screen's 128 columns with joined segments.
static void lcdsample_plot(uint8_t* image, double (*f)(double), double x_scale, double y_scale)
{
    int prev_y = 0;
    for (int x = 0; x < LCDSAMPLE_WIDTH; x++) {
        double value = f((x - 64) * x_scale);
        // Row 32 is y = 0 and rows grow downward. The parabola's lowest value, -2 at scale 8,
        // gives row 48; at column 0 it gives row -34, which is clipped.
        int y = 32 - static_cast<int>(std::lround(value * y_scale));
        if (x > 0)
            lcdsample_line(image, LCDSAMPLE_HEIGHT, x - 1, prev_y, x, y);
        prev_y = y;
    }
}

static double lcdsample_sine(double x) { return std::sin(x); }
static double lcdsample_parabola(double x) { return x * x / 4.0 - 2.0; }

void lcdsample_screen(uint8_t out[LCDSAMPLE_BYTES])
{
    memset(out, 0, LCDSAMPLE_BYTES);
    lcdsample_line(out, LCDSAMPLE_HEIGHT, 0, 32, 127, 32);     // x axis
    lcdsample_line(out, LCDSAMPLE_HEIGHT, 64, 0, 64, 63);      // y axis
    // Ticks fall at 4, 16, ... 124, passing through 64, so they are spaced evenly from the y axis.
    for (int t = 4; t < 128; t += 12) {
        lcdsample_set(out, LCDSAMPLE_HEIGHT, t, 31);
        lcdsample_set(out, LCDSAMPLE_HEIGHT, t, 33);
    }
    lcdsample_plot(out, lcdsample_sine, 0.1, 24.0);
    lcdsample_plot(out, lcdsample_parabola, 0.1, 8.0);
    lcdsample_line(out, LCDSAMPLE_HEIGHT, 0, 0, 127, 0);       // frame
    lcdsample_line(out, LCDSAMPLE_HEIGHT, 0, 63, 127, 63);
    lcdsample_line(out, LCDSAMPLE_HEIGHT, 0, 0, 0, 63);
    lcdsample_line(out, LCDSAMPLE_HEIGHT, 127, 0, 127, 63);
}

void lcdsample_picture(uint8_t out[LCDSAMPLE_PICTURE_BYTES])
{
    memset(out, 0, LCDSAMPLE_PICTURE_BYTES);
    const int rows = LCDSAMPLE_PICTURE_ROWS;
    // One degree at radius 24 moves about 0.42 pixel, so the separate dots leave no gaps.
    for (int a = 0; a < 360; a++) {
        double r = a * 3.14159265358979 / 180.0;
        lcdsample_set(out, rows, 40 + static_cast<int>(std::lround(24 * std::cos(r))),
                31 + static_cast<int>(std::lround(24 * std::sin(r))));
    }
    lcdsample_line(out, rows, 80, 12, 120, 12);
    lcdsample_line(out, rows, 120, 12, 120, 50);
    lcdsample_line(out, rows, 120, 50, 80, 50);
    lcdsample_line(out, rows, 80, 50, 80, 12);
    lcdsample_line(out, rows, 0, 62, 127, 0);
}

int lcdsample_write_pbm(const char* path, const uint8_t* image, int rows)
{
    uint8_t bytes[32 + LCDSAMPLE_BYTES];
    int head = snprintf(reinterpret_cast<char*>(bytes), 32, "P4\n%d %d\n", LCDSAMPLE_WIDTH, rows);
    size_t size = static_cast<size_t>(rows) * 16;
    // Must precede the copy: a negative rows has already wrapped size to a huge value, and more
    // than 64 rows would overrun bytes.
    if (head < 0 || rows < 0 || rows > LCDSAMPLE_HEIGHT)
        return -1;
    memcpy(bytes + head, image, size);
    return varimage_write_file(path, bytes, static_cast<size_t>(head) + size);
}

// Skips blanks and '#' comments of a PBM header; gives the position after.
static size_t lcdsample_pbm_space(const uint8_t* p, size_t len, size_t pos)
{
    while (pos < len) {
        if (p[pos] == '#') {
            // Stops on the newline, which the next pass skips as a blank, so several comment lines
            // in a row work.
            while (pos < len && p[pos] != '\n')
                pos++;
        } else if (p[pos] == ' ' || p[pos] == '\t' || p[pos] == '\r' || p[pos] == '\n') {
            pos++;
        } else {
            break;
        }
    }
    return pos;
}

// Reads a decimal number of a PBM header at pos; -1 when there is none.
static long lcdsample_pbm_number(const uint8_t* p, size_t len, size_t* pos)
{
    *pos = lcdsample_pbm_space(p, len, *pos);
    // Stays -1 if no digit follows. The limit in the loop caps the value at 999999, so a long
    // digit run cannot overflow.
    long value = -1;
    while (*pos < len && p[*pos] >= '0' && p[*pos] <= '9' && value < 100000) {
        value = (value < 0 ? 0 : value * 10) + (p[*pos] - '0');
        (*pos)++;
    }
    return value;
}

int lcdsample_read_screen(const char* path, uint8_t out[LCDSAMPLE_BYTES])
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return -1;
    uint8_t bytes[LCDSAMPLE_BYTES + 256];
    size_t len = fread(bytes, 1, sizeof bytes, f);
    // A full buffer alone does not show whether the file goes on; one more read does.
    bool too_long = fgetc(f) != EOF;
    fclose(f);
    if (too_long)
        return -1;
    // Length alone marks a raw image. No valid PBM is caught here, since its pixels alone take
    // 1024 bytes.
    if (len == LCDSAMPLE_BYTES) {
        memcpy(out, bytes, LCDSAMPLE_BYTES);
        return 0;
    }
    if (len < 3 || bytes[0] != 'P' || bytes[1] != '4')
        return -1;
    size_t pos = 2;
    long width = lcdsample_pbm_number(bytes, len, &pos);
    long height = lcdsample_pbm_number(bytes, len, &pos);
    if (width != LCDSAMPLE_WIDTH || height != LCDSAMPLE_HEIGHT || pos >= len)
        return -1;
    pos++;   // the single blank after the height
    // The earlier pos check keeps this subtraction from wrapping. Trailing bytes are refused too,
    // and out is untouched on every failure.
    if (len - pos != LCDSAMPLE_BYTES)
        return -1;
    memcpy(out, bytes + pos, LCDSAMPLE_BYTES);
    return 0;
}
