// prn_raster_test.cpp: the print preview draws what the driver sent where
// it lands on paper: glyph dots of a text line, the size of a framed image,
// page breaks, and the PNG file.
#include "printing_fixture.h"

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <fstream>

#include "core/printer_font.h"
#include "core/printer_image.h"
#include "prn_raster.h"
#include "core/printer.h"

namespace {

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Box ink_box(const PrnPage& page) {
    Box b;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            if (!page.at(x, y)) continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    }
    return b;
}

}  // namespace

using PrnRasterTest = PrintingTest;

TEST_F(PrnRasterTest, TextLinesLandDotForDotOnBothPrinters) {
    const uint8_t text[] = {'A', 0xC1, 'g'};
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        recording_printer_install();
        printer.type = static_cast<int16_t>(type);
        ASSERT_EQ(printer_text_line(printer, text, 3), 0);
        std::vector<PrnPage> pages = prn_render(g_recording.bytes.data(), g_recording.bytes.size(), type);
        ASSERT_EQ(pages.size(), 1u);
        // Where glyph column c, row r of character k is drawn, and one pixel inside it.
        for (int k = 0; k < 3; ++k) {
            for (int c = 0; c < PRINTER_GLYPH_COLS; ++c) {
                for (int r = 0; r < 8; ++r) {
                    int x, y;
                    if (type == 0) {
                        x = (6 * k + c) * 2;           // 60 dpi columns at 120 dpi
                        y = r * PRN_EPSON_DPI / 72;    // pins 1/72 inch apart
                    } else {
                        x = (8 * k + 3 + c) * 2;       // 75 dpi cells, three blank dots first
                        y = 75 + r * 2;                // below the half-inch top margin
                    }
                    bool dot = printer_glyph(text[k])[c] & (0x80 >> r);
                    EXPECT_EQ(pages[0].at(x, y), dot) << "char " << k << " column " << c << " row " << r;
                }
            }
        }
    }
}

TEST_F(PrnRasterTest, FramedImagesHaveTheirPrintedSize) {
    Bytes blank(1024, 0);
    printer_image_build(blank.data(), 1, &image);
    // The frame spans image columns 6 to 136 and rows 2 to 68.
    struct Case {
        int type, large, width, height;
    } cases[] = {
        {0, 0, 131 * 3, (67 * 2) * PRN_EPSON_DPI / 72},    // 3 columns at 120 dpi, 2 pins at 72 dpi a pixel
        {0, 1, 131 * 6, (67 * 4) * PRN_EPSON_DPI / 72},
        {1, 0, 131 * 2 * 2, 67 * 2 * 2},                   // 2 x 2 dots at 75 dpi, drawn at 150
        {1, 1, 131 * 4 * 2, 67 * 4 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " large " << c.large);
        recording_printer_install();
        ASSERT_EQ(printer_image_print(typed(c.type), image, c.large), 0);
        std::vector<PrnPage> pages = prn_render(g_recording.bytes.data(), g_recording.bytes.size(), c.type);
        ASSERT_EQ(pages.size(), 1u);
        Box b = ink_box(pages[0]);
        EXPECT_NEAR(b.right - b.left + 1, c.width, 1);
        EXPECT_NEAR(b.bottom - b.top + 1, c.height, 2);
    }
}

TEST_F(PrnRasterTest, PagesBreakAtFormFeedsAndAtTheEndOfThePaper) {
    const uint8_t x[] = {'X'};
    struct Case {
        int type, lines;
        size_t pages;
    } cases[] = {{1, 57, 1}, {1, 58, 2}, {0, 66, 1}, {0, 67, 2}, {0, 140, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " lines " << c.lines);
        recording_printer_install();
        printer.type = static_cast<int16_t>(c.type);
        printer.lines_on_page = 0;
        for (int i = 0; i < c.lines; ++i) ASSERT_EQ(printer_text_line(printer, x, 1), 0);
        std::vector<PrnPage> pages = prn_render(g_recording.bytes.data(), g_recording.bytes.size(), c.type);
        EXPECT_EQ(pages.size(), c.pages);
    }
    EXPECT_EQ(prn_guess_type(g_recording.bytes.data(), g_recording.bytes.size()), 0);

    // The preview stops at the page whose picture it could not write.
    int handed = 0;
    auto stop_after_first = [](const PrnPage&, void* ctx) { return ++*static_cast<int*>(ctx) < 1; };
    EXPECT_FALSE(prn_render_pages(g_recording.bytes.data(), g_recording.bytes.size(), 0, stop_after_first, &handed));
    EXPECT_EQ(handed, 1);
}

TEST_F(PrnRasterTest, PagesAreWrittenAsPng) {
    const uint8_t x[] = {'X'};
    ASSERT_EQ(printer_text_line(printer, x, 1), 0);
    std::vector<PrnPage> pages = prn_render(g_recording.bytes.data(), g_recording.bytes.size(), 0);
    ASSERT_EQ(pages.size(), 1u);
    FxDir dir;
    std::string path = dir.path() + "/page.png";
    ASSERT_EQ(prn_write_png(pages[0], PRN_EPSON_DPI, path.c_str()), 0);
    Bytes png = dir.read("page.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
    EXPECT_EQ(prn_write_png(pages[0], PRN_EPSON_DPI, (dir.path() + "/no/such/page.png").c_str()), -1);
    EXPECT_EQ(errno, ENOENT) << "the reason is the system's";

    // A write that fails half-way (the file size limit stands in for a full
    // disk) leaves the picture that was there, and no part of the new one.
    PrnPage noisy = pages[0];
    uint32_t seed = 1;
    for (uint8_t& dot : noisy.ink) {
        seed = seed * 1103515245u + 12345u;
        dot = static_cast<uint8_t>(seed >> 31);
    }
    struct sigaction ignore{}, old_action{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old_action);
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    small.rlim_cur = 20000;
    setrlimit(RLIMIT_FSIZE, &small);
    int result = prn_write_png(noisy, PRN_EPSON_DPI, path.c_str());
    int reason = errno;
    setrlimit(RLIMIT_FSIZE, &old_limit);
    sigaction(SIGXFSZ, &old_action, nullptr);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(reason, EFBIG) << "the failed write's reason, not the clean-up's";
    EXPECT_EQ(dir.read("page.png"), png);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"page.png"}));
}
