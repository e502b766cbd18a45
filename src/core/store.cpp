// store.cpp: the name conflict, the temporary file and the final rename of
// a new file (see store.h for the model).
#include "core/store.h"

#include <cerrno>
#include <cstring>

#include "core/result.h"
#include "platform/ascii.h"
#include "platform/crit_error.h"
#include "platform/dosfile.h"
#include "core/naming.h"

// The name as DOS would store it: letters in capitals.
static void store_disk_name(const char* name, char* out, size_t size) {
    size_t i = 0;
    for (; name[i] && i + 1 < size; ++i) out[i] = ascii_upper(name[i]);
    out[i] = 0;
}

// Writes the file into a new temporary file whose name goes to temp. Gives
// RES_OK, or the failure with the temporary file removed and the Cancel-only
// question asked for a critical error, which names the file as it is to be
// on disk (file).
static int16_t store_write_temp(const CoreContext& cx, const StoreJob& job, const char* file, char* temp,
                                size_t temp_size) {
    int h;
    for (;;) {
        h = dosfile_create_temp(temp, temp_size);
        if (h >= 0) break;
        if (!g_crit_flag) return RES_CANNOT_OPEN;
        if (!frontend_disk_error(cx, frontend_disk_error_of(file), false)) return RES_DISK_ERROR;
    }
    int16_t r = job.write(job.ctx, h);
    DiskError error = frontend_disk_error_of(file);   // the write's failure, if it failed
    // A commit or close that fails without a critical error means the disk
    // did not take the data: full.
    if (r == RES_OK && dosfile_commit(h) != 0) {
        r = g_crit_flag ? RES_DISK_ERROR : RES_DISK_FULL;
        error = frontend_disk_error_of(file);
    }
    if (dosfile_close(h) != 0) {
        if (g_crit_flag && r != RES_DISK_ERROR) error = frontend_disk_error_of(file);
        if (g_crit_flag) r = RES_DISK_ERROR;
        if (r == RES_OK) r = RES_DISK_FULL;
    }
    if (r == RES_OK) return RES_OK;
    dosfile_remove(temp);
    // The front end is told the device and error that the failing call recorded.
    if (r == RES_DISK_ERROR) frontend_disk_error(cx, error, true);
    return r;
}

// A refusal with its reason kept for the caller's message (job.error).
static int16_t store_refused(const StoreJob& job, int16_t result, int err) {
    if (job.error && (result == RES_CANNOT_OPEN || result == RES_DISK_FULL))
        *job.error = result == RES_DISK_FULL ? ENOSPC : err;
    return result;
}

int16_t store_new_file(const CoreContext& cx, const StoreJob& job) {
    bool overwrite = false;
    for (;;) {
        char disk[16];
        store_disk_name(job.name, disk, sizeof disk);
        if (dosfile_is_device_name(disk)) return store_refused(job, RES_CANNOT_OPEN, DOSFILE_E_DEVICE);
        char real[DOSFILE_NAME_SIZE];
        int exists;
        for (;;) {
            exists = dosfile_resolve(disk, real, sizeof real);
            if (exists >= 0) break;
            if (!g_crit_flag) return store_refused(job, RES_CANNOT_OPEN, dosfile_error());
            if (!frontend_disk_error(cx, frontend_disk_error_of(disk), false)) return RES_DISK_ERROR;
        }
        // Messages name the file as it is (or is to be) on disk.
        const char* file = exists ? real : disk;
        if (exists && !overwrite) {
            int16_t choice = frontend_file_exists(cx, job.name, real, job.without_exit);
            if (choice == CHOICE_SKIP) return RES_SKIPPED;
            if (choice == CHOICE_EXIT) return RES_NOT_ACCEPTED;
            if (choice == CHOICE_OVERWRITE) {
                overwrite = true;
                continue;
            }
            int16_t r = job.rename(cx, job.ctx);
            if (r != RES_OK) return r;
            continue;
        }
        char temp[DOSFILE_NAME_SIZE];
        int16_t r = store_write_temp(cx, job, file, temp, sizeof temp);
        if (r != RES_OK) return store_refused(job, r, dosfile_error());
        int moved = overwrite ? dosfile_replace(temp, disk) : dosfile_rename_new(temp, disk);
        if (moved == 0) {
            // A replaced file keeps its spelling (dosfile_replace).
            frontend_file_stored(cx, disk, overwrite && exists ? real : disk);
            return RES_OK;
        }
        bool crit = g_crit_flag;
        int err = dosfile_error();
        DiskError error = frontend_disk_error_of(file);
        dosfile_remove(temp);
        if (!overwrite && err == EEXIST) continue;   // the name was taken meanwhile: ask again
        if (crit) {
            frontend_disk_error(cx, error, true);
            return RES_DISK_ERROR;
        }
        return store_refused(job, RES_CANNOT_OPEN, err);
    }
}
