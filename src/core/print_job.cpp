// print_job.cpp: the steps of one print job (see print_job.h).
#include "core/print_job.h"

#include "core/filelist.h"
#include "core/listing.h"
#include "core/printer.h"
#include "core/printer_image.h"
#include "core/activity.h"
#include "core/result.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"

void print_job_begin(const CoreContext& cx) {
    printer_set_type(core_printer_type(cx));
    printer_port_set_target(core_lpt1_target(cx));
    g_lines_on_page = 0;
}

int16_t print_job_ready(const CoreContext& cx) {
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

int16_t print_job_listing(const CoreContext& cx, const char* name, FileKind kind, const uint8_t** pos) {
    const uint8_t* start = pos ? *pos : nullptr;
    for (;;) {
        if (pos) *pos = start;
        int16_t r = print_var_file(cx, name, kind, pos);
        abort_disarm();
        if (!print_job_retry(cx, r)) return r;
    }
}

bool print_job_retry(const CoreContext& cx, int16_t result) {
    return result == RES_PRINTER && frontend_printer_failed(cx);
}

int16_t print_job_screen(const CoreContext&, const uint8_t* lcd, bool large) {
    build_print_image(lcd, 1);
    abort_arm();
    bool failed = false;
    if (g_printer_needs_init) {
        failed = printer_init() != 0;
        if (!failed) g_printer_needs_init = 0;
    }
    if (!failed) failed = print_line_feed() != 0;
    if (!failed) failed = print_image(large ? 1 : 0, printer_type()) != 0;
    int16_t result = RES_OK;
    if (failed) {
        g_printer_needs_init = 1;
        result = g_user_abort ? RES_ABORT : RES_PRINTER;
    }
    // The page is ended while the abort is still armed, so a slow printer is waited for.
    print_page_end();
    g_lines_on_page = 0;
    abort_disarm();
    return result;
}

int16_t print_job_end(const CoreContext&) {
    if (g_lines_on_page != 0) {
        print_page_end();
        g_lines_on_page = 0;
    }
    if (printer_end_job() == 0) return RES_OK;
    g_printer_needs_init = 1;
    return RES_PRINTER;
}

void print_job_cancel() { printer_end_job(); }

// Prints FileList entry index on StatusRow row until it succeeds, fails
// otherwise, or the front end gives up after a printer error; gives the
// last result.
static int16_t print_job_entry(const CoreContext& cx, int index, int row) {
    const FileEntry& e = g_file_list.entries[index];
    char name[FILE_NAME_SIZE];
    file_name_of(static_cast<int16_t>(index), name, sizeof name, FROM_FILE_LIST);
    for (;;) {
        job_rows_set(cx, row, RES_BLANK, e.kind, 0, e.name);
        frontend_row_status(cx, row, activity_word(ACTIVITY_PRINTING));
        const uint8_t* pos = nullptr;
        int16_t r = print_var_file(cx, name, e.kind, &pos);
        abort_disarm();
        job_rows_result(cx, row, r);
        if (!print_job_retry(cx, r)) return r;
    }
}

int print_job_marked(const CoreContext& cx) {
    int rows = 0;
    for (int i = 0; i < g_file_list.count && rows < STATUS_ROWS_MAX; ++i) {
        const FileEntry& e = g_file_list.entries[i];
        if (!e.mark) continue;
        job_rows_set(cx, rows, RES_BLANK, e.kind, 0, e.name);
        frontend_row_added(cx, rows);
        int16_t r = print_job_entry(cx, i, rows);
        ++rows;
        if (r != RES_OK) break;
    }
    if (print_job_end(cx) == RES_OK) return rows;
    // A job whose output the port lost (a spooler that failed) printed nothing.
    for (int row = 0; row < rows; ++row) {
        const StatusRow* done = job_rows_at(cx, row);
        if (done && done->status == RES_OK) job_rows_result(cx, row, RES_PRINTER);
    }
    return rows;
}
