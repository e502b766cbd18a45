// send.cpp: send_file and the rules that decide what follows a result.
//
// The file is read whole before anything is sent, so a file that is not
// a valid variable file, is too large or cannot be read never puts a byte
// on the line. The reading runs with the user abort disarmed: a front end's
// disk-error question must see the keyboard, which the armed watcher would
// swallow. The abort is armed for the exchange itself.
#include "core/send.h"

#include "core/link.h"
#include "core/result.h"
#include "platform/keyboard.h"
#include "core/varfile.h"

// Sends the ordinary entries of a data section one after the other.
static int16_t send_entries(const CoreContext& cx, Link& link, const uint8_t* section, size_t length, int16_t kind, int row) {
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

int16_t send_file(const CoreContext& cx, Link& link, const char* name, int16_t kind, int row) {
    abort_disarm();
    int16_t r = varfile_read(cx, name, g_data_buffer);
    if (r != RES_OK) return r;
    abort_arm();
    uint16_t length = var_word(g_data_buffer + VF_LENGTH);
    const uint8_t* section = g_data_buffer + VF_DATA;
    if (length < VF_FIRST_TYPE - VF_DATA + 1) return RES_INVALID_FILE;   // no entry to send
    if (section[VF_FIRST_TYPE - VF_DATA] == VT_BACKUP) {
        r = link_send_backup(link, section, length);
        if (r == RES_OK) frontend_row_bytes(cx, row, length, length);
        return r;
    }
    return send_entries(cx, link, section, length, kind, row);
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
