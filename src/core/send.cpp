// send.cpp: send_file, the Send job and the rules that decide what
// follows a result.
//
// The file is read whole before anything is sent, so a file that is not
// a valid variable file, is too large or cannot be read never puts a byte
// on the line. The reading runs with the user abort disarmed: a front end's
// disk-error question must see the keyboard, which the armed watcher would
// swallow. The abort is armed for the exchange itself.
#include "core/send.h"

#include "core/activity.h"
#include "core/job_rows.h"
#include "core/link.h"
#include "core/link_line.h"
#include "core/result.h"
#include "core/serial.h"
#include "core/varfile.h"
#include "platform/keyboard.h"

// Sends the ordinary entries of a data section one after the other.
static int16_t send_entries(const CoreContext& cx, Link& link, const uint8_t* section, size_t length, int16_t kind,
                            int row) {
    size_t pos = 0;
    while (pos < length) {
        if (pos + 2 > length) return RES_INVALID_FILE;
        size_t header_length = var_word(section + pos);
        if (pos + 2 + header_length + 2 > length) return RES_INVALID_FILE;
        size_t size = header_length + var_word(section + pos + 2 + header_length) + 4;
        if (pos + size > length) return RES_INVALID_FILE;
        int16_t r = link_send_variable(link, section + pos);
        pos += size;
        frontend_row_bytes(cx, row, static_cast<uint32_t>(pos), static_cast<uint32_t>(length));
        if (r == RES_SKIPPED && kind == KIND_GROUP) continue;   // left out of the group
        if (r != RES_OK) return r;
    }
    return RES_OK;
}

// Sends the file that lies checked in the link's data buffer.
static int16_t send_loaded(const CoreContext& cx, Link& link, int16_t kind, int row) {
    kbd_abort_arm();
    uint16_t length = var_word(link.data + VF_LENGTH);
    const uint8_t* section = link.data + VF_DATA;
    if (StatusRow* r = job_rows_at(cx, row)) r->size = length;
    if (length < VF_FIRST_TYPE - VF_DATA + 1) return RES_INVALID_FILE;   // no entry to send
    if (section[VF_FIRST_TYPE - VF_DATA] == VT_BACKUP) {
        int16_t r = link_send_backup(link, section, length);
        if (r == RES_OK) frontend_row_bytes(cx, row, length, length);
        return r;
    }
    return send_entries(cx, link, section, length, kind, row);
}

int16_t send_file(const CoreContext& cx, Link& link, const char* name, int16_t kind, int row) {
    kbd_abort_disarm();
    int16_t r = varfile_read(cx, name, link.data);
    if (r != RES_OK) return r;
    return send_loaded(cx, link, kind, row);
}

SendOutcome send_files(const CoreContext& cx, Link& link, const JobFile* files, int count) {
    SendOutcome out{0, RES_OK, false, RES_OK};
    bool reached_link = false, last_reached_backup = false;
    for (int i = 0; i < count && out.rows < STATUS_ROWS_MAX && !link_stop_requested(link); ++i) {
        const JobFile& item = files[i];
        int row = out.rows++;
        job_rows_set(cx, row, RES_BLANK, item.kind, 0, item.row_name);
        frontend_row_added(cx, row);
        frontend_row_status(cx, row, activity_word(ACTIVITY_SENDING));
        serial_flush(link);
        kbd_abort_arm();
        int16_t r = job_files_enter(item) != 0 ? int16_t{RES_CANNOT_OPEN} : send_file(cx, link, item.name, item.kind, row);
        kbd_abort_disarm();
        job_rows_result(cx, row, r);
        if (r != RES_OK) {
            // Let the calculator give up on this file too.
            serial_flush(link);
            serial_pause(link);
        }
        out.last = r;
        if (send_result_used_link(r)) {
            reached_link = true;
            last_reached_backup = item.kind == KIND_BACKUP;
        }
        if (!send_result_goes_on(r)) break;
    }
    if (reached_link && !last_reached_backup && send_result_ends_transfer(out.last) && !link_stop_requested(link)) {
        out.ended = true;
        out.end_result = link_end_transfer(link);
    }
    return out;
}

bool send_result_used_link(int16_t result) {
    return result != RES_INVALID_FILE && result != RES_CANNOT_OPEN && result != RES_DISK_ERROR;
}

bool send_result_goes_on(int16_t result) {
    return result == RES_OK || result == RES_SKIPPED || result == RES_INVALID_FILE || result == RES_CANNOT_OPEN;
}

bool send_result_ends_transfer(int16_t result) {
    return send_result_goes_on(result) || result == RES_DISK_ERROR;
}
