// print_job.cpp: the steps of one print job (see print_job.h).
#include "core/print_job.h"

#include "core/job_rows.h"
#include "core/listing.h"
#include "core/printer.h"
#include "core/printer_image.h"
#include "core/activity.h"
#include "core/result.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"

// The target is set even without a printer, since the port is closed at the job's end in either
// case. The type is taken afresh for each job, and the line count starts at 0 so that lines of an
// earlier job do not bring the page end forward.
void print_job_begin(const CoreContext& cx) {
    printer_port_set_target(core_lpt1_target(cx));
    if (!cx.printer) return;
    cx.printer->type = core_printer_type(cx);
    cx.printer->lines_on_page = 0;
}

int16_t print_job_ready(const CoreContext& cx) {
    if (!cx.printer) return RES_PRINTER;   // nothing to print on
    // The status is read again after each answer of the front end, so only a ready printer or a
    // refusal ends the loop.
    while (printer_status() != PRINTER_READY) {
        if (!frontend_printer_not_ready(cx)) return RES_PRINTER;
    }
    return RES_OK;
}

int16_t print_job_start(const CoreContext& cx) {
    print_job_begin(cx);
    if (print_job_ready(cx) == RES_OK) return RES_OK;
    print_job_cancel();
    return RES_PRINTER;
}

int16_t print_job_listing(const CoreContext& cx, const char* name, FileKind kind, DataBuffer& buffer) {
    for (;;) {
        int16_t r = listing_print_file(cx, name, kind, buffer);
        // Disarmed before the front end is asked about a retry, and on every result, so that no
        // armed abort outlives the listing.
        kbd_abort_disarm();
        if (!print_job_retry(cx, r)) return r;
    }
}

int16_t print_job_entry(const CoreContext& cx, const uint8_t* entry, const uint8_t* end) {
    for (;;) {
        // Set back to the entry on each pass, because listing_print_entry is given the pointer's
        // address and a retry must print from the start.
        const uint8_t* at = entry;
        int16_t r = cx.printer ? listing_print_entry(*cx.printer, &at, end) : int16_t{RES_PRINTER};
        kbd_abort_disarm();
        if (!print_job_retry(cx, r)) return r;
    }
}

bool print_job_retry(const CoreContext& cx, int16_t result) {
    return result == RES_PRINTER && frontend_printer_failed(cx);
}

int16_t print_job_screen(const CoreContext& cx, const uint8_t* lcd, bool large) {
    if (!cx.printer) return RES_PRINTER;
    Printer& printer = *cx.printer;
    PrintImage image;
    printer_image_build(lcd, 1, &image);
    // Armed before the first byte goes out: printer_send_text waits through time-outs only while
    // the abort is armed, and otherwise fails at the first one.
    kbd_abort_arm();
    // Each step runs only if the one before it succeeded, so the first failure stops the output
    // but still reaches the page end and the disarming below.
    bool failed = printer_init_if_needed(printer) != 0;
    if (!failed) failed = printer_line_feed(printer) != 0;
    if (!failed) failed = printer_image_print(printer, image, large ? 1 : 0) != 0;
    int16_t result = RES_OK;
    if (failed) {
        printer.needs_init = true;
        // A raised user abort also makes the sending fail, so the flag tells the user's stop from
        // a printer error.
        result = g_user_abort ? RES_ABORT : RES_PRINTER;
    }
    // The page is ended while the abort is still armed, so a slow printer is waited for.
    printer_page_end(printer);
    // The line feed was counted as a line; with the count at 0, print_job_end does not end the
    // same page a second time.
    printer.lines_on_page = 0;
    kbd_abort_disarm();
    return result;
}

// Ends a page only when lines are on it, then closes the port in every case, as only the close
// tells whether the output was lost.
int16_t print_job_end(const CoreContext& cx) {
    if (cx.printer && cx.printer->lines_on_page != 0) {
        printer_page_end(*cx.printer);
        cx.printer->lines_on_page = 0;
    }
    if (printer_end_job() == 0) return RES_OK;
    if (cx.printer) cx.printer->needs_init = true;
    frontend_printer_lost(cx);
    return RES_PRINTER;
}

int16_t print_job_init(const CoreContext& cx) {
    if (!cx.printer) return RES_PRINTER;
    return printer_init_if_needed(*cx.printer) == 0 ? int16_t{RES_OK} : int16_t{RES_PRINTER};
}

void print_job_cancel() { printer_end_job(); }

// Prints the file on row row until it succeeds, fails otherwise, or the
// front end gives up after a printer error; gives the last result.
static int16_t print_job_file(const CoreContext& cx, const JobFile& file, int row, DataBuffer& buffer) {
    for (;;) {
        // Set again on each pass, so that a retry replaces the failed result in the row with the
        // printing state.
        job_rows_set(cx, row, RES_BLANK, file.kind, 0, file.row_name);
        frontend_row_status(cx, row, activity_word(ACTIVITY_PRINTING));
        int16_t r = job_files_enter(file) == 0 ? listing_print_file(cx, file.name, file.kind, buffer)
                                               : int16_t{RES_CANNOT_OPEN};
        kbd_abort_disarm();
        job_rows_result(cx, row, r);
        if (!print_job_retry(cx, r)) return r;
    }
}

int print_job_files(const CoreContext& cx, const JobFile* files, int count, DataBuffer& buffer, bool* lost) {
    int rows = 0;
    for (int i = 0; i < count && rows < STATUS_ROWS_MAX && !frontend_stop_requested(cx); ++i) {
        job_rows_set(cx, rows, RES_BLANK, files[i].kind, 0, files[i].row_name);
        frontend_row_added(cx, rows);
        int16_t r = print_job_file(cx, files[i], rows, buffer);
        // Counted before the result is tested, so a file that failed keeps its row. With three
        // files of which the second fails, rows is 2 and the third gets none.
        ++rows;
        if (r != RES_OK) break;
    }
    if (lost) *lost = false;
    // Reached after a failure or a stop as well, so the job is closed at the port however the loop
    // ended.
    if (print_job_end(cx) == RES_OK) return rows;
    // A job whose output the port lost (a spooler that failed) printed nothing.
    if (lost) *lost = true;
    for (int row = 0; row < rows; ++row) {
        const StatusRow* done = job_rows_at(cx, row);
        // Only rows that succeeded are changed; a row that already holds another result, such as
        // RES_CANNOT_OPEN, keeps it.
        if (done && done->status == RES_OK) job_rows_result(cx, row, RES_PRINTER);
    }
    return rows;
}

int print_job_show(const CoreContext& cx, const JobFile* files, int count, DataBuffer& buffer, const int16_t* refused) {
    int rows = 0;
    for (int i = 0; i < count && rows < STATUS_ROWS_MAX && !frontend_stop_requested(cx); ++i) {
        const JobFile& file = files[i];
        job_rows_set(cx, rows, RES_BLANK, file.kind, 0, file.row_name);
        frontend_row_added(cx, rows);
        frontend_row_status(cx, rows, activity_word(ACTIVITY_PRINTING));
        // Stays the result when none of the cases below applies, which is when the context has no
        // printer or its printer has no sink.
        int16_t r = RES_PRINTER;
        // Tested first, so a refused file is neither entered nor listed, and a refused backup
        // shows its refusal rather than RES_NOT_ACCEPTED.
        if (refused && refused[i] != RES_OK)
            r = refused[i];
        else if (file.kind == KIND_BACKUP)
            r = RES_NOT_ACCEPTED;
        else if (cx.printer && cx.printer->sink)
            r = job_files_enter(file) == 0 ? listing_print_file(cx, file.name, file.kind, buffer) : int16_t{RES_CANNOT_OPEN};
        kbd_abort_disarm();
        job_rows_result(cx, rows, r);
        ++rows;
    }
    return rows;
}
