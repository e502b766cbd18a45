// copy_display.cpp: one copy of the calculator's display (see copy_display.h).
#include "core/copy_display.h"

#include <cstring>

#include "core/eps_writer.h"
#include "core/filelist.h"
#include "core/lcd_image.h"
#include "core/link.h"
#include "core/link_line.h"
#include "core/png_image.h"
#include "core/print_job.h"
#include "core/activity.h"
#include "core/result.h"
#include "core/serial.h"
#include "core/tiff_writer.h"
#include "core/varfile.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/wait.h"

// Prints the image in one job. Gives a result code.
static int16_t copy_print(const CoreContext& cx, const uint8_t* lcd, int destination, int row) {
    if (print_job_start(cx) != RES_OK) return RES_PRINTER;
    frontend_row_status(cx, row, activity_word(ACTIVITY_PRINTING));
    int16_t result = print_job_screen(cx, lcd, destination == COPY_LARGE);
    if (print_job_end(cx) != RES_OK && result == RES_OK) result = RES_PRINTER;
    return result;
}

// Stores the image as a file. Gives a result code.
static int16_t copy_store(const CoreContext& cx, const uint8_t* lcd, int destination, int row) {
    char name[FILE_NAME_SIZE];
    if (!frontend_new_name(cx, NAME_ASK_VARIABLE, "COPYDISP", name)) return RES_SKIPPED;
    job_rows_name(cx, row, name);
    frontend_row_name(cx, row);
    frontend_row_status(cx, row, activity_word(ACTIVITY_STORING));
    return copy_display_write_image(cx, name, destination == COPY_TIFF ? IMAGE_TO_TIFF : IMAGE_TO_EPS, lcd, row);
}

int16_t copy_display_write_image(const CoreContext& cx, char* name, int16_t format, const uint8_t* image, int row) {
    if (format == IMAGE_TO_PNG) {
        std::strcat(name, ".PNG");
        return png_image_write(cx, name, image, row);
    }
    bool tiff = format == IMAGE_TO_TIFF;
    std::strcat(name, tiff ? ".TIF" : ".EPS");
    return tiff ? tiff_write(cx, name, image, row) : eps_write(cx, name, image, row);
}

// The request and what becomes of its image (see copy_display_to).
static int16_t copy_display_ask(const CoreContext& cx, Link& link, int row, const CopyTarget& target) {
    if (target.prepare) {
        int16_t ready = target.prepare(target.ctx);
        if (ready != RES_OK) {
            frontend_row_status(cx, row, result_word(ready));
            return ready;
        }
    }
    frontend_row_status(cx, row, activity_word(ACTIVITY_RECEIVING));
    serial_flush(link);
    serial_listen(link);
    kbd_abort_arm();
    uint16_t length = 0;
    int16_t result = link_request_screen(link, link.data, DATA_BUFFER_SIZE, &length);
    kbd_abort_disarm();
    // A short image is blank where it ends, as a received one is; what lay
    // in the buffer before (and the packet's checksum) is no part of it.
    // An empty reply leaves the last image as it was.
    if (result == RES_OK && length > 0 && length < LCD_BYTES) std::memset(link.data + length, 0, LCD_BYTES - length);
    if (result == RES_OK) result = target.deliver(target.ctx, link.data, length);
    frontend_row_status(cx, row, result_word(result));
    serial_flush(link);
    serial_pause(link);
    return result;
}

int16_t copy_display_to(const CoreContext& cx, Link& link, int row, const CopyTarget& target) {
    int16_t result = copy_display_ask(cx, link, row, target);
    if (target.finish) target.finish(target.ctx, result);
    return result;
}

// CopyDisplay's own destinations: the printer, small or large, or a file.
struct CopyDestination {
    const CoreContext* cx;
    int destination, row;
};

static int16_t copy_deliver(void* ctx, const uint8_t* lcd, uint16_t) {
    const CopyDestination* d = static_cast<const CopyDestination*>(ctx);
    if (d->destination == COPY_SMALL || d->destination == COPY_LARGE) return copy_print(*d->cx, lcd, d->destination, d->row);
    return copy_store(*d->cx, lcd, d->destination, d->row);
}

int16_t copy_display(const CoreContext& cx, Link& link, int destination, int row) {
    CopyDestination d{&cx, destination, row};
    return copy_display_to(cx, link, row, CopyTarget{nullptr, copy_deliver, nullptr, &d});
}

int16_t copy_display_every(const CoreContext& cx, Link& link, uint32_t interval_ms, int count, int row,
                           const CopyTarget& target, int* copies) {
    *copies = 0;
    uint64_t next = clock_now_ms();
    int16_t result = RES_OK;
    while (count <= 0 || *copies < count) {
        if (*copies > 0) {
            // The time between copies counts from the start of the one before.
            next += interval_ms;
            kbd_abort_arm();
            int w = clock_now_ms() < next ? wait_until(nullptr, next, 0, link.abort) : WAIT_TIMEOUT;
            bool stopped = w == WAIT_ABORT || w == WAIT_STARVED || link_stop_requested(link);
            kbd_abort_disarm();
            if (stopped) break;
        }
        next = clock_now_ms() > next ? clock_now_ms() : next;
        result = copy_display_to(cx, link, row, target);
        ++*copies;
        if (result != RES_OK) break;
    }
    return result;
}
