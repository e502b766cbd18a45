// print_job.cpp: the steps of one print job (see print_job.h).
#include "core/print_job.h"

#include "core/listing.h"
#include "core/printer.h"
#include "core/printer_image.h"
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
        if (!frontend_printer_not_ready(cx)) return R_PRINTER;
    }
    return R_OK;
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
    return result == R_PRINTER && frontend_printer_failed(cx);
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
    int16_t result = R_OK;
    if (failed) {
        g_printer_needs_init = 1;
        result = g_user_abort ? R_ABORT : R_PRINTER;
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
    if (printer_end_job() == 0) return R_OK;
    g_printer_needs_init = 1;
    return R_PRINTER;
}

void print_job_cancel() { printer_end_job(); }
