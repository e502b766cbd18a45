// varfile.cpp: the type tables, the checks of a variable file and the
// readers that load files into the DataBuffer.
//
// The readers follow one pattern: open (a critical error offers Retry and
// Cancel), take the length, read the whole file in one call (a critical
// error offers Cancel only), close, check. The checks never look past the
// bytes that were loaded: every field is bounds-checked before it is read.
#include "core/varfile.h"

#include <cstdio>
#include <cstring>

#include "core/calcreal.h"
#include "core/result.h"
#include "platform/crit_error.h"
#include "platform/dosfile.h"

const uint8_t SIGNATURE_BLOCK[SIGNATURE_SIZE] = {'*', '*', 'V', 'X', '4', '7', '*', '*', 0x1A, 0x0C, 0x00};


uint16_t var_sum(const uint8_t* p, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += p[i];
    return static_cast<uint16_t>(sum & 0xFFFF);
}

// Walks the blocks of a backup entry; true when they end exactly at the end.
static bool walk_backup(const uint8_t* section, size_t length) {
    if (length < 5) return false;
    size_t header = var_word(section);
    if (header < 3) return false;   // the type sits at offset 4 of the entry
    size_t pos = 2 + header;
    while (pos < length) {
        if (length - pos < 2) return false;
        size_t block = var_word(section + pos);
        pos += 2;
        if (length - pos < block) return false;
        pos += block;
    }
    return pos == length;
}

// Checks one ordinary entry at pos; on success gives its size in *size.
static bool walk_entry(const uint8_t* section, size_t length, size_t pos, size_t* size) {
    if (length - pos < 6) return false;
    const uint8_t* e = section + pos;
    size_t h = var_word(e);
    size_t d = var_word(e + 2);
    size_t n = e[5];
    if (n < 1 || n > VAR_NAME_MAX || h != 4 + n) return false;
    FileKind kind = kind_of_type(e[4]);
    if (kind <= KIND_BACKUP || kind >= KIND_GROUP) return false;   // no kind, backup or screen image
    if (length - pos < h + 4 + d) return false;
    if (var_word(e + 2 + h) != d) return false;
    *size = h + 4 + d;
    return true;
}

long var_data_need(VarType type, const uint8_t* data, size_t d) {
    bool sized = type <= 7 || type == VT_EQUATION || type == VT_STRING || type == VT_PICTURE || type == VT_PROGRAM;
    if (!sized || type == 0 || type == 1) return -1;
    if (type == VT_PICTURE) return 2 + PICTURE_DATA_BYTES;
    if (d < 2) return 2;   // not even the counts are there
    long element = (type & 1) ? 2 * CALC_REAL_SIZE : CALC_REAL_SIZE;
    switch (type) {
    case 2: case 3: return 2 + data[1] * element;                                 // vector: a byte, the count byte
    case 4: case 5: return 2 + var_word(data) * element;                          // list: the count word
    case 6: case 7: return 2 + static_cast<long>(data[0]) * data[1] * element;   // matrix: columns, rows
    default: return 2 + var_word(data);                                          // the length word
    }
}

// Fills why with an inner-size fault of the entry at e (an ordinary entry that walks).
static void check_inner_fault(const uint8_t* e, long need, VarCheck* why) {
    if (!why) return;
    *why = VarCheck{};
    why->fault = VAR_FAULT_INNER;
    std::memcpy(why->name, e + 6, e[5] < VAR_NAME_MAX ? e[5] : VAR_NAME_MAX);
    why->type = e[4];
    const uint8_t* data = e + 4 + var_word(e);
    size_t d = var_word(e + 2);
    why->have = static_cast<long>(d);
    why->need = need;
    if (d < 2) return;
    why->count = why->type == 2 || why->type == 3 ? data[1] : why->type == 6 || why->type == 7 ? data[0] : var_word(data);
    if (why->type == 6 || why->type == 7) why->rows = data[1];
}

static int16_t check_fail(VarCheck* why, VarFault fault) {
    if (why) {
        *why = VarCheck{};
        why->fault = fault;
    }
    return RES_INVALID_FILE;
}

int16_t var_check_entries(const uint8_t* section, size_t length, VarCheck* why) {
    if (why) *why = VarCheck{};
    if (length < 5) return check_fail(why, VAR_FAULT_ENTRIES);
    if (section[4] == VT_BACKUP) return walk_backup(section, length) ? int16_t{RES_OK} : check_fail(why, VAR_FAULT_ENTRIES);
    size_t pos = 0;
    while (pos < length) {
        size_t size;
        if (!walk_entry(section, length, pos, &size)) return check_fail(why, VAR_FAULT_ENTRIES);
        const uint8_t* e = section + pos;
        size_t d = var_word(e + 2);
        const uint8_t* data = e + 4 + var_word(e);
        long need = var_data_need(e[4], data, d);
        bool picture_word = e[4] != VT_PICTURE || (d >= 2 && var_word(data) == PICTURE_DATA_BYTES);
        if ((need >= 0 && need != static_cast<long>(d)) || !picture_word) {
            check_inner_fault(e, need, why);
            return RES_INVALID_FILE;
        }
        pos += size;
    }
    return RES_OK;
}

int16_t var_check_image(const uint8_t* image, size_t length, VarCheck* why) {
    if (why) *why = VarCheck{};
    if (length >= DATA_BUFFER_SIZE) return check_fail(why, VAR_FAULT_TOO_LARGE);
    if (length < SIGNATURE_SIZE || std::memcmp(image, SIGNATURE_BLOCK, SIGNATURE_SIZE) != 0)
        return check_fail(why, VAR_FAULT_NO_SIGNATURE);
    if (length < VAR_FILE_OVERHEAD) return check_fail(why, VAR_FAULT_TOO_SHORT);
    size_t l = var_word(image + VF_LENGTH);
    if (length != l + VAR_FILE_OVERHEAD) return check_fail(why, VAR_FAULT_LENGTH);
    if (var_sum(image + VF_DATA, l) != var_word(image + VF_DATA + l)) return check_fail(why, VAR_FAULT_CHECKSUM);
    return var_check_entries(image + VF_DATA, l, why);
}

const char* var_check_text(const VarCheck& c, char* out, size_t size) {
    switch (c.fault) {
    case VAR_FAULT_NONE: std::snprintf(out, size, "valid"); break;
    case VAR_FAULT_TOO_LARGE: std::snprintf(out, size, "file too large"); break;
    case VAR_FAULT_NO_SIGNATURE: std::snprintf(out, size, "not a variable file (no signature)"); break;
    case VAR_FAULT_TOO_SHORT: std::snprintf(out, size, "file too short"); break;
    case VAR_FAULT_LENGTH: std::snprintf(out, size, "file length does not match its data length"); break;
    case VAR_FAULT_CHECKSUM: std::snprintf(out, size, "checksum does not match"); break;
    case VAR_FAULT_ENTRIES: std::snprintf(out, size, "malformed variable entries"); break;
    case VAR_FAULT_INNER:
        if (c.have < 2) {
            std::snprintf(out, size, "%s: its %ld data bytes hold no %s", c.name, c.have,
                          c.type <= 7 ? "count" : "length word");
        } else if (c.type == VT_PICTURE) {
            std::snprintf(out, size, "%s: a picture is %ld data bytes with the length %d, not %ld with the length %ld",
                          c.name, c.need, PICTURE_DATA_BYTES, c.have, c.count);
        } else if (c.type == 6 || c.type == 7) {
            std::snprintf(out, size, "%s: a %ld x %ld matrix needs %ld data bytes, it has %ld", c.name, c.rows,
                          c.count, c.need, c.have);
        } else if (c.type <= 5) {
            std::snprintf(out, size, "%s: a count of %ld elements needs %ld data bytes, it has %ld", c.name, c.count,
                          c.need, c.have);
        } else {
            std::snprintf(out, size, "%s: a length of %ld needs %ld data bytes, it has %ld", c.name, c.count, c.need,
                          c.have);
        }
        break;
    }
    return out;
}

// Opens, asking to retry or cancel on a critical error (see varfile.h).
int varfile_open(const CoreContext& cx, const char* name, int mode) {
    for (;;) {
        int h = dosfile_open(name, mode);
        if (h >= 0) return h;
        if (!g_crit_flag) return -1;
        if (!frontend_disk_error(cx, frontend_disk_error_of(name), false)) return -2;
    }
}

// Reads a whole file of at most limit bytes to dest. Gives RES_OK with the
// length in *length, RES_CANNOT_OPEN, RES_DISK_ERROR, or too_long when the file
// is longer than limit.
static int16_t varfile_load(const CoreContext& cx, const char* name, uint8_t* dest, size_t limit, int16_t too_long,
                            size_t* length) {
    int h = varfile_open(cx, name, DOSFILE_READ);
    if (h == -2) return RES_DISK_ERROR;
    if (h < 0) return RES_CANNOT_OPEN;
    long size = dosfile_length(h);
    if (size < 0) {
        bool crit = g_crit_flag;
        DiskError error = frontend_disk_error_of(name);
        dosfile_close(h);
        if (!crit) return RES_CANNOT_OPEN;
        frontend_disk_error(cx, error, true);
        return RES_DISK_ERROR;
    }
    if (static_cast<size_t>(size) > limit) {
        dosfile_close(h);
        return too_long;
    }
    long got = dosfile_read(h, dest, static_cast<size_t>(size));
    bool crit = g_crit_flag;
    DiskError error = frontend_disk_error_of(name);
    dosfile_close(h);
    if (got < 0 && crit) {
        frontend_disk_error(cx, error, true);
        return RES_DISK_ERROR;
    }
    if (got < 0) return RES_CANNOT_OPEN;
    if (got != size) return RES_INVALID_FILE;   // the file changed under us
    *length = static_cast<size_t>(size);
    return RES_OK;
}

int16_t varfile_read(const CoreContext& cx, const char* name, DataBuffer& buffer) {
    size_t length = 0;
    int16_t r = varfile_load(cx, name, buffer, DATA_BUFFER_SIZE - 1, RES_INVALID_FILE, &length);
    if (r != RES_OK) return r;
    return var_check_image(buffer, length);
}

int16_t varfile_append_section(const CoreContext& cx, const char* name, DataBuffer& buffer, uint16_t offset,
                            uint16_t* length) {
    if (offset > GROUP_LIMIT) return RES_TOO_LARGE;
    size_t size = 0;
    int16_t r = varfile_load(cx, name, buffer + offset, GROUP_LIMIT - offset, RES_TOO_LARGE, &size);
    if (r != RES_OK) return r;
    uint8_t* image = buffer + offset;
    if (size > VF_FIRST_TYPE && image[VF_FIRST_TYPE] == VT_BACKUP) return RES_INVALID_FILE;
    r = var_check_image(image, size);
    if (r != RES_OK) return r;
    uint16_t l = var_word(image + VF_LENGTH);
    // Ascending byte copy: the regions overlap and the target lies lower.
    for (size_t i = 0; i < l; ++i) image[i] = image[VF_DATA + i];
    *length = l;
    return RES_OK;
}

int16_t varfile_index_section(const CoreContext& cx, const uint8_t* section, uint16_t length) {
    size_t pos = 0;
    int rows = 0;
    while (pos < length) {
        size_t size;
        StatusRow* at = job_rows_at(cx, rows);
        if (!at) return RES_INVALID_FILE;   // more variables than rows
        if (!walk_entry(section, length, pos, &size)) return RES_INVALID_FILE;
        const uint8_t* e = section + pos;
        StatusRow& row = *at;
        FileKind kind = kind_of_type(e[4]);
        std::memset(row.name, 0, sizeof row.name);
        if (kind_is_range(kind))
            std::strcpy(row.name, kind_range_name(kind));
        else
            std::memcpy(row.name, e + 6, e[5]);
        row.kind = kind;
        row.size = static_cast<uint16_t>(size);
        pos += size;
        ++rows;
    }
    return static_cast<int16_t>(rows);
}

void varfile_make_comment(FileKind kind, char* out) {
    std::memset(out, 0, COMMENT_SIZE);
    const char* word = (kind >= 0 && kind < KIND_COUNT) ? g_file_kinds[kind].word : nullptr;
    if (!word) return;
    DosDateTime now;
    dosfile_now(&now);
    char text[64];
    std::snprintf(text, sizeof text, "%s file dated %02d/%02d/%02d, %02d:%02d", word, now.month % 100,
                  now.day % 100, now.year % 100, now.hour % 100, now.minute % 100);
    // The field is cut at its 42 bytes and needs no terminator.
    size_t n = std::strlen(text);
    std::memcpy(out, text, n < COMMENT_SIZE ? n : COMMENT_SIZE);
}
