// export.cpp: exporting one variable file to a text file.
//
// The input is only read (varfile_read opens it read-only, so read-only
// files can be exported). Its first variable is checked and rendered
// through store_new_file (store.h) into a hidden temporary file in the data
// directory; only when every write went through does the temporary file
// take the output name, replacing an existing file in one step when the
// user chose OVERWRITE. A short write gives RES_DISK_FULL, a failed one
// RES_DISK_ERROR, and in both cases the temporary file is removed and an
// older file of that name stays as it was.

#include "core/export.h"

#include <cstring>

#include "core/result.h"
#include "platform/crit_error.h"
#include "platform/dosfile.h"
#include "platform/keyboard.h"
#include "core/store.h"
#include "core/varfile.h"

// Hands one write of the renderer to the temporary file.
static int16_t export_file_write(void* ctx, const uint8_t* data, uint16_t count) {
    int handle = *static_cast<int*>(ctx);
    long got = dosfile_write(handle, data, count);
    if (got < 0 && g_crit_flag) return RES_DISK_ERROR;
    return got == count ? RES_OK : RES_DISK_FULL;
}

// The variable being exported.
struct ExportJob {
    const uint8_t* section;
    uint16_t length;
    char* output;
};

// Renders the section into the temporary file.
static int16_t export_write(void* ctx, int handle) {
    const ExportJob* job = static_cast<const ExportJob*>(ctx);
    abort_arm();
    int16_t r = export_render(job->section, job->length, export_file_write, &handle);
    abort_disarm();
    return r;
}

// The rename of the file-exists question: a text file's name of up to 12 characters.
static int16_t export_rename(const CoreContext& cx, void* ctx) {
    char typed[NAME_ASK_SIZE];
    if (!frontend_new_name(cx, NAME_ASK_TEXT_FILE, nullptr, typed)) return RES_SKIPPED;
    std::memcpy(static_cast<ExportJob*>(ctx)->output, typed, std::strlen(typed) + 1);
    return RES_OK;
}

int16_t export_var_file(const CoreContext& cx, const char* input, char* output) {
    int16_t r = varfile_read(cx, input, g_data_buffer);
    if (r != RES_OK) return r;
    const uint8_t* section = g_data_buffer + VF_DATA;
    uint16_t length = var_word(g_data_buffer + VF_LENGTH);
    // Refuse what cannot be exported before any file is created.
    r = export_check(section, length);
    if (r != RES_OK) return r;
    ExportJob job{section, length, output};
    r = store_new_file(cx, StoreJob{output, true, export_write, export_rename, &job});
    if (r == RES_SKIPPED) return RES_OK;   // the front end chose not to export: nothing failed
    return r;
}
