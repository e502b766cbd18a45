// printer_stream.h: reading back a byte stream that the printer driver
// sent, one command at a time.
//
// Principles of operation: the print preview (tools/prn2png) and the tests
// read what went to the printer. printer_stream_next splits a stream into the commands
// the driver uses on either printer family: carriage return, line feed,
// form feed, blank; Epson ESC 2, ESC A n, ESC K and ESC L bit images;
// LaserJet ESC E, ESC * t # R, ESC * r # A, ESC * b # W raster rows and
// ESC * r B. Any other byte comes back as PRN_OP_OTHER, so a stream from
// elsewhere is read to its end without harm; a command whose data the
// stream cuts short carries the bytes that are there.
#pragma once
#include <cstddef>
#include <cstdint>

enum PrnOp {
    PRN_OP_END,            // no bytes left
    PRN_OP_OTHER,          // a byte the driver never sends on its own (value)
    PRN_OP_CR,
    PRN_OP_LF,
    PRN_OP_FF,
    PRN_OP_SPACE,
    PRN_OP_EPSON_SPACING,  // line spacing in 1/72 inch: ESC 2 (12) or ESC A n (n)
    PRN_OP_EPSON_TEXT,     // ESC K: single-density bit image, data bytes
    PRN_OP_EPSON_IMAGE,    // ESC L: double-density bit image, data bytes
    PRN_OP_LJ_RESET,       // ESC E
    PRN_OP_LJ_RESOLUTION,  // ESC * t value R: raster dots per inch
    PRN_OP_LJ_START,       // ESC * r value A: start raster graphics
    PRN_OP_LJ_ROW,         // ESC * b value W and value data bytes: one raster row
    PRN_OP_LJ_END,         // ESC * r B
};

struct PrnCommand {
    PrnOp op;
    int value;             // the number of the command, or the byte for PRN_OP_OTHER
    const uint8_t* data;   // bit-image or raster bytes
    size_t length;         // their number (less than announced when the stream ends early)
};

struct PrnReader {
    const uint8_t* at;
    const uint8_t* end;
};

inline PrnReader printer_stream_reader(const uint8_t* bytes, size_t length) { return {bytes, bytes + length}; }

// Reads the next command into cmd; false (with PRN_OP_END) at the end.
bool printer_stream_next(PrnReader* reader, PrnCommand* cmd);
