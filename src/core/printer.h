// printer.h: the printer driver: graphic text lines, the page count, the
// framed screen image.
//
// Principles of operation: nothing is sent as printer characters. Every
// character of a text line is drawn from PrinterFont (5 x 7 dots) and sent
// as bit-image graphics, ESC K on an Epson compatible printer and PCL raster
// rows on a LaserJet compatible one, so that the calculator's own signs print
// as they look on the calculator. Screen images are framed into the 144 x 72
// PrintImage and printed at one of two sizes.
//
// The driver's state is a Printer that its front end holds (across jobs:
// the full-screen program keeps one for its run) and hands to the rules
// in the CoreContext: the type it prints for, whether the next job
// initialises it first, the page, and a sink that takes the page as text
// instead (core/printer_sink.h). Every text line and counted line feed
// adds one to lines_on_page, and the 57th ends the page (a form feed on a
// LaserJet). A print job (core/print_job.h) sets the printer type and
// target from the configuration, waits for a ready printer, prints with
// the user abort armed (initialising first when needs_init is set, setting
// it again on a failure), ends the page and ends the job at the port.
#pragma once
#include <cstdint>

#include "core/printer_sink.h"

constexpr uint8_t PRINTER_READY = 0x10;        // printer_status() of a ready printer
constexpr int PRINTER_PAGE_LINES = 57;         // counted lines on one page
constexpr int PRINTER_LINE_MAX = 99;           // characters in one text line

struct Printer {
    int16_t type = 0;                    // CORE_PRINTER_LASERJET (1), anything else an Epson
    bool needs_init = true;              // set at start and after every failed job: the next initialises first
    int16_t lines_on_page = 0;           // text lines and counted line feeds on the current page
    const PrinterSink* sink = nullptr;   // nullptr: the printer port
};

// True when the printer prints for a LaserJet.
bool printer_is_laserjet(const Printer& printer);

// The printer status (BIOS function 02h) masked with 39h.
uint8_t printer_status();

// Sends the initialisation sequence of the printer's type; 0 or -1.
int printer_init(Printer& printer);
// Initialises the printer when its needs_init is set and then clears it;
// 0, or -1 (needs_init stays set).
int printer_init_if_needed(Printer& printer);

// Prints count (1 to 99) calculator characters as one graphic line and
// counts it, also when it fails; 0, or -1 on a failing byte or user abort.
int printer_text_line(Printer& printer, const uint8_t* chars, int count);

// Sends CR LF and counts the line; 0 or -1.
int printer_line_feed(Printer& printer);

// Ends the page: a form feed on a LaserJet, nothing on an Epson; 0 or -1.
int printer_page_end(Printer& printer);

// Ends the job at the port (closes a file, lets a spooler print); 0, or -1
// when the job's output was lost (a spooler that failed).
int printer_end_job();
