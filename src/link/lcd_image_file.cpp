// lcd_image_file.cpp: exclusive creation of an image file, its conflict
// dialog and the write through a temporary file.
//
// Every file call clears and tests the critical-error flag (dosfile does
// both); a critical error while creating offers Retry and Cancel, one while
// writing Cancel alone, and Cancel gives R_DISK_ERROR.
#include "link/lcd_image_file.h"

#include <cerrno>
#include <cstring>

#include "link/result.h"
#include "platform/crit_error.h"
#include "platform/dosfile.h"
#include "shell/hooks.h"
#include "varfiles/filelist.h"
#include "varfiles/naming.h"
#include "varfiles/varfile.h"

static constexpr int IMAGE_BEEP = 0;

// The name as DOS would store it: letters in capitals.
static void image_disk_name(const char* name, char* out, size_t size) {
    size_t i = 0;
    for (; name[i] && i + 1 < size; ++i) {
        char c = name[i];
        out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    out[i] = 0;
}

// Writes the bytes to a new temporary file whose name goes to temp. Gives
// R_OK, R_CANNOT_OPEN, R_DISK_FULL or R_DISK_ERROR (no temporary file left).
static int16_t image_write_temp(const uint8_t* bytes, size_t n, char* temp, size_t temp_size) {
    int h;
    for (;;) {
        h = dosfile_create_temp(temp, temp_size);
        if (h >= 0) break;
        if (!g_crit_flag) return R_CANNOT_OPEN;
        if (disk_error_dialog(IMAGE_BEEP, false) != 0) return R_DISK_ERROR;
    }
    long got = dosfile_write(h, bytes, n);
    bool crit = got < 0 && g_crit_flag;
    bool whole = got == static_cast<long>(n);
    if (whole && dosfile_commit(h) != 0) {
        crit = g_crit_flag;
        whole = false;
    }
    if (dosfile_close(h) != 0 && g_crit_flag) crit = true;
    if (whole && !crit) return R_OK;
    dosfile_remove(temp);
    if (crit) {
        disk_error_dialog(IMAGE_BEEP, true);
        return R_DISK_ERROR;
    }
    return R_DISK_FULL;   // fewer bytes reached the disk than the file needs
}

// Asks for a new base name and applies it. Gives R_OK or R_SKIPPED.
static int16_t image_rename(char* name, const char* ext, int line, int status_row) {
    char typed[VAR_NAME_MAX + 1];
    if (prompt_file_name(typed) != 0) return R_SKIPPED;
    status_line_name(line, typed);
    StatusRow& row = g_status_rows[status_row];
    std::memset(row.name, 0, sizeof row.name);
    std::memcpy(row.name, typed, std::strlen(typed));
    std::strcpy(name, typed);
    std::strcat(name, ext);
    return R_OK;
}

int16_t lcd_image_save(char* name, const char* ext, uint8_t* bytes, size_t n, int line, int status_row,
                       LcdRetitle retitle) {
    bool overwrite = false;
    for (;;) {
        char disk[16];
        image_disk_name(name, disk, sizeof disk);
        if (dosfile_is_device_name(disk)) return R_CANNOT_OPEN;
        char real[DOSFILE_NAME_SIZE];
        int exists;
        for (;;) {
            exists = dosfile_resolve(disk, real, sizeof real);
            if (exists >= 0) break;
            if (!g_crit_flag) return R_CANNOT_OPEN;
            if (disk_error_dialog(IMAGE_BEEP, false) != 0) return R_DISK_ERROR;
        }
        if (exists && !overwrite) {
            int16_t choice = file_exists_dialog(name, true);
            if (choice == CHOICE_SKIP) return R_SKIPPED;
            if (choice == CHOICE_EXIT) return R_NOT_ACCEPTED;
            if (choice == CHOICE_OVERWRITE) {
                overwrite = true;
                continue;
            }
            int16_t r = image_rename(name, ext, line, status_row);
            if (r != R_OK) return r;
            continue;
        }
        if (retitle) retitle(bytes, name);
        char temp[DOSFILE_NAME_SIZE];
        int16_t r = image_write_temp(bytes, n, temp, sizeof temp);
        if (r != R_OK) return r;
        if ((overwrite ? dosfile_replace(temp, disk) : dosfile_rename_new(temp, disk)) == 0) return R_OK;
        bool crit = g_crit_flag;
        int err = dosfile_error();
        dosfile_remove(temp);
        if (!overwrite && err == EEXIST) continue;   // the name was taken meanwhile: ask again
        if (crit) {
            disk_error_dialog(IMAGE_BEEP, true);
            return R_DISK_ERROR;
        }
        return R_CANNOT_OPEN;
    }
}
