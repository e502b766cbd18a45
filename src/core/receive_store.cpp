// receive_store.cpp: the transfer phase and the three ways of storing
// what was received (see receive_store.h).
#include "core/receive_store.h"

#include <cstring>

#include "core/copy_display.h"
#include "core/filelist.h"
#include "core/lcd_image.h"
#include "core/link.h"
#include "core/link_line.h"
#include "core/listing.h"
#include "core/naming.h"
#include "core/print_job.h"
#include "core/printer.h"
#include "core/receive_next.h"
#include "core/activity.h"
#include "core/result.h"
#include "core/serial.h"
#include "platform/keyboard.h"

// Gives a row its result and shows its status word.
static void receive_set(const CoreContext& cx, int row, int16_t result) { job_rows_result(cx, row, result); }

// Appends a row; the front end may make room for it.
static int receive_add_row(const CoreContext& cx, ReceiveJob* job, int16_t status, int16_t kind, uint16_t size,
                           const char* name) {
    int row = job->rows++;
    std::memset(&cx.rows->row[row], 0, sizeof cx.rows->row[row]);
    cx.rows->row[row].status = status;
    cx.rows->row[row].kind = kind;
    cx.rows->row[row].size = size;
    std::memcpy(cx.rows->row[row].name, name, strnlen(name, sizeof cx.rows->row[row].name - 1));   // zeros after it
    frontend_row_added(cx, row);
    return row;
}

int16_t receive_wait(Link& link) {
    kbd_abort_arm();
    int16_t ready = serial_wait_data(link);
    kbd_abort_disarm();
    return ready;
}

// The most an entry may hold where it becomes a variable file (alone, or
// all entries together in a group): a file of it must stay below the
// DataBuffer's size, or it could not be read back.
static uint16_t receive_entry_max(int destination) {
    return destination == RECEIVE_TO_PRINTER ? 0 : static_cast<uint16_t>(RECEIVE_ENTRY_MAX);
}

// Whether the pending offer can be taken where it goes: its announced
// entry (header and data) must fit the buffer with its checksum, and the
// file it makes (the group's, for a group) must stay below the buffer's
// size. Backups announce no size (their blocks are held to the limit as
// they come) and screen images never become variable files. Sets the
// job's too_large or buffer_full and gives false when it cannot.
static bool receive_offer_fits(Link& link, ReceiveJob* job, int16_t kind) {
    const Receiver& rx = link.receiver;
    if (kind == KIND_BACKUP) return true;
    const uint8_t* header = receive_buffer(link) + rx.entry_start + 2;
    uint32_t entry = rx.header_size + 2u + var_word(header);
    uint32_t room_end = rx.entry_start + entry + LINK_SUM_SIZE;
    uint32_t file_data = job->destination == RECEIVE_TO_GROUP ? rx.entry_start + entry : entry;
    bool file_fits = kind == KIND_LCD || job->destination == RECEIVE_TO_PRINTER || file_data <= RECEIVE_ENTRY_MAX;
    if (!file_fits) {
        job->too_large = static_cast<uint32_t>(file_data + VAR_FILE_OVERHEAD);
        return false;
    }
    job->buffer_full = room_end > DATA_BUFFER_SIZE;
    return !job->buffer_full;
}

// Ends the transfer with a refusal of the pending offer on its own row.
static void receive_refuse_row(const CoreContext& cx, Link& link, int row, int16_t reason) {
    int16_t rr = link_refuse(link);
    cx.rows->row[row].status = rr != RES_OK ? rr : reason;
    cx.rows->row[row].size = 0;
    link.receiver.pending = 0;
}

static int16_t receive_file_row(const CoreContext& cx, ReceiveJob* job, int row, uint16_t pos);
static bool receive_stops(int16_t result);

// A transfer whose variables are stored as they come (individual files).
struct ReceiveKeep {
    const CoreContext* cx;
    Link* link;
    ReceiveJob* job;
    int kept_rows = 0;   // the rows stored (or left unstored) as they came: final
};

// The receiver's data_in: the variable of the last row is in whole. It is
// stored at once, before the calculator goes on (so a failure later in
// the transfer takes it back no more, and a calculator that then stays
// silent leaves it stored), and taken out of the buffer, where the next
// offer begins again.
static void receive_keep(void* ctx) {
    auto* k = static_cast<ReceiveKeep*>(ctx);
    const CoreContext& cx = *k->cx;
    ReceiveJob* job = k->job;
    Receiver& rx = k->link->receiver;
    int row = job->rows - 1;
    if (row < 0) return;
    StatusRow& last = cx.rows->row[row];
    last.status = RES_RECEIVED;
    last.size = rx.entry_size;
    job->end = rx.write_pos;
    if (!job->store_stopped) {
        frontend_row_status(cx, row, activity_word(ACTIVITY_STORING));
        int16_t result = receive_file_row(cx, job, row, rx.entry_start);
        job_rows_result(cx, row, result);
        if (receive_stops(result)) job->store_stopped = true;
        if (job->kept) job->kept(job->kept_ctx, row);
    }
    k->kept_rows = job->rows;
    rx.entry_start = 0;
    rx.write_pos = 0;
    job->end = 0;
}

// Takes variables until the transfer is over (see receive_transfer).
static bool receive_take(const CoreContext& cx, Link& link, ReceiveJob* job, ReceiveKeep* keep) {
    Receiver& rx = link.receiver;
    for (;;) {
        kbd_abort_arm();
        int16_t r = receive_next(link);
        kbd_abort_disarm();
        serial_flush(link);
        // The last row gets its outcome, unless it was stored as it came.
        if (job->rows > keep->kept_rows) {
            StatusRow& last = cx.rows->row[job->rows - 1];
            // A dropped variable stays not accepted, and keeps no room in the buffer.
            bool dropped = last.status == RES_NOT_ACCEPTED;
            last.status = r != RES_OK ? r : dropped ? int16_t{RES_NOT_ACCEPTED} : int16_t{RES_RECEIVED};
            last.size = dropped ? 0 : rx.entry_size;
            job->end = rx.write_pos;
        }
        job->result = r;
        if (r != RES_OK) return true;
        if (!rx.pending) return false;
        int16_t kind = kind_of_type(rx.pending_type);
        bool refuse = kind == KIND_BACKUP && job->destination != RECEIVE_TO_FILES;
        if (job->rows == RECEIVE_ROWS_MAX) {
            link_refuse(link);   // no row left to show it: the calculator is told at once
            job->rows_full = true;
            return false;
        }
        // A variable without a file kind cannot be kept, but refusing it
        // would end the calculator's whole sending: its data are taken and
        // dropped, and the calculator goes on with the next one.
        if (kind < 0) {
            receive_add_row(cx, job, RES_NOT_ACCEPTED, kind, 0, rx.display_name);
            rx.discard = true;
            continue;
        }
        int row = receive_add_row(cx, job, RES_RECEIVED, kind, 0, rx.display_name);
        if (refuse) {
            receive_refuse_row(cx, link, row, RES_NOT_ACCEPTED);
            return false;
        }
        // A variable that would make a file too large to read back is
        // refused before its data come.
        if (!receive_offer_fits(link, job, kind)) {
            receive_refuse_row(cx, link, row, RES_TOO_LARGE);
            return false;
        }
    }
}

bool receive_transfer(const CoreContext& cx, Link& link, ReceiveJob* job) {
    job->result = RES_OK;
    job->too_large = 0;
    job->buffer_full = false;
    job->buffer = receive_buffer(link);
    if (!cx.rows) return true;   // nothing to record the variables in: nothing is taken
    link.receiver.entry_max = receive_entry_max(job->destination);
    receive_reset(link);
    ReceiveKeep keep{&cx, &link, job};
    if (job->store_each && job->destination == RECEIVE_TO_FILES) {
        link.receiver.data_in = receive_keep;
        link.receiver.data_in_ctx = &keep;
    }
    bool failed = receive_take(cx, link, job, &keep);
    link.receiver.data_in = nullptr;
    link.receiver.data_in_ctx = nullptr;
    return failed;
}

// True when the entry's own name could not name a file.
static bool receive_name_unusable(const uint8_t* entry) {
    size_t n = entry[5];
    if (n < 1 || n > VAR_NAME_MAX) return true;
    return std::memchr(entry + 6, '/', n) != nullptr || std::memchr(entry + 6, 0, n) != nullptr;
}

// Replaces the name inside the entry of row at pos, moving every entry
// behind it. Gives RES_OK, or RES_TOO_LARGE when the buffer has no room.
static int16_t receive_put_name(const CoreContext& cx, ReceiveJob* job, int row, uint16_t pos, const char* name) {
    uint8_t* entry = job->buffer + pos;
    int old_n = entry[5], n = static_cast<int>(std::strlen(name)), delta = n - old_n;
    if (job->end + delta > static_cast<int>(DATA_BUFFER_SIZE)) return RES_TOO_LARGE;
    uint16_t from = static_cast<uint16_t>(pos + 6 + old_n);
    std::memmove(entry + 6 + n, job->buffer + from, job->end - from);
    std::memcpy(entry + 6, name, n);
    entry[5] = static_cast<uint8_t>(n);
    var_put_word(entry, static_cast<uint16_t>(var_word(entry) + delta));
    job->end = static_cast<uint16_t>(job->end + delta);
    StatusRow& r = cx.rows->row[row];
    r.size = static_cast<uint16_t>(r.size + delta);
    std::memset(r.name, 0, sizeof r.name);
    std::memcpy(r.name, name, n);
    frontend_row_name(cx, row);
    return RES_OK;
}

// Settles an unusable received name with the front end before the row is
// stored: gives RES_OK (the entry now has a usable name), RES_SKIPPED,
// RES_NOT_ACCEPTED or RES_TOO_LARGE.
static int16_t receive_settle_name(const CoreContext& cx, ReceiveJob* job, int row, uint16_t pos) {
    const StatusRow& r = cx.rows->row[row];
    if (kind_is_range(r.kind) || r.kind == KIND_BACKUP || r.kind == KIND_LCD) return RES_OK;
    if (!receive_name_unusable(job->buffer + pos)) return RES_OK;
    int16_t choice = frontend_bad_name(cx, NAME_INVALID, r.name);
    for (;;) {
        if (choice == CHOICE_SKIP) return RES_SKIPPED;
        if (choice == CHOICE_EXIT) return RES_NOT_ACCEPTED;
        char typed[NAME_ASK_SIZE];
        if (!frontend_new_name(cx, NAME_ASK_VARIABLE, nullptr, typed)) return RES_SKIPPED;
        int16_t check = naming_check(typed, r.kind);
        if (check == NAME_USABLE) return receive_put_name(cx, job, row, pos, typed);
        choice = frontend_bad_name(cx, check, typed);
    }
}

// Takes a row's entry out of the buffer (a variable left out of the group).
static void receive_drop_entry(const CoreContext& cx, ReceiveJob* job, int row, uint16_t pos) {
    uint16_t size = cx.rows->row[row].size;
    std::memmove(job->buffer + pos, job->buffer + pos + size, job->end - pos - size);
    job->end = static_cast<uint16_t>(job->end - size);
    cx.rows->row[row].size = 0;
}

// Stores the screen image of the row at pos as a TIFF or EPS file named
// after the row. Gives a result code.
static int16_t receive_store_screen(const CoreContext& cx, const ReceiveJob* job, int row, uint16_t pos) {
    uint8_t image[LCD_BYTES];
    const uint8_t* entry = job->buffer + pos;
    const uint8_t* data_word = entry + 2 + var_word(entry);
    lcd_image_take(data_word + 2, var_word(data_word), image);
    int16_t choice = frontend_screen_image(cx);
    if (choice == IMAGE_TO_SKIP) return RES_SKIPPED;
    StatusRow& r = cx.rows->row[row];
    // A PNG keeps the row's kind of a screen image: no kind names PNG files.
    if (choice != IMAGE_TO_PNG) r.kind = choice == IMAGE_TO_TIFF ? KIND_TIFF : KIND_EPS;
    frontend_row_status(cx, row, activity_word(ACTIVITY_STORING));
    char name[FILE_NAME_SIZE];
    std::strcpy(name, r.name);
    return copy_display_write_image(cx, name, choice, image, row);
}

// True for the results after which no further row is stored.
static bool receive_stops(int16_t result) {
    return result == RES_DISK_FULL || result == RES_DISK_ERROR || result == RES_PRINTER || result == RES_NOT_ACCEPTED ||
           result == RES_ABORT;
}

// Stores everything received in one group file (screen images apart).
static void receive_to_group(const CoreContext& cx, ReceiveJob* job) {
    int received = job->rows;
    uint16_t pos = 0;
    uint32_t total = 0;
    for (int row = 0; row < received; ++row) {
        StatusRow& r = cx.rows->row[row];
        if (r.status != RES_RECEIVED) continue;
        if (r.kind == KIND_LCD) {
            frontend_row_status(cx, row, activity_word(ACTIVITY_STORING));
            receive_set(cx, row, receive_store_screen(cx, job, row, pos));
            pos = static_cast<uint16_t>(pos + r.size);
            continue;
        }
        int16_t settled = receive_settle_name(cx, job, row, pos);
        if (settled == RES_SKIPPED) {
            receive_drop_entry(cx, job, row, pos);
            receive_set(cx, row, RES_SKIPPED);
            continue;
        }
        if (settled != RES_OK) {
            for (int i = row; i < received; ++i)
                if (cx.rows->row[i].status == RES_RECEIVED) receive_set(cx, i, settled);
            return;
        }
        pos = static_cast<uint16_t>(pos + r.size);
        total += r.size;
    }
    if (total == 0) return;
    char name[FILE_NAME_SIZE];
    int16_t result = RES_SKIPPED;
    if (frontend_new_name(cx, NAME_ASK_VARIABLE, nullptr, name)) {
        receive_add_row(cx, job, RES_BLANK, KIND_BLANK, 0, "        ");
        int group = receive_add_row(cx, job, RES_RECEIVED, KIND_GROUP, static_cast<uint16_t>(total), name);
        std::strcat(name, ".47g");
        for (int row = 0; row < job->rows; ++row)
            if (cx.rows->row[row].status == RES_RECEIVED && cx.rows->row[row].kind != KIND_LCD)
                frontend_row_status(cx, row, activity_word(ACTIVITY_STORING));
        result = varfile_save(cx, name, job->buffer, static_cast<uint16_t>(total), KIND_GROUP, group);
    }
    for (int row = 0; row < job->rows; ++row)
        if (cx.rows->row[row].status == RES_RECEIVED && cx.rows->row[row].kind != KIND_LCD)
            receive_set(cx, row, result);
}

// Stores one row as a file of its own. Gives a result code.
static int16_t receive_file_row(const CoreContext& cx, ReceiveJob* job, int row, uint16_t pos) {
    StatusRow& r = cx.rows->row[row];
    if (r.kind == KIND_LCD) return receive_store_screen(cx, job, row, pos);
    int16_t result = receive_settle_name(cx, job, row, pos);
    if (result != RES_OK) return result;
    char name[FILE_NAME_SIZE];
    job_rows_file_name(r, name, sizeof name);
    return varfile_save(cx, name, job->buffer + pos, r.size, r.kind, row);
}

// Prints one row as its listing, again while the front end asks to retry
// after a printer error. Gives a result code.
static int16_t receive_print_row(const CoreContext& cx, ReceiveJob* job, int, uint16_t pos) {
    if (print_job_ready(cx) != RES_OK || print_job_init(cx) != RES_OK) return RES_PRINTER;
    return print_job_entry(cx, job->buffer + pos, job->buffer + DATA_BUFFER_SIZE);
}

using ReceiveRowStore = int16_t (*)(const CoreContext&, ReceiveJob*, int, uint16_t);

// Stores the received rows one by one in order, showing word while each is
// stored, until a result that ends the storing.
static void receive_store_rows(const CoreContext& cx, ReceiveJob* job, const char* word, ReceiveRowStore store) {
    uint16_t pos = 0;
    for (int row = 0; row < job->rows; ++row) {
        uint16_t size = cx.rows->row[row].size;
        if (cx.rows->row[row].status == RES_RECEIVED) {
            frontend_row_status(cx, row, word);
            int16_t result = store(cx, job, row, pos);
            receive_set(cx, row, result);
            if (receive_stops(result)) return;
            size = cx.rows->row[row].size;   // a new name may have changed it
        }
        pos = static_cast<uint16_t>(pos + size);
    }
}

// Prints the received variables as they are laid out in the listings. When
// the end of the job says its output was lost, no row printed in it is done.
static void receive_to_printer(const CoreContext& cx, ReceiveJob* job) {
    print_job_begin(cx);
    receive_store_rows(cx, job, activity_word(ACTIVITY_PRINTING), receive_print_row);
    if (print_job_end(cx) == RES_OK) return;
    for (int row = 0; row < job->rows; ++row)
        if (cx.rows->row[row].status == RES_OK) receive_set(cx, row, RES_PRINTER);
}

void receive_store(const CoreContext& cx, ReceiveJob* job) {
    if (!cx.rows) return;
    // Stored as they came: what is left unstored stays so.
    if (job->store_each && job->destination == RECEIVE_TO_FILES) return;
    if (job->destination == RECEIVE_TO_GROUP)
        receive_to_group(cx, job);
    else if (job->destination == RECEIVE_TO_FILES)
        receive_store_rows(cx, job, activity_word(ACTIVITY_STORING), receive_file_row);
    else
        receive_to_printer(cx, job);
}
