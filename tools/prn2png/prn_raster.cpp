// prn_raster.cpp: playing printed streams on paper and writing PNG pages.
#include "prn_raster.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/png_writer.h"
#include "core/printer_stream.h"

namespace {

// Replays a printer's byte stream as filled rectangles on a page bitmap and stores such pages as
// PNG files. prn_render_pages picks one of two renderers; each pulls commands from a PrnReader,
// moves a print position in its printer's own units and inks a Paper, which passes marked pages to
// the caller's sink. A sink that returns false ends the job early. prn_render takes the same path
// with a sink that collects copies, while prn_write_png works on a single page and needs nothing
// from the renderers.
constexpr int PAPER_WIDTH_IN10 = 85;    // 8.5 inches
constexpr int PAPER_HEIGHT_IN = 11;

// The paper being printed: the page in progress; each finished page with
// ink on it goes to the receiver and is dropped, until the receiver says stop.
struct Paper {
    int width, height;
    PrnPageSink sink;
    void* ctx;
    bool stopped = false;
    PrnPage page;

    // Multiplying before dividing by 10 keeps the half inch: 120 dpi gives 120 * 85 / 10 = 1020
    // pixels across and 1320 down.
    Paper(int dpi, PrnPageSink s, void* c) : width(dpi * PAPER_WIDTH_IN10 / 10), height(dpi * PAPER_HEIGHT_IN), sink(s), ctx(c) {
        fresh();
    }
    void fresh() {
        page = PrnPage();
        page.width = width;
        page.height = height;
        page.ink.assign(static_cast<size_t>(width) * height, 0);
    }
    // Fills the rectangle [x0, x1) x [y0, y1) of the page (clipped).
    void fill(int x0, int y0, int x1, int y1) {
        // The far edges are exclusive, so rectangles that share an edge neither overlap nor leave
        // a gap.
        for (int y = y0 < 0 ? 0 : y0; y < y1 && y < height; ++y) {
            for (int x = x0 < 0 ? 0 : x0; x < x1 && x < width; ++x) page.ink[static_cast<size_t>(y) * width + x] = 1;
        }
        page.marked = true;
    }
    // An unmarked page is dropped without a call, and once stopped is set the sink is not called
    // again, not even by the final eject of a renderer.
    void eject() {
        if (page.marked && !stopped && !sink(page, ctx)) stopped = true;
        fresh();
    }
};

// Epson: x in 1/120 inch (= pixels), y in 1/72 inch (5/3 pixels each).
constexpr int EPSON_PAGE_ROWS = 72 * PAPER_HEIGHT_IN;

// Rounds down, so rows 0, 1, 2 and 3 start at pixels 0, 1, 3 and 5. Taking the next row's start as
// the lower edge makes neighbouring rows meet.
int epson_pixel_y(int y72) { return y72 * PRN_EPSON_DPI / 72; }

// Each byte is a column of eight pins with the highest bit on top. The caller's x moves on by
// width per byte, blank or not, so the next command continues to the right.
void epson_columns(Paper* paper, int* x, int y, const PrnCommand& cmd, int width) {
    for (size_t i = 0; i < cmd.length; ++i, *x += width) {
        for (int pin = 0; pin < 8; ++pin) {
            if (cmd.data[i] & (0x80 >> pin)) paper->fill(*x, epson_pixel_y(y + pin), *x + width, epson_pixel_y(y + pin + 1));
        }
    }
}

bool render_epson(const uint8_t* bytes, size_t length, PrnPageSink sink, void* ctx) {
    Paper paper(PRN_EPSON_DPI, sink, ctx);
    int x = 0, y = 0, spacing = 12;
    PrnReader reader = printer_stream_reader(bytes, length);
    PrnCommand cmd;
    while (!paper.stopped && printer_stream_next(&reader, &cmd)) {
        switch (cmd.op) {
        case PRN_OP_CR: x = 0; break;
        case PRN_OP_LF:
            y += spacing;
            if (y >= EPSON_PAGE_ROWS) {
                paper.eject();
                y -= EPSON_PAGE_ROWS;
            }
            break;
        case PRN_OP_FF:
            paper.eject();
            y = 0;
            break;
        case PRN_OP_SPACE: x += PRN_EPSON_DPI / 10; break;
        case PRN_OP_EPSON_SPACING: spacing = cmd.value; break;
        case PRN_OP_EPSON_TEXT: epson_columns(&paper, &x, y, cmd, 2); break;
        case PRN_OP_EPSON_IMAGE: epson_columns(&paper, &x, y, cmd, 1); break;
        case PRN_OP_OTHER:
            if (cmd.value > 0x20 && cmd.value < 0x7F) x += PRN_EPSON_DPI / 10;   // a printer character
            break;
        default: break;
        }
    }
    paper.eject();
    return !paper.stopped;
}

// LaserJet: positions in 1/300 inch, drawn at half that.
constexpr int LJ_UNITS = 300;
constexpr int LJ_TOP_MARGIN = 150;
constexpr int LJ_PAGE_UNITS = LJ_UNITS * PAPER_HEIGHT_IN;

// Two units make one pixel: a 75 dpi dot of 4 units covers 2 pixels, while 100 dpi dots of 3 units
// cover 1 and 2 in turn.
int lj_pixel(int units) { return units * PRN_LASERJET_DPI / LJ_UNITS; }

bool render_laserjet(const uint8_t* bytes, size_t length, PrnPageSink sink, void* ctx) {
    Paper paper(PRN_LASERJET_DPI, sink, ctx);
    int x = 0, y = LJ_TOP_MARGIN, dot = LJ_UNITS / 75, raster_x = 0;
    auto next_line = [&](int units) {
        y += units;
        if (y >= LJ_PAGE_UNITS - LJ_TOP_MARGIN) {
            paper.eject();
            y = LJ_TOP_MARGIN;
        }
    };
    PrnReader reader = printer_stream_reader(bytes, length);
    PrnCommand cmd;
    while (!paper.stopped && printer_stream_next(&reader, &cmd)) {
        switch (cmd.op) {
        case PRN_OP_CR: x = 0; break;
        case PRN_OP_LF: next_line(LJ_UNITS / 6); break;
        case PRN_OP_FF:
            paper.eject();
            y = LJ_TOP_MARGIN;
            break;
        case PRN_OP_LJ_RESET:
            x = 0;
            dot = LJ_UNITS / 75;
            break;
        case PRN_OP_LJ_RESOLUTION:
            if (cmd.value == 75 || cmd.value == 100 || cmd.value == 150 || cmd.value == 300) dot = LJ_UNITS / cmd.value;
            break;
        case PRN_OP_LJ_START: raster_x = cmd.value == 1 ? x : 0; break;
        case PRN_OP_LJ_ROW:
            for (size_t i = 0; i < cmd.length; ++i) {
                for (int bit = 0; bit < 8; ++bit) {
                    if (!(cmd.data[i] & (0x80 >> bit))) continue;
                    int ux = raster_x + (static_cast<int>(i) * 8 + bit) * dot;
                    paper.fill(lj_pixel(ux), lj_pixel(y), lj_pixel(ux + dot), lj_pixel(y + dot));
                }
            }
            next_line(dot);
            break;
        default: break;
        }
    }
    paper.eject();
    return !paper.stopped;
}

}  // namespace

// Type 1 selects LaserJet; every other value is drawn as Epson. The result is false when the sink
// stopped the job.
bool prn_render_pages(const uint8_t* bytes, size_t length, int printer_type, PrnPageSink sink, void* ctx) {
    return printer_type == 1 ? render_laserjet(bytes, length, sink, ctx) : render_epson(bytes, length, sink, ctx);
}

// Keeps a copy of each page in the vector ctx points at.
static bool prn_keep_page(const PrnPage& page, void* ctx) {
    static_cast<std::vector<PrnPage>*>(ctx)->push_back(page);
    return true;
}

std::vector<PrnPage> prn_render(const uint8_t* bytes, size_t length, int printer_type) {
    std::vector<PrnPage> pages;
    prn_render_pages(bytes, length, printer_type, prn_keep_page, &pages);
    return pages;
}

int prn_guess_type(const uint8_t* bytes, size_t length) {
    PrnReader reader = printer_stream_reader(bytes, length);
    PrnCommand cmd;
    while (printer_stream_next(&reader, &cmd)) {
        if (cmd.op >= PRN_OP_LJ_RESET) return 1;
        if (cmd.op == PRN_OP_EPSON_TEXT || cmd.op == PRN_OP_EPSON_IMAGE) return 0;
    }
    return 0;
}

// The page's rows for the PNG writer: a dot black, else white.
static void prn_png_row(const void* ctx, int y, uint8_t* out) {
    auto* page = static_cast<const PrnPage*>(ctx);
    for (int x = 0; x < page->width; ++x) out[x] = page->at(x, y) ? 0 : 255;
}

static int prn_png_file(void* ctx, const uint8_t* data, size_t n) {
    return std::fwrite(data, 1, n, static_cast<FILE*>(ctx)) == n ? 0 : -1;
}

// Writes the page as PNG to out; 0, or -1 when libpng or a write failed.
static int prn_png_to(const PrnPage& page, int dpi, FILE* out) {
    PngImage image{page.width, page.height, PNG_GRAY_8, nullptr, 0, dpi, prn_png_row, &page};
    return png_writer_write(image, PngSink{prn_png_file, out});
}

// The picture is written under a temporary name beside path and renamed
// over it only when complete, so a failed write leaves what was there.
int prn_write_png(const PrnPage& page, int dpi, const char* path) {
    std::string temp = std::string(path) + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return -1;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    errno = 0;
    FILE* out = fdopen(fd, "wb");
    int result = out ? prn_png_to(page, dpi, out) : -1;
    if (out ? std::fclose(out) != 0 : close(fd) != 0) result = -1;
    if (result == 0 && std::rename(temp.c_str(), path) != 0) result = -1;
    if (result != 0) {
        // The reason is the failed step's (libpng's own failures have none).
        int reason = errno != 0 ? errno : EIO;
        unlink(temp.c_str());
        errno = reason;
    }
    return result;
}
