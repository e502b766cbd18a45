// copydisplay_screen.cpp: the CopyDisplay screen, which asks the calculator
// for a copy of its display and prints it (small or large) or stores it as
// a TIFF or EPS file, one copy per F1 until Escape.
//
// Each copy takes one line of the status window: "COPYDISP", the kind of
// copy and its status word. The screen image lands at the start of the data
// buffer; an empty reply leaves the last image there. After every copy the
// line is emptied and the program pauses 36 ticks, so the calculator is
// back at rest before the next request.
#include <cstring>

#include "core/eps_writer.h"
#include "core/lcd_image.h"
#include "core/link.h"
#include "screens/port_boxes.h"
#include "screens/receive_screen.h"
#include "core/result.h"
#include "core/serial.h"
#include "core/tiff_writer.h"
#include "core/printer.h"
#include "core/printer_image.h"
#include "app/app.h"
#include "app/hooks.h"
#include "ui/keycode.h"
#include "screens/menus.h"
#include "screens/screens.h"
#include "app/state.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "core/filelist.h"
#include "core/naming.h"
#include "core/varfile.h"

enum : int { COPY_SMALL = 0, COPY_LARGE = 1, COPY_TIFF = 2, COPY_EPS = 3 };

static const struct {
    const char* bar;
    const char* kind;
} g_copy_destinations[] = {
    {"Printer (small)", "SMALL"},
    {"Printer (large)", "LARGE"},
    {"TIFF file", "TIFF"},
    {"EPS file", "EPS"},
};

// Writes text at client column col of status-window line line.
static void copy_put(int line, int col, const char* text) {
    win_print(g_win_status, 1 + col, 1 + line, LIGHTGRAY, BLACK, text);
}

// Prints the image at the start of the data buffer. Gives a result code.
static int16_t copy_print(int destination, int line) {
    if (printer_wait_ready() != 0) return R_PRINTER;
    copy_put(line, 21, "Printing ");
    build_print_image(g_data_buffer, 1);
    abort_arm();
    bool failed = false;
    if (g_printer_needs_init) {
        failed = printer_init() != 0;
        if (!failed) g_printer_needs_init = 0;
    }
    if (!failed) failed = print_line_feed() != 0;
    if (!failed) failed = print_image(destination == COPY_LARGE, g_printer_type) != 0;
    int16_t result = R_OK;
    if (failed) {
        g_printer_needs_init = 1;
        result = g_user_abort ? R_ABORT : R_PRINTER;
    }
    print_page_end();
    g_lines_on_page = 0;
    abort_disarm();
    if (printer_end_job() != 0 && result == R_OK) {
        g_printer_needs_init = 1;
        result = R_PRINTER;
    }
    return result;
}

// Stores the image at the start of the data buffer as a file. Gives a result code.
static int16_t copy_store(int destination, int line) {
    char name[FILE_NAME_SIZE];
    if (prompt_file_name(name, "COPYDISP") != 0) return R_SKIPPED;
    status_line_name(line, name);
    copy_put(line, 21, "Storing  ");
    std::strcat(name, destination == COPY_TIFF ? ".TIF" : ".EPS");
    if (destination == COPY_TIFF) return write_tiff(name, g_data_buffer, line);
    return write_eps(name, g_data_buffer, line);
}

// Makes one copy on status-window line *line and moves to the next line.
static void copy_one(int destination, int* line) {
    // No rows are kept: each copy goes on the line below the last one.
    int16_t top = 0;
    *line = win_status_line(*line, &top);
    copy_put(*line, 4, "COPYDISP");
    copy_put(*line, 13, g_copy_destinations[destination].kind);
    copy_put(*line, 21, "Receiving");
    serial_flush();
    abort_arm();
    uint16_t length = 0;
    int16_t result = link_request_screen(g_data_buffer, DATA_BUFFER_SIZE, &length);
    abort_disarm();
    if (result == R_OK) {
        if (destination == COPY_SMALL || destination == COPY_LARGE)
            result = copy_print(destination, *line);
        else
            result = copy_store(destination, *line);
    }
    copy_put(*line, 21, status_word(result));
    ++*line;
    serial_flush();
    serial_pause();
}

uint16_t run_copydisplay_screen() {
    g_lines_on_page = 0;
    int destination = menus_pull(MENU_COPYDISPLAY);
    if (destination < 0) return menus_sideways();
    if (destination > COPY_EPS) return 0;
    if (port_check_with_boxes() != 0) return 0;
    receive_key_bar("Copy Display to", g_copy_destinations[destination].bar);
    bar_key(2, "F1-Copy Display", 5, "C");
    status_window_open();
    int line = 0;
    for (;;) {
        uint16_t key = keycode_read();
        if (key == KC_ESC) break;
        if (key == 'C' || key == KEY_F1) copy_one(destination, &line);
    }
    win_hide(g_win_status);
    bar_clear();
    app_main_bar();
    return 0;
}
