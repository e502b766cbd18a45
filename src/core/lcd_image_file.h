// lcd_image_file.h: writing a screen-image file (TIFF or EPS) under a name
// the front end may change.
//
// The file is created as a new file: when its name exists, the front end
// (file_exists without EXIT) is asked whether to overwrite it, rename the new one or
// skip it. The bytes go to a temporary file first, which takes the name only
// when all of them are on the disk, so a failing disk never leaves a broken
// image and an overwritten file stays whole until its successor is. Names
// land on disk in capitals, as DOS folds them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/frontend.h"

// Writes n bytes as the file name (a buffer of at least 13 bytes, changed
// by a rename, which appends ext, ".tif" or ".eps"); a new name is stored as
// the name of row status_row of cx.rows and told to the front end
// (row_name).
// retitle (when given) puts the final name into the bytes before they are
// written. Gives RES_OK, RES_SKIPPED, RES_NOT_ACCEPTED, RES_CANNOT_OPEN,
// RES_DISK_FULL or RES_DISK_ERROR.
using LcdRetitle = void (*)(uint8_t* bytes, const char* name);
int16_t lcd_image_save(const CoreContext& cx, char* name, const char* ext, uint8_t* bytes, size_t n, int status_row,
                       LcdRetitle retitle);
