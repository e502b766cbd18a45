// printer_sink.h: the printed page as text instead of printer bytes.
//
// Principles of operation: a front end that shows a listing rather than
// printing it (the command line's `show`) gives its Printer a sink
// (Printer::sink, core/printer.h); then the driver's text lines, line
// feeds and images go to the sink
// as calculator characters and the PrintImage, and nothing reaches the
// printer port (initialisation and page ends are left out). The listings
// run unchanged, so the text is exactly the one the printer would print.
#pragma once
#include <cstdint>

struct PrinterSink {
    void (*line)(void* ctx, const uint8_t* chars, int count);   // one text line of calculator codes
    void (*feed)(void* ctx);                                    // a counted line feed
    void (*image)(void* ctx, const uint8_t* print_image, int large);   // the PrintImage (0 bit = dot)
    void* ctx;
};

