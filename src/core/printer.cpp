// printer.cpp: text lines, line feeds, page ends and initialisation.
//
// Every byte of these operations goes out through printer_send_text: a
// byte the printer does not take in time (off line, busy) is sent again
// until it is taken or the user abort is raised (outside an armed job the
// first time-out fails it), and the first byte that fails ends the
// operation with -1. A text line is one bit-image line of
// PrinterFont glyphs, 6 dot columns a character on an Epson (ESC K) and an
// 8-dot cell a character in eight PCL raster rows on a LaserJet, followed by
// five blank rows of line spacing.
#include "core/printer.h"

#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "core/printer_font.h"

static constexpr uint8_t ESC = 0x1B;
static const uint8_t LJ_RASTER_START[] = {ESC, '*', 't', '7', '5', 'R', ESC, '*', 'r', '0', 'A'};
static const uint8_t LJ_ROW_END[] = {ESC, '*', 'r', 'B'};
static const uint8_t LJ_BLANK_ROW[] = {ESC, '*', 'b', '1', 'W', 0x00, ESC, '*', 'r', 'B'};
static const uint8_t CR_LF[] = {0x0D, 0x0A};

bool printer_is_laserjet(const Printer& printer) { return printer.type == 1; }

// Sends one byte, waiting while the printer times out; 0, or -1 when the
// byte failed or the user gave up waiting. Only a job that has armed the
// user abort waits through time-outs: without it nobody could end the wait,
// so there the first time-out fails the byte.
static int printer_send_text(uint8_t byte) {
    for (;;) {
        uint8_t status = printer_port_write(byte);
        if (status & PRN_TIMEOUT) {
            if (g_user_abort || !g_abort_armed) return -1;
            continue;
        }
        return (status & (PRN_IO_ERROR | PRN_OUT_OF_PAPER)) ? -1 : 0;
    }
}

// Sends count bytes with printer_send_text; 0, or -1 at the first failure.
static int printer_send_all(const uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        if (printer_send_text(bytes[i]) != 0) return -1;
    }
    return 0;
}

// Counts one printed line and ends the page at the 57th.
static void printer_count_line(Printer& printer) {
    ++printer.lines_on_page;
    if (printer.lines_on_page >= PRINTER_PAGE_LINES) {
        printer_page_end(printer);   // its result does not change the line's
        printer.lines_on_page = 0;
    }
}

uint8_t printer_status() { return static_cast<uint8_t>(printer_port_status() & 0x39); }

int printer_init(Printer& printer) {
    if (printer.sink) return 0;
    if (printer_is_laserjet(printer)) {
        static const uint8_t reset[] = {ESC, 'E'};
        return printer_send_all(reset, sizeof reset);
    }
    static const uint8_t spacing[] = {ESC, '2', 0x0D, 0x0A};
    return printer_send_all(spacing, sizeof spacing);
}

int printer_init_if_needed(Printer& printer) {
    if (!printer.needs_init) return 0;
    if (printer_init(printer) != 0) return -1;
    printer.needs_init = false;
    return 0;
}

// Sends the Epson bit-image line of the characters.
static int printer_text_epson(const uint8_t* chars, int count) {
    int n = 6 * count;
    const uint8_t head[] = {ESC, 'K', static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)};
    if (printer_send_all(head, sizeof head) != 0) return -1;
    for (int i = 0; i < count; ++i) {
        const uint8_t* glyph = printer_glyph(chars[i]);
        if (printer_send_all(glyph, PRINTER_GLYPH_COLS) != 0) return -1;
        if (printer_send_text(0x00) != 0) return -1;
    }
    return printer_send_all(CR_LF, sizeof CR_LF);
}

// Sends the eight LaserJet raster rows of the characters and the spacing rows.
static int printer_text_laserjet(const uint8_t* chars, int count) {
    if (printer_send_all(LJ_RASTER_START, sizeof LJ_RASTER_START) != 0) return -1;
    uint8_t head[6] = {ESC, '*', 'b'};
    int head_len = 3;
    if (count >= 10) head[head_len++] = static_cast<uint8_t>('0' + count / 10);
    head[head_len++] = static_cast<uint8_t>('0' + count % 10);
    head[head_len++] = 'W';
    for (int mask = 0x80; mask != 0; mask >>= 1) {
        if (printer_send_all(head, head_len) != 0) return -1;
        for (int i = 0; i < count; ++i) {
            const uint8_t* glyph = printer_glyph(chars[i]);
            uint8_t cell = 0;
            for (int col = 0; col < PRINTER_GLYPH_COLS; ++col) {
                if (glyph[col] & mask) cell |= static_cast<uint8_t>(0x10 >> col);
            }
            if (printer_send_text(cell) != 0) return -1;
        }
        if (printer_send_all(LJ_ROW_END, sizeof LJ_ROW_END) != 0) return -1;
    }
    for (int row = 0; row < 5; ++row) {
        if (printer_send_all(LJ_BLANK_ROW, sizeof LJ_BLANK_ROW) != 0) return -1;
    }
    return 0;
}

int printer_text_line(Printer& printer, const uint8_t* chars, int count) {
    if (count > PRINTER_LINE_MAX) count = PRINTER_LINE_MAX;
    if (count < 0) count = 0;
    if (const PrinterSink* sink = printer.sink) {
        sink->line(sink->ctx, chars, count);
        return 0;
    }
    int result = -1;
    if (!g_user_abort)
        result = printer_is_laserjet(printer) ? printer_text_laserjet(chars, count) : printer_text_epson(chars, count);
    printer_count_line(printer);
    return result;
}

int printer_line_feed(Printer& printer) {
    if (const PrinterSink* sink = printer.sink) {
        sink->feed(sink->ctx);
        return 0;
    }
    int result = printer_send_all(CR_LF, sizeof CR_LF);
    printer_count_line(printer);
    return result;
}

int printer_page_end(Printer& printer) {
    if (printer.sink) return 0;
    if (!printer_is_laserjet(printer)) return 0;
    return printer_send_text(0x0C);
}

int printer_end_job() { return printer_port_close(); }
