// store.h: storing a new file of the data directory under a DOS name.
//
// Principles of operation: a name that opens a device (or leads out of the
// data directory) is refused. When a file of the name exists (in any case),
// the front end is asked whether to overwrite it, rename the new file
// or skip it, and EXIT where it is offered. The bytes go to a hidden
// temporary file first, which takes the name only when every byte is on the
// disk: a new name is linked in (when a file of that name appeared
// meanwhile, the front end is asked again), an overwritten file is replaced in
// one rename. So a full or failing disk never leaves a half-written file in
// place of a good one, and an older file stays whole until its successor
// is. Names land on disk in capitals, as DOS folds them.
//
// Every file call clears and tests the critical-error flag (dosfile does
// both). A critical error while looking the name up or creating the
// temporary file asks the front end to retry or cancel; one while writing,
// committing, closing or renaming is told to it with Cancel alone. Cancel
// gives RES_DISK_ERROR.
#pragma once
#include <cstdint>

#include "core/frontend.h"

// Writes the file's bytes to handle. Gives RES_OK when every byte went
// through, RES_DISK_FULL when a write fell short, RES_DISK_ERROR when one failed
// with a critical error (store_new_file then tells the front end), or any other
// code that ends the store.
using StoreWrite = int16_t (*)(void* ctx, int handle);
// Asks the front end for another name and puts it into the name buffer.
// Gives RES_OK, RES_SKIPPED or RES_NOT_ACCEPTED.
using StoreRename = int16_t (*)(const CoreContext& cx, void* ctx);

struct StoreJob {
    char* name;          // the name the front end is asked about; a rename changes it
    bool without_exit;   // the file-exists question offers no EXIT
    StoreWrite write;
    StoreRename rename;
    void* ctx;           // handed to write and rename
    // When given, why the file was not stored, for the front end's message
    // (dosfile_error_text puts it in words): the dosfile_error() of a
    // RES_CANNOT_OPEN (DOSFILE_E_DEVICE: no regular file or a device's name
    // stands at the name), ENOSPC for RES_DISK_FULL; else left as it was.
    int* error = nullptr;
};

// Settles the name with the front end (file_exists, new names, disk
// errors) and stores the file, telling the front end the name it has on
// disk (file_stored). Gives RES_OK,
// RES_SKIPPED, RES_NOT_ACCEPTED, RES_CANNOT_OPEN, RES_DISK_FULL, RES_DISK_ERROR or
// the code that write or rename ended it with.
int16_t store_new_file(const CoreContext& cx, const StoreJob& job);
