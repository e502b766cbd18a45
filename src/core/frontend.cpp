// frontend.cpp: the cautious answers of a missing front end, and the
// checks that keep an answer among those offered.
#include "core/frontend.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/job_rows.h"
#include "core/naming.h"
#include "core/result.h"
#include "platform/crit_error.h"
#include "platform/dosfile.h"

// Stands between the rules and whatever front end runs them. The Frontend members here are the
// defaults used where a subclass overrides nothing: questions get a declining answer, reports do
// nothing. A rule's question goes through a free function that first tests cx.frontend, then
// passes the call on and replaces an answer outside the offered set. Progress reports take a row
// index, which is turned into the row itself before the front end sees it. The core_* functions at
// the end read cx.config in the same spirit, with fallbacks for a null configuration.
int16_t Frontend::file_exists(const char*, const char*, bool) { return CHOICE_SKIP; }
int16_t Frontend::bad_name(int16_t, const char*) { return CHOICE_SKIP; }
bool Frontend::new_name(NameAsk, const char*, char*) { return false; }
bool Frontend::disk_error(const DiskError&, bool) { return false; }
bool Frontend::printer_not_ready() { return false; }
bool Frontend::printer_failed() { return false; }
void Frontend::printer_lost() {}
void Frontend::data_dir_lost(const char*, int) {}
int16_t Frontend::screen_image() { return IMAGE_TO_SKIP; }
bool Frontend::stop_requested() { return false; }
void Frontend::row_added(int, const StatusRow&) {}
void Frontend::row_status(int, const StatusRow&, const char*) {}
// Goes through the virtual row_status, so a front end that overrides only row_status still
// receives results, as the status word of row.status.
void Frontend::row_result(int index, const StatusRow& row) { row_status(index, row, result_word(row.status)); }
void Frontend::row_name(int, const StatusRow&) {}
void Frontend::row_bytes(int, const StatusRow&, uint32_t, uint32_t) {}
void Frontend::file_stored(const char*, const char*) {}
void Frontend::entry_invalid(int, const StatusRow&, const VarCheck&) {}

int16_t frontend_file_exists(const CoreContext& cx, const char* name, const char* on_disk, bool without_exit) {
    if (!cx.frontend) return CHOICE_SKIP;
    int16_t choice = cx.frontend->file_exists(name, on_disk, without_exit);
    // The choices are ordered so that dropping EXIT just lowers the upper bound: with without_exit
    // the range is 0 to 2, and an answer of 3 becomes SKIP.
    int16_t last = without_exit ? CHOICE_SKIP : CHOICE_EXIT;
    return choice >= CHOICE_OVERWRITE && choice <= last ? choice : int16_t{CHOICE_SKIP};
}

int16_t frontend_bad_name(const CoreContext& cx, int16_t reason, const char* name) {
    if (!cx.frontend) return CHOICE_SKIP;
    int16_t choice = cx.frontend->bad_name(reason, name);
    // The range starts at RENAME (1), so an answer of OVERWRITE (0), which makes no sense for an
    // unusable name, becomes SKIP.
    return choice >= CHOICE_RENAME && choice <= CHOICE_EXIT ? choice : int16_t{CHOICE_SKIP};
}

// True when out holds 1 to max characters that can name a file (max is
// below NAME_ASK_SIZE, so a name without its NUL there is never read on).
static bool frontend_name_fits(const char* out, size_t max) {
    // The length test must come first: an answer with no NUL in its 13 bytes measures 13, fails
    // against 12 or 8, and the character check never runs on it.
    return strnlen(out, NAME_ASK_SIZE) <= max && !naming_has_invalid_characters(out);
}

bool frontend_new_name(const CoreContext& cx, NameAsk what, const char* proposal, char* out) {
    // Cleared before anything can fail, so out is an empty string after each false return.
    out[0] = 0;
    if (!cx.frontend) return false;
    // One byte larger than the front end is told, and separate from out, so a refused answer never
    // reaches the caller.
    char answer[NAME_ASK_SIZE + 1] = {};
    if (!cx.frontend->new_name(what, proposal, answer)) return false;
    answer[NAME_ASK_SIZE] = 0;
    if (!frontend_name_fits(answer, what == NAME_ASK_TEXT_FILE ? 12 : 8)) return false;
    std::memcpy(out, answer, std::strlen(answer) + 1);
    return true;
}

DiskError frontend_disk_error_of(const char* name) {
    // Call this before any other file call, even a close, since it reads shared error state;
    // scan_read takes it before closing its handle. The result keeps the name pointer, so name
    // must outlive it.
    int err = dosfile_error();
    return DiskError{g_crit_device, g_crit_code, crit_error_text(g_crit_code), err > 0 ? err : 0, name ? name : ""};
}

bool frontend_disk_error(const CoreContext& cx, const DiskError& error, bool cancel_only) {
    if (!cx.frontend) return false;
    bool retry = cx.frontend->disk_error(error, cancel_only);
    // With cancel_only a true answer still gives false, so a caller looping on retry ends.
    return retry && !cancel_only;
}

bool frontend_printer_not_ready(const CoreContext& cx) { return cx.frontend && cx.frontend->printer_not_ready(); }

bool frontend_printer_failed(const CoreContext& cx) { return cx.frontend && cx.frontend->printer_failed(); }

void frontend_printer_lost(const CoreContext& cx) {
    if (cx.frontend) cx.frontend->printer_lost();
}

void frontend_data_dir_lost(const CoreContext& cx, const char* path, int sys_errno) {
    if (cx.frontend) cx.frontend->data_dir_lost(path, sys_errno);
}

int16_t frontend_screen_image(const CoreContext& cx) {
    if (!cx.frontend) return IMAGE_TO_SKIP;
    int16_t choice = cx.frontend->screen_image();
    return choice == IMAGE_TO_TIFF || choice == IMAGE_TO_EPS || choice == IMAGE_TO_PNG ? choice : int16_t{IMAGE_TO_SKIP};
}

// The row a report is about: the context's row, or an empty one.
static const StatusRow& frontend_row_of(const CoreContext& cx, int index) {
    // Static because a reference to it is returned; it stays all zero and is shared by each report
    // without a row.
    static const StatusRow none{};
    const StatusRow* row = job_rows_at(cx, index);
    return row ? *row : none;
}

bool frontend_stop_requested(const CoreContext& cx) { return cx.frontend && cx.frontend->stop_requested(); }

void frontend_row_added(const CoreContext& cx, int index) {
    if (cx.frontend) cx.frontend->row_added(index, frontend_row_of(cx, index));
}

void frontend_row_status(const CoreContext& cx, int index, const char* word) {
    if (cx.frontend) cx.frontend->row_status(index, frontend_row_of(cx, index), word);
}

void frontend_row_result(const CoreContext& cx, int index) {
    if (cx.frontend) cx.frontend->row_result(index, frontend_row_of(cx, index));
}

void frontend_entry_invalid(const CoreContext& cx, int index, const VarCheck& why) {
    if (cx.frontend) cx.frontend->entry_invalid(index, frontend_row_of(cx, index), why);
}

void frontend_row_name(const CoreContext& cx, int index) {
    if (cx.frontend) cx.frontend->row_name(index, frontend_row_of(cx, index));
}

void frontend_row_bytes(const CoreContext& cx, int index, uint32_t done, uint32_t total) {
    if (cx.frontend) cx.frontend->row_bytes(index, frontend_row_of(cx, index), done, total);
}

void frontend_file_stored(const CoreContext& cx, const char* name, const char* on_disk) {
    if (cx.frontend) cx.frontend->file_stored(name, on_disk);
}

const char* core_com_device(const CoreContext& cx, int port) {
    // The port is checked before it is used as an index: the array has five slots, and slot 0 is
    // not used.
    if (!cx.config || port < 1 || port > 4 || !cx.config->com_device[port]) return "";
    return cx.config->com_device[port];
}

const char* core_lpt1_target(const CoreContext& cx) {
    return cx.config && cx.config->lpt1_target ? cx.config->lpt1_target : "";
}

int16_t core_printer_type(const CoreContext& cx) {
    return cx.config && cx.config->printer_type == CORE_PRINTER_LASERJET ? int16_t{CORE_PRINTER_LASERJET}
                                                                         : int16_t{CORE_PRINTER_EPSON};
}

int core_enter_data_dir(const CoreContext& cx) {
    if (!cx.config || !cx.config->data_dir || !cx.config->data_dir[0]) return 0;
    // The change applies to the whole process, so relative names used elsewhere move with it.
    return chdir(cx.config->data_dir) == 0 ? 0 : -1;
}

int core_enter_data_dir_or_tell(const CoreContext& cx) {
    if (core_enter_data_dir(cx) == 0) return 0;
    // Saved at once because the front end's handler may make calls that overwrite errno; it is put
    // back below for the caller. config and data_dir cannot be null here, as those cases returned
    // 0.
    int err = errno;
    frontend_data_dir_lost(cx, cx.config->data_dir, err);
    errno = err;
    return -1;
}
