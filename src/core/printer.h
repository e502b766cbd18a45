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
// The driver keeps the page: every text line and counted line feed adds one
// to g_lines_on_page, and the 57th ends the page (a form feed on a
// LaserJet). A print job (core/print_job.h) sets the printer type and
// target from the configuration, waits for a ready printer, prints with
// the user abort armed (initialising first when g_printer_needs_init is
// set, setting it again on a failure), ends the page and ends the job at
// the port. The driver prints for the type last set (printer_set_type);
// any value but 1 is an Epson.
#pragma once
#include <cstdint>

constexpr uint8_t PRINTER_READY = 0x10;        // printer_status() of a ready printer
constexpr int PRINTER_PAGE_LINES = 57;         // counted lines on one page
constexpr int PRINTER_LINE_MAX = 99;           // characters in one text line

// Set at start-up and after every failed job: the next job initialises first.
extern int16_t g_printer_needs_init;
// Text lines and counted line feeds printed on the current page.
extern int16_t g_lines_on_page;

// The printer type the driver prints for (CORE_PRINTER_EPSON or
// CORE_PRINTER_LASERJET; any other value is an Epson).
void printer_set_type(int16_t type);
int16_t printer_type();

// The printer status (BIOS function 02h) masked with 39h.
uint8_t printer_status();

// Sends the initialisation sequence of the current printer type; 0 or -1.
int printer_init();

// Prints count (1 to 99) calculator characters as one graphic line and
// counts it, also when it fails; 0, or -1 on a failing byte or user abort.
int print_text_line(const uint8_t* chars, int count);

// Sends CR LF and counts the line; 0 or -1.
int print_line_feed();

// Ends the page: a form feed on a LaserJet, nothing on an Epson; 0 or -1.
int print_page_end();

// Ends the job at the port (closes a file, lets a spooler print); 0, or -1
// when the job's output was lost (a spooler that failed).
int printer_end_job();
