// recording_printer.h: a printer double for the printer port.
//
// Installed in place of LPT1, it keeps every byte the program sends and
// reports the status a test chooses. It can go off line for a while (bytes
// are not taken until the virtual clock reaches a moment, so the driver's
// waits run through platform/wait.h), or change its status after a number
// of bytes (paper running out in the middle of an image), or stay busy
// (ready to the status read, but taking no byte).
//
//   recording_printer_install();          // ready, nothing recorded
//   g_recording.fail_after = 100;         // the 101st byte finds no paper
//   g_recording.fail_status = PRN_OUT_OF_PAPER | PRN_SELECTED;
//   ... print ...
//   EXPECT_EQ(g_recording.bytes.size(), 100u);
//   recording_printer_remove();
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/printer_port.h"

struct RecordingPrinter {
    std::vector<uint8_t> bytes;           // every byte taken, in order
    uint8_t status = PRN_SELECTED;        // the status while nothing else applies
    size_t fail_after = SIZE_MAX;         // bytes taken before fail_status applies
    uint8_t fail_status = PRN_IO_ERROR;   // the status from then on; bytes are refused
    uint64_t online_at_ms = 0;            // off line (status 0, bytes wait) until the clock reaches this
    uint64_t busy_until_ms = 0;           // busy (status as chosen, bytes wait) until the clock reaches this
    int close_result = 0;                 // what the end of a job reports
    int jobs_closed = 0;                  // ends of jobs seen
};

extern RecordingPrinter g_recording;

// Resets g_recording to a ready printer and installs it as LPT1.
void recording_printer_install();
// Puts the real target back.
void recording_printer_remove();
