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
static int16_t send_entries(const CoreContext& cx, const uint8_t* section, size_t length, int16_t kind, int row) {
    size_t pos = 0;
    while (pos < length) {
        if (pos + 2 > length) return R_INVALID_FILE;
        size_t header_length = var_word(section + pos);
        if (pos + 2 + header_length + 2 > length) return R_INVALID_FILE;
        size_t size = header_length + var_word(section + pos + 2 + header_length) + 4;
        if (pos + size > length) return R_INVALID_FILE;
        int16_t r = link_send_variable(section + pos);
        pos += size;
        frontend_row_bytes(cx, row, static_cast<uint32_t>(pos), static_cast<uint32_t>(length));
        if (r == R_SKIPPED && kind == KIND_GROUP) continue;   // left out of the group
        if (r != R_OK) return r;
    }
    return R_OK;
}

int16_t send_file(const CoreContext& cx, const char* name, int16_t kind, int row) {
    abort_disarm();
    int16_t r = read_var_file(cx, name);
    if (r != R_OK) return r;
    abort_arm();
    uint16_t length = var_word(g_data_buffer + VF_LENGTH);
    const uint8_t* section = g_data_buffer + VF_DATA;
    if (length < VF_FIRST_TYPE - VF_DATA + 1) return R_INVALID_FILE;   // no entry to send
    if (section[VF_FIRST_TYPE - VF_DATA] == VT_BACKUP) {
        r = link_send_backup(section, length);
        if (r == R_OK) frontend_row_bytes(cx, row, length, length);
        return r;
    }
    return send_entries(cx, section, length, kind, row);
}

bool send_result_used_link(int16_t result) {
    return result != R_INVALID_FILE && result != R_CANNOT_OPEN && result != R_DISK_ERROR;
}

bool send_result_goes_on(int16_t result) {
    return result == R_OK || result == R_SKIPPED || result == R_INVALID_FILE || result == R_CANNOT_OPEN;
}

bool send_result_ends_transfer(int16_t result) {
    return send_result_goes_on(result) || result == R_DISK_ERROR;
}
