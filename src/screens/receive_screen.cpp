// receive_screen.cpp: the Receive screen, which takes every variable the
// calculator sends into the data buffer and then stores them: all in one
// group file, one variable file each, or straight to the printer.
//
// Model: two phases. While the calculator talks, each offered variable gets
// a StatusRow ("Received       " once its data are in) and nothing is
// written anywhere; any link failure ends the transfer and stores nothing.
// Only when the calculator is done (end of transmission, a completed backup
// or screen image, a refusal) are the rows stored, in order, walking the
// entries that lie back to back in the data buffer. Screen images go to a
// TIFF or EPS file through the "Save the PrtScrn data to:" question.
//
// A received name that could not name a file (none, more than 8
// characters, or a "/") is settled with the user before anything is
// written: the entry in the buffer gets the new name, and the entries
// behind it move with it.
#include <cstring>

#include "core/eps_writer.h"
#include "core/lcd_image.h"
#include "core/link.h"
#include "screens/port_boxes.h"
#include "screens/prtscrn_dialog.h"
#include "core/receive_next.h"
#include "screens/receive_screen.h"
#include "core/result.h"
#include "core/serial.h"
#include "core/tiff_writer.h"
#include "core/listing.h"
#include "core/printer.h"
#include "app/app.h"
#include "app/hooks.h"
#include "ui/msgbox.h"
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

enum : int { TO_GROUP = 0, TO_PRINTER = 1, TO_FILES = 2 };

static const char* const g_receive_destinations[] = {"a Group File", "the Printer", "Individual Files"};

// Rows for variables; the last two places are kept for a group's closing rows.
constexpr int RECEIVE_ROWS_MAX = STATUS_ROWS_MAX - 2;
static_assert(RECEIVE_ROWS_MAX == 500, "the notice of a full table names the number");

struct ReceiveJob {
    int destination;
    int rows;          // StatusRows in use
    uint16_t end;      // end of the received entries in the data buffer
    bool rows_full;    // a variable was refused because no row was left for it
};

// The status-window line of a row, or -1 when it is scrolled away.
static int receive_line(int row) { return row - g_list.top; }

// Shows a word in the status column of a row.
static void receive_show(int row, const char* word) {
    const StatusRow& r = g_status_rows[row];
    status_line_write(receive_line(row), r.name, r.kind, word);
}

// Gives a row its result and shows its status word.
static void receive_set(int row, int16_t result) {
    g_status_rows[row].status = result;
    receive_show(row, status_word(result));
}

// Appends a row, scrolling the status window when it would fall below it.
static int receive_add_row(ReceiveJob* job, int16_t status, int16_t kind, uint16_t size, const char* name) {
    int row = job->rows++;
    std::memset(&g_status_rows[row], 0, sizeof g_status_rows[row]);
    g_status_rows[row].status = status;
    g_status_rows[row].kind = kind;
    g_status_rows[row].size = size;
    std::strncpy(g_status_rows[row].name, name, sizeof g_status_rows[row].name - 1);
    win_status_line(row, &g_list.top);
    return row;
}

// The information box with its first line; shown at column 20, row 14.
static void receive_box(const char* line) {
    win_clear(g_win_info, nullptr, WHITE, BLUE, ' ');
    win_print(g_win_info, 4, 1, WHITE, BLUE, line);
    win_print(g_win_info, 4, 4, WHITE, BLUE, "Press the ESC key to cancel.");
    win_show(g_win_info, 20, 14, 1);
}

// Takes variables until the transfer is over; gives true when it failed.
static bool receive_transfer(ReceiveJob* job) {
    receive_reset();
    for (;;) {
        abort_arm();
        int16_t r = receive_next();
        abort_disarm();
        serial_flush();
        if (job->rows > 0) {
            StatusRow& last = g_status_rows[job->rows - 1];
            last.status = r != R_OK ? r : int16_t{R_RECEIVED};
            last.size = g_receiver.entry_size;
            job->end = g_receiver.write_pos;
        }
        if (r != R_OK) return true;
        if (!g_receiver.pending) return false;
        int16_t kind = kind_of_type(g_receiver.pending_type);
        bool refuse = kind < 0 || (kind == KIND_BACKUP && job->destination != TO_FILES);
        if (job->rows == RECEIVE_ROWS_MAX) {
            link_refuse();   // no row left to show it: the calculator is told at once
            job->rows_full = true;
            return false;
        }
        int row = receive_add_row(job, R_RECEIVED, kind, 0, g_receiver.display_name);
        if (refuse) {
            int16_t rr = link_refuse();
            g_status_rows[row].status = rr != R_OK ? rr : int16_t{R_NOT_ACCEPTED};
            g_status_rows[row].size = 0;
            g_receiver.pending = 0;
            return false;
        }
    }
}

// Tells the user that the variables beyond the last row were refused, and
// waits for a key.
static void receive_rows_full_box() {
    static const MsgboxLine lines[] = {{3, 1, "Only 500 variables can be received"},
                                       {3, 2, "at one time; the rest were refused."},
                                       {6, 4, "Press any key to continue."}};
    msgbox_show(g_win_error, lines, 3);
}

// True when the entry's own name could not name a file.
static bool receive_name_unusable(const uint8_t* entry) {
    size_t n = entry[5];
    if (n < 1 || n > VAR_NAME_MAX) return true;
    return std::memchr(entry + 6, '/', n) != nullptr || std::memchr(entry + 6, 0, n) != nullptr;
}

// Replaces the name inside the entry of row at pos, moving every entry
// behind it. Gives R_OK, or R_TOO_LARGE when the buffer has no room.
static int16_t receive_put_name(ReceiveJob* job, int row, uint16_t pos, const char* name) {
    uint8_t* entry = g_data_buffer + pos;
    int old_n = entry[5], n = static_cast<int>(std::strlen(name)), delta = n - old_n;
    if (job->end + delta > static_cast<int>(DATA_BUFFER_SIZE)) return R_TOO_LARGE;
    uint16_t from = static_cast<uint16_t>(pos + 6 + old_n);
    std::memmove(entry + 6 + n, g_data_buffer + from, job->end - from);
    std::memcpy(entry + 6, name, n);
    entry[5] = static_cast<uint8_t>(n);
    var_put_word(entry, static_cast<uint16_t>(var_word(entry) + delta));
    job->end = static_cast<uint16_t>(job->end + delta);
    StatusRow& r = g_status_rows[row];
    r.size = static_cast<uint16_t>(r.size + delta);
    std::memset(r.name, 0, sizeof r.name);
    std::memcpy(r.name, name, n);
    status_line_name(receive_line(row), name);
    return R_OK;
}

// Settles an unusable received name with the user before the row is
// stored: gives R_OK (the entry now has a usable name), R_SKIPPED,
// R_NOT_ACCEPTED or R_TOO_LARGE.
static int16_t receive_settle_name(ReceiveJob* job, int row, uint16_t pos) {
    const StatusRow& r = g_status_rows[row];
    if (is_range_kind(r.kind) || r.kind == KIND_BACKUP || r.kind == KIND_LCD) return R_OK;
    if (!receive_name_unusable(g_data_buffer + pos)) return R_OK;
    int16_t choice = name_error_dialog(NAME_INVALID, r.name);
    for (;;) {
        if (choice == CHOICE_SKIP) return R_SKIPPED;
        if (choice == CHOICE_EXIT) return R_NOT_ACCEPTED;
        char typed[VAR_NAME_MAX + 1];
        if (prompt_file_name(typed) != 0) return R_SKIPPED;
        int16_t check = check_name(typed, r.kind);
        if (check == NAME_USABLE) return receive_put_name(job, row, pos, typed);
        choice = name_error_dialog(check, typed);
    }
}

// Takes a row's entry out of the buffer (a variable left out of the group).
static void receive_drop_entry(ReceiveJob* job, int row, uint16_t pos) {
    uint16_t size = g_status_rows[row].size;
    std::memmove(g_data_buffer + pos, g_data_buffer + pos + size, job->end - pos - size);
    job->end = static_cast<uint16_t>(job->end - size);
    g_status_rows[row].size = 0;
}

// Stores the screen image of the row at pos as a TIFF or EPS file named
// after the row. Gives a result code.
static int16_t receive_store_screen(int row, uint16_t pos) {
    static uint8_t image[LCD_BYTES];
    const uint8_t* entry = g_data_buffer + pos;
    const uint8_t* data_word = entry + 2 + var_word(entry);
    lcd_image_take(data_word + 2, var_word(data_word), image);
    int16_t choice = prtscrn_dialog();
    if (choice == PRTSCRN_SKIP) return R_SKIPPED;
    StatusRow& r = g_status_rows[row];
    r.kind = choice == PRTSCRN_TIFF ? KIND_TIFF : KIND_EPS;
    receive_show(row, "Storing ");
    char name[FILE_NAME_SIZE];
    std::strcpy(name, r.name);
    if (choice == PRTSCRN_TIFF) {
        std::strcat(name, ".TIF");
        return write_tiff(name, image, receive_line(row), row);
    }
    std::strcat(name, ".EPS");
    return write_eps(name, image, receive_line(row), row);
}

// True for the results after which no further row is stored.
static bool receive_stops(int16_t result) {
    return result == R_DISK_FULL || result == R_DISK_ERROR || result == R_PRINTER || result == R_NOT_ACCEPTED ||
           result == R_ABORT;
}

// Stores everything received in one group file (screen images apart).
static void receive_to_group(ReceiveJob* job) {
    int received = job->rows;
    uint16_t pos = 0;
    uint32_t total = 0;
    for (int row = 0; row < received; ++row) {
        StatusRow& r = g_status_rows[row];
        if (r.status != R_RECEIVED) continue;
        if (r.kind == KIND_LCD) {
            receive_show(row, "Storing ");
            receive_set(row, receive_store_screen(row, pos));
            pos = static_cast<uint16_t>(pos + r.size);
            continue;
        }
        int16_t settled = receive_settle_name(job, row, pos);
        if (settled == R_SKIPPED) {
            receive_drop_entry(job, row, pos);
            receive_set(row, R_SKIPPED);
            continue;
        }
        if (settled != R_OK) {
            for (int i = row; i < received; ++i)
                if (g_status_rows[i].status == R_RECEIVED) receive_set(i, settled);
            return;
        }
        pos = static_cast<uint16_t>(pos + r.size);
        total += r.size;
    }
    if (total == 0) return;
    char name[FILE_NAME_SIZE];
    int16_t result = R_SKIPPED;
    if (prompt_file_name(name) == 0) {
        receive_add_row(job, R_BLANK, KIND_BLANK, 0, "        ");
        int group = receive_add_row(job, R_RECEIVED, KIND_GROUP, static_cast<uint16_t>(total), name);
        std::strcat(name, ".47g");
        for (int row = 0; row < job->rows; ++row)
            if (g_status_rows[row].status == R_RECEIVED && g_status_rows[row].kind != KIND_LCD)
                receive_show(row, "Storing ");
        result = save_var_file(name, g_data_buffer, static_cast<uint16_t>(total), KIND_GROUP, group,
                               receive_line(group));
    }
    for (int row = 0; row < job->rows; ++row)
        if (g_status_rows[row].status == R_RECEIVED && g_status_rows[row].kind != KIND_LCD) receive_set(row, result);
}

// Stores one row as a file of its own. Gives a result code.
static int16_t receive_file_row(ReceiveJob* job, int row, uint16_t pos) {
    StatusRow& r = g_status_rows[row];
    if (r.kind == KIND_LCD) return receive_store_screen(row, pos);
    int16_t result = receive_settle_name(job, row, pos);
    if (result != R_OK) return result;
    char name[FILE_NAME_SIZE];
    file_name_of(static_cast<int16_t>(row), name, sizeof name, FROM_STATUS_ROWS);
    return save_var_file(name, g_data_buffer + pos, r.size, r.kind, row, receive_line(row));
}

// Prints one row as its listing, again while the user asks to retry after
// a printer error. Gives a result code.
static int16_t receive_print_row(ReceiveJob*, int row, uint16_t pos) {
    if (printer_wait_ready() != 0) return R_PRINTER;
    if (g_printer_needs_init) {
        if (printer_init() != 0) return R_PRINTER;
        g_printer_needs_init = 0;
    }
    for (;;) {
        const uint8_t* at = g_data_buffer + pos;
        int16_t result = print_var_file(LISTING_FROM_BUFFER, g_status_rows[row].kind, &at);
        if (result != R_PRINTER || ask_printer_error() != 0) return result;
    }
}

// Stores the received rows one by one in order, showing word while each is
// stored, until a result that ends the storing.
static void receive_store_rows(ReceiveJob* job, const char* word, int16_t (*store)(ReceiveJob*, int, uint16_t)) {
    uint16_t pos = 0;
    for (int row = 0; row < job->rows; ++row) {
        uint16_t size = g_status_rows[row].size;
        if (g_status_rows[row].status == R_RECEIVED) {
            receive_show(row, word);
            int16_t result = store(job, row, pos);
            receive_set(row, result);
            if (receive_stops(result)) return;
            size = g_status_rows[row].size;   // a new name may have changed it
        }
        pos = static_cast<uint16_t>(pos + size);
    }
}

// Prints the received variables as they are laid out in the listings. When
// the end of the job says its output was lost, no row printed in it is done.
static void receive_to_printer(ReceiveJob* job) {
    g_lines_on_page = 0;
    receive_store_rows(job, "Printing", receive_print_row);
    if (g_lines_on_page != 0) {
        print_page_end();
        g_lines_on_page = 0;
    }
    if (printer_end_job() == 0) return;
    g_printer_needs_init = 1;
    for (int row = 0; row < job->rows; ++row)
        if (g_status_rows[row].status == R_OK) receive_set(row, R_PRINTER);
}

// Puts the list state on the status rows and draws them.
static void receive_list_rows(const ReceiveJob* job) {
    int last = job->rows - 1;
    g_list.first = 0;
    g_list.count = static_cast<int16_t>(job->rows);
    g_list.last = g_list.current = g_list.bottom = static_cast<int16_t>(last);
    g_list.top = static_cast<int16_t>(last > LIST_VISIBLE_ROWS - 1 ? last - (LIST_VISIBLE_ROWS - 1) : 0);
    list_draw_rows();
}

void receive_key_bar(const char* title, const char* destination) {
    bar_clear();
    bar_title(title);
    put_text(36, 1, WHITE, BLACK, destination);
    bar_key(62, "ESC-Exit", 0, nullptr);
}

uint16_t run_receive_screen() {
    int destination = menus_pull(MENU_RECEIVE);
    serial_flush();
    if (destination < 0) return menus_sideways();
    if (destination > TO_FILES) return 0;
    if (port_check_with_boxes() != 0) return 0;
    receive_key_bar("Receive Data to", g_receive_destinations[destination]);
    list_state_save();
    status_window_open();

    ReceiveJob job{destination, 0, 0, false};
    g_list.top = 0;
    receive_box("READY for data...");
    abort_arm();
    int16_t ready = serial_wait_data();
    abort_disarm();
    win_hide(g_win_info);
    if (ready == R_OK) {
        receive_box("RECEIVING data...");
        bool failed = receive_transfer(&job);
        win_hide(g_win_info);
        if (job.rows > 0) receive_list_rows(&job);
        if (job.rows_full) receive_rows_full_box();
        if (failed) {
            serial_flush();
            serial_pause();
        } else if (destination == TO_GROUP) {
            receive_to_group(&job);
        } else if (destination == TO_FILES) {
            receive_store_rows(&job, "Storing ", receive_file_row);
        } else {
            receive_to_printer(&job);
        }
    }
    if (job.rows == 0) {
        win_print(g_win_status, 5, 1, LIGHTGRAY, BLACK, "No files were received.");
        while (keycode_read() != KC_ESC) {
        }
    } else {
        g_list.count = static_cast<int16_t>(job.rows);
        g_list.last = g_list.current = g_list.bottom = static_cast<int16_t>(job.rows - 1);
        results_view();
    }
    win_hide(g_win_status);
    list_state_restore();
    bar_clear();
    app_main_bar();
    return 0;
}
