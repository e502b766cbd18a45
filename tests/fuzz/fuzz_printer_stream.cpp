// Arbitrary bytes as a printed stream for the print preview, read as an
// Epson and as a LaserJet job: every page is as wide and as high as the
// paper model allows, with a dot map of that size, and the drawing ends.
#include <cstddef>
#include <cstdint>

#include "prn_raster.h"

namespace {

bool fuzz_page(const PrnPage& page, void* ctx) {
    int dpi = *static_cast<int*>(ctx);
    // US Letter across; a page is never longer than a fanfold sheet.
    if (page.width <= 0 || page.width > dpi * 17 / 2 + 1) __builtin_trap();
    if (page.height <= 0 || page.height > dpi * 11 + 1) __builtin_trap();
    if (page.ink.size() != static_cast<size_t>(page.width) * static_cast<size_t>(page.height)) __builtin_trap();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int dpi = PRN_EPSON_DPI;
    prn_render_pages(data, size, 0, fuzz_page, &dpi);
    dpi = PRN_LASERJET_DPI;
    prn_render_pages(data, size, 1, fuzz_page, &dpi);
    int guessed = prn_guess_type(data, size);
    if (guessed != 0 && guessed != 1) __builtin_trap();
    return 0;
}
