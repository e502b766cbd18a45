// copy_display.cpp: one copy of the calculator's display (see copy_display.h).
#include "core/copy_display.h"

#include <cstring>

#include "core/eps_writer.h"
#include "core/filelist.h"
#include "core/lcd_image.h"
#include "core/link.h"
#include "core/link_line.h"
#include "core/print_job.h"
#include "core/activity.h"
#include "core/result.h"
#include "core/serial.h"
#include "core/tiff_writer.h"
#include "core/varfile.h"
#include "platform/keyboard.h"

// Prints the image at the start of the data buffer in one job. Gives a result code.
static int16_t copy_print(const CoreContext& cx, int destination, int row) {
    if (print_job_start(cx) != RES_OK) return RES_PRINTER;
    frontend_row_status(cx, row, activity_word(ACTIVITY_PRINTING));
    int16_t result = print_job_screen(cx, g_data_buffer, destination == COPY_LARGE);
    if (print_job_end(cx) != RES_OK && result == RES_OK) result = RES_PRINTER;
    return result;
}

// Stores the image at the start of the data buffer as a file. Gives a result code.
static int16_t copy_store(const CoreContext& cx, int destination, int row) {
    char name[FILE_NAME_SIZE];
    if (!frontend_new_name(cx, NAME_ASK_VARIABLE, "COPYDISP", name)) return RES_SKIPPED;
    job_rows_name(cx, row, name);
    frontend_row_name(cx, row);
    frontend_row_status(cx, row, activity_word(ACTIVITY_STORING));
    return copy_display_write_image(cx, name, destination == COPY_TIFF, g_data_buffer, row);
}

int16_t copy_display_write_image(const CoreContext& cx, char* name, bool tiff, const uint8_t* image, int row) {
    std::strcat(name, tiff ? ".TIF" : ".EPS");
    return tiff ? tiff_write(cx, name, image, row) : eps_write(cx, name, image, row);
}

int16_t copy_display(const CoreContext& cx, Link& link, int destination, int row) {
    frontend_row_status(cx, row, activity_word(ACTIVITY_RECEIVING));
    serial_flush(link);
    abort_arm();
    uint16_t length = 0;
    int16_t result = link_request_screen(link, g_data_buffer, DATA_BUFFER_SIZE, &length);
    abort_disarm();
    // A short image is blank where it ends, as a received one is; what lay
    // in the buffer before (and the packet's checksum) is no part of it.
    // An empty reply leaves the last image as it was.
    if (result == RES_OK && length > 0 && length < LCD_BYTES)
        std::memset(g_data_buffer + length, 0, LCD_BYTES - length);
    if (result == RES_OK) {
        if (destination == COPY_SMALL || destination == COPY_LARGE)
            result = copy_print(cx, destination, row);
        else
            result = copy_store(cx, destination, row);
    }
    frontend_row_status(cx, row, result_word(result));
    serial_flush(link);
    serial_pause(link);
    return result;
}
