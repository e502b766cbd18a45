// lcd_image_file.cpp: an image file's bytes and its rename, handed to
// store_new_file (store.h), which settles the name conflict and writes
// through a temporary file.
#include "core/lcd_image_file.h"

#include <cstring>

#include "core/result.h"
#include "platform/crit_error.h"
#include "platform/dosfile.h"
#include "core/naming.h"
#include "core/store.h"
#include "core/job_rows.h"
#include "core/varfile.h"

// One image on its way to the disk.
struct ImageJob {
    char* name;
    const char* ext;
    uint8_t* bytes;
    size_t n;
    int status_row;
    LcdRetitle retitle;
};

// Puts the final name into the bytes and writes them. Gives RES_OK,
// RES_DISK_FULL or RES_DISK_ERROR.
static int16_t image_write(void* ctx, int h) {
    const ImageJob* job = static_cast<const ImageJob*>(ctx);
    if (job->retitle) job->retitle(job->bytes, job->name);
    long got = dosfile_write(h, job->bytes, job->n);
    if (got < 0 && g_crit_flag) return RES_DISK_ERROR;
    return got == static_cast<long>(job->n) ? RES_OK : RES_DISK_FULL;
}

// Asks for a new base name and applies it to the name, the status line and
// the row. Gives RES_OK or RES_SKIPPED.
static int16_t image_rename(const CoreContext& cx, void* ctx) {
    const ImageJob* job = static_cast<const ImageJob*>(ctx);
    char typed[NAME_ASK_SIZE];
    if (!frontend_new_name(cx, NAME_ASK_VARIABLE, nullptr, typed)) return RES_SKIPPED;
    job_rows_name(cx, job->status_row, typed);
    frontend_row_name(cx, job->status_row);
    std::strcpy(job->name, typed);
    std::strcat(job->name, job->ext);
    return RES_OK;
}

int16_t lcd_image_save(const CoreContext& cx, char* name, const char* ext, uint8_t* bytes, size_t n, int status_row,
                       LcdRetitle retitle) {
    ImageJob job{name, ext, bytes, n, status_row, retitle};
    return store_new_file(cx, StoreJob{name, true, image_write, image_rename, &job});
}
