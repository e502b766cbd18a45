// print_job.h: one print job, as Print, Receive to the printer and
// CopyDisplay all run it.
//
// Principles of operation: a job begins by taking the printer type and
// target from the configuration and starting a fresh page; before the
// first item (Receive: before each) the printer must be ready, the front
// end being asked (printer_not_ready) each time it is not. An item is
// printed with the user abort armed; the driver initialises the printer
// first when its needs_init is set and sets it again on any failure. The
// printer is the front end's (cx.printer, core/printer.h); a context
// without one prints nothing (RES_PRINTER).
// A listing that fails with RES_PRINTER is printed again from its start
// while the front end asks to (printer_failed). The job ends with the page
// ended (when lines are on it) and the job closed at the port; when the
// port says the output was lost (a spooler that failed), nothing of the
// job was printed: the printer is marked for initialisation, the front end
// is told (printer_lost) and the end gives RES_PRINTER, which the caller
// gives every row that was done.
//
//   print_job_begin(cx)                  type, target, fresh page
//   print_job_ready(cx)                  RES_OK, or RES_PRINTER when the front end gave up
//   print_job_start(cx)                  begin and ready; a job not ready is cancelled
//   print_job_files(cx, files, n, buffer, &lost)   Print: the files, one row each, and the end
//   print_job_show(cx, files, n, buffer, refused)  the same listings on the printer's text sink
//   print_job_listing(cx, name, kind, buffer)      one file's listing, again after printer errors
//   print_job_entry(cx, entry, end)      one variable in memory, again after printer errors
//   print_job_retry(cx, result)          whether a listing that gave result is printed again
//   print_job_screen(cx, lcd, large)     one framed screen image
//   print_job_end(cx)                    RES_OK, or RES_PRINTER when the output was lost
//   print_job_cancel()                   a job given up before anything was printed
//   print_job_init(cx)                   initialises the printer when it needs it
#pragma once
#include <cstdint>

#include "core/frontend.h"
#include "core/job_files.h"
#include "core/varfile.h"

void print_job_begin(const CoreContext& cx);
int16_t print_job_ready(const CoreContext& cx);
// Begins a job and waits for a ready printer: RES_OK, or RES_PRINTER when the
// front end gave up (the job is then cancelled; nothing was printed).
int16_t print_job_start(const CoreContext& cx);
// Prints files (count of them, in order, each read into buffer) in a
// started job, one row each from row 0 ("Printing", then the result), each
// again after a printer error while the front end asks to. The first file
// that fails (a printer given up on, an abort, a file that cannot be read
// or listed) ends the job, as does a stop the front end asks for: the files
// after it get no row. Then ends the job; when its output was lost, every
// row that was done says RES_PRINTER and *lost (when given) is set. Gives
// the number of rows used.
int print_job_files(const CoreContext& cx, const JobFile* files, int count, DataBuffer& buffer, bool* lost);
// Lists files (count of them, in order) on the printer's text sink
// (Printer::sink, core/printer_sink.h) exactly as print_job_files prints
// them, one row each from row 0 ("Printing", then the result); nothing
// reaches the printer port and no page is started or ended. Unlike Print
// it goes on after a file that fails: a file that cannot be read or is not
// valid gets its result, a backup (which has no listing) RES_NOT_ACCEPTED;
// a stop the front end asks for ends it. refused, when given, holds a
// result for each file that its front end found before the job (RES_OK
// for none): a file so refused (one it could not read, one named twice)
// gets that result in its row and is not opened. A context whose printer
// has no sink lists nothing: each row says RES_PRINTER. Gives the number
// of rows.
int print_job_show(const CoreContext& cx, const JobFile* files, int count, DataBuffer& buffer,
                   const int16_t* refused = nullptr);
// Prints a variable file as listing_print_file does; gives its last result.
int16_t print_job_listing(const CoreContext& cx, const char* name, FileKind kind, DataBuffer& buffer);
// Prints the one variable at entry in memory (read no further than end) as
// listing_print_entry does; gives its last result.
int16_t print_job_entry(const CoreContext& cx, const uint8_t* entry, const uint8_t* end);
// True when result is RES_PRINTER and the front end asks to print the item again.
bool print_job_retry(const CoreContext& cx, int16_t result);
// Prints a 1024-byte calculator screen at the small or large size, with a
// line feed before it and the page ended after it. Gives RES_OK, RES_PRINTER
// or RES_ABORT.
int16_t print_job_screen(const CoreContext& cx, const uint8_t* lcd, bool large);
int16_t print_job_end(const CoreContext& cx);
void print_job_cancel();
// Initialises the printer when it needs it: RES_OK, or RES_PRINTER (its
// needs_init stays set).
int16_t print_job_init(const CoreContext& cx);
