// export.cpp: exporting one variable file to a text file.
//
// The input is only read (read_var_file opens it read-only, so read-only
// files can be exported). Its first variable is checked and rendered into
// a hidden temporary file in the data directory; only when every write
// went through does the temporary file take the output name, replacing an
// existing file in one step when the user chose OVERWRITE. A short write
// gives R_DISK_FULL, a failed one R_DISK_ERROR, and in both cases the
// temporary file is removed and an older file of that name stays as it
// was.
#include <cstring>

#include "calctext/export.h"
#include "import/import_prompts.h"
#include "link/result.h"
#include "platform/crit_error.h"
#include "platform/dosfile.h"
#include "shell/hooks.h"
#include "shell/keycode.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "varfiles/naming.h"
#include "varfiles/varfile.h"

static constexpr int EXPORT_BEEP = 0;

// Hands one write of the renderer to the temporary file.
static int16_t export_file_write(void* ctx, const uint8_t* data, uint16_t count) {
    int handle = *static_cast<int*>(ctx);
    long got = dosfile_write(handle, data, count);
    if (got < 0 && g_crit_flag) return R_DISK_ERROR;
    return got == count ? R_OK : R_DISK_FULL;
}

// True when a typed output name can name a file of the data directory.
static bool export_name_usable(const char* name) {
    return name[0] != '\0' && std::strchr(name, '/') == nullptr && !dosfile_is_device_name(name);
}

// Settles the output name with the user. Gives R_OK with *overwrite set
// when an existing file is to be replaced, R_SKIPPED when the user skipped
// or cancelled, or a failure code.
static int16_t export_choose_output(char* output, bool* overwrite) {
    *overwrite = false;
    for (;;) {
        if (!export_name_usable(output)) return R_CANNOT_OPEN;
        char real[DOSFILE_NAME_SIZE];
        int exists = dosfile_resolve(output, real, sizeof real);
        if (exists < 0) {
            if (!g_crit_flag) return R_CANNOT_OPEN;
            if (disk_error_dialog(EXPORT_BEEP, false) != 0) return R_DISK_ERROR;
            continue;
        }
        if (exists == 0) return R_OK;
        int16_t choice = file_exists_dialog(output, true);
        if (choice == CHOICE_OVERWRITE) {
            *overwrite = true;
            return R_OK;
        }
        if (choice != CHOICE_RENAME || ask_file_name(output) != 0) return R_SKIPPED;
    }
}

// Renders the section into a new temporary file; gives R_OK with its name,
// or a failure code (the temporary file removed).
static int16_t export_write_temp(const uint8_t* section, uint16_t length, char* temp, size_t temp_size) {
    int handle;
    for (;;) {
        handle = dosfile_create_temp(temp, temp_size);
        if (handle >= 0) break;
        if (!g_crit_flag) return R_CANNOT_OPEN;
        if (disk_error_dialog(EXPORT_BEEP, false) != 0) return R_DISK_ERROR;
    }
    abort_arm();
    int16_t r = export_render(section, length, export_file_write, &handle);
    abort_disarm();
    if (r == R_OK && dosfile_commit(handle) != 0) r = g_crit_flag ? R_DISK_ERROR : R_DISK_FULL;
    if (dosfile_close(handle) != 0 && r == R_OK) r = g_crit_flag ? R_DISK_ERROR : R_DISK_FULL;
    if (r == R_OK) return R_OK;
    dosfile_remove(temp);
    // The dialog names the device and error that the failing call recorded.
    if (r == R_DISK_ERROR) disk_error_dialog(EXPORT_BEEP, true);
    return r;
}

int16_t export_var_file(const char* input, char* output) {
    int16_t r = read_var_file(input);
    if (r != R_OK) return r;
    const uint8_t* section = g_data_buffer + VF_DATA;
    uint16_t length = var_word(g_data_buffer + VF_LENGTH);
    // Refuse what cannot be exported before any file is created.
    r = export_check(section, length);
    if (r != R_OK) return r;

    bool overwrite = false;
    r = export_choose_output(output, &overwrite);
    if (r == R_SKIPPED) return R_OK;
    if (r != R_OK) return r;
    char temp[DOSFILE_NAME_SIZE];
    r = export_write_temp(section, length, temp, sizeof temp);
    if (r != R_OK) return r;
    int moved = overwrite ? dosfile_replace(temp, output) : dosfile_rename_new(temp, output);
    if (moved == 0) return R_OK;
    bool crit = g_crit_flag;
    dosfile_remove(temp);
    if (!crit) return R_CANNOT_OPEN;
    disk_error_dialog(EXPORT_BEEP, true);
    return R_DISK_ERROR;
}

void show_export_error(const char* output) {
    bell(EXPORT_BEEP);
    win_clear(g_win_error, nullptr, WHITE, RED, ' ');
    win_print(g_win_error, 3, 1, WHITE, RED, "File error producing the export file");
    win_print(g_win_error, 3, 2, WHITE, RED, output);
    win_print(g_win_error, 3, 5, WHITE, RED, "  Press any key to continue.");
    win_show(g_win_error, 20, 14, 1);
    keycode_read();
    win_hide(g_win_error);
}
