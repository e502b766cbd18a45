// varimage.cpp: building, checking and writing variable file images.
//
// All lengths are taken from the bytes and checked against the space they
// claim before anything is read behind them, so a hostile or truncated image
// is rejected, never overrun.
#include "varimage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Builds variable file images in memory, takes them apart again and stores byte buffers on disk.
// varimage_entry lays out one entry and varimage_file frames a finished data section;
// varimage_check goes the other way, testing the frame first and then walking the section with
// varimage_entry_at. Views filled in by varimage_entry_at point into the caller's section, so that
// buffer must outlive them. The remaining helpers map type codes to letters and words and format
// the comment. Nothing is remembered between calls.
static const uint8_t varimage_signature[11] = {'*', '*', 'V', 'X', '4', '7', '*', '*',
                                               0x1A, 0x0C, 0x00};

uint16_t varimage_word(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void varimage_put_word(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t varimage_sum(const uint8_t* bytes, size_t n)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < n; i++)
        sum += bytes[i];
    return static_cast<uint16_t>(sum & 0xFFFF);
}

size_t varimage_entry(uint8_t* out, size_t cap, uint8_t type, const uint8_t* name,
                      size_t name_len, const uint8_t* data, size_t data_len)
{
    // D is a 16-bit word, which bounds the data length. Returning 0 is unambiguous, since the
    // smallest entry takes 2 + 4 + 1 + 2 = 9 bytes.
    if (name_len == 0 || name_len > VARIMAGE_NAME_MAX || data_len > 0xFFFF)
        return 0;
    size_t size = 2 + 4 + name_len + 2 + data_len;
    if (size > cap)
        return 0;
    // H counts D, type, N and the name, but not itself. A 2-character name with 3 data bytes gives
    // H = 6, data at offset 10 and a size of 13.
    varimage_put_word(out, static_cast<uint16_t>(4 + name_len));
    varimage_put_word(out + 2, static_cast<uint16_t>(data_len));
    out[4] = type;
    out[5] = static_cast<uint8_t>(name_len);
    memcpy(out + 6, name, name_len);
    varimage_put_word(out + 6 + name_len, static_cast<uint16_t>(data_len));
    // memcpy may not be given a null pointer even for zero bytes, so this test lets an entry
    // without data pass null.
    if (data_len > 0)
        memcpy(out + 8 + name_len, data, data_len);
    return size;
}

size_t varimage_file(uint8_t* out, size_t cap, const char* comment, const uint8_t* section,
                     size_t section_len)
{
    // The section limit is tested first, so the addition cannot wrap around.
    if (section_len > VARIMAGE_SECTION_MAX || section_len + VARIMAGE_OVERHEAD > cap)
        return 0;
    memcpy(out, varimage_signature, sizeof varimage_signature);
    memset(out + 11, 0, VARIMAGE_COMMENT);
    size_t comment_len = strnlen(comment, VARIMAGE_COMMENT);
    memcpy(out + 11, comment, comment_len);
    varimage_put_word(out + 53, static_cast<uint16_t>(section_len));
    // A section already built at out + VARIMAGE_HEAD moves onto itself. Any other section must lie
    // clear of the image, because the head is written before this step and the sum is read from
    // section after it.
    memmove(out + VARIMAGE_HEAD, section, section_len);
    varimage_put_word(out + VARIMAGE_HEAD + section_len, varimage_sum(section, section_len));
    return section_len + VARIMAGE_OVERHEAD;
}

int varimage_entry_at(const uint8_t* section, size_t len, size_t offset, VarEntryView* view)
{
    if (offset + 2 > len)
        return VARIMAGE_ENTRY;
    const uint8_t* e = section + offset;
    size_t room = len - offset;
    size_t h = varimage_word(e);
    // Three header bytes are the least that reach the type at e[4].
    if (h < 3 || 2 + h > room)
        return VARIMAGE_ENTRY;
    // Clearing leaves name null for a backup. A later failure leaves the view half filled, so it
    // counts only after VARIMAGE_OK.
    memset(view, 0, sizeof *view);
    view->offset = offset;
    view->header = e + 2;
    view->header_len = h;
    view->type = e[4];
    if (view->type == VARIMAGE_TYPE_BACKUP) {
        // The calculator's own header, then blocks up to the end of the section.
        size_t pos = 2 + h;
        // The blocks must end exactly at the section's end. With H = 9 and room = 20, blocks of 3
        // and 2 bytes move pos from 11 to 16 to 20, and data_len becomes 9.
        while (pos < room) {
            if (pos + 2 > room)
                return VARIMAGE_ENTRY;
            size_t block = varimage_word(e + pos);
            if (pos + 2 + block > room)
                return VARIMAGE_ENTRY;
            pos += 2 + block;
        }
        view->data = e + 2 + h;
        view->data_len = room - 2 - h;
        view->size = room;
        return VARIMAGE_OK;
    }
    // An ordinary header also needs N at e[5], one byte more than a backup's minimum.
    if (h < 4)
        return VARIMAGE_ENTRY;
    size_t n = e[5];
    size_t d = varimage_word(e + 2);
    if (n == 0 || n > VARIMAGE_NAME_MAX || h != 4 + n)
        return VARIMAGE_ENTRY;
    // The order matters: the first test makes sure the second D word is inside the section before
    // it is read. H = 6 and D = 3 need room for 13 bytes.
    if (2 + h + 2 > room || varimage_word(e + 2 + h) != d || 2 + h + 2 + d > room)
        return VARIMAGE_ENTRY;
    view->name = e + 6;
    view->name_len = n;
    view->data = e + 4 + h;
    view->data_len = d;
    view->size = 4 + h + d;
    return VARIMAGE_OK;
}

int varimage_check(const uint8_t* image, size_t len)
{
    if (len < VARIMAGE_OVERHEAD)
        return VARIMAGE_SHORT;
    if (memcmp(image, varimage_signature, sizeof varimage_signature) != 0)
        return VARIMAGE_SIGNATURE;
    size_t l = varimage_word(image + 53);
    // Equality also refuses trailing bytes, and it puts the checksum word within the image for the
    // next test.
    if (len != l + VARIMAGE_OVERHEAD)
        return VARIMAGE_LENGTH;
    if (varimage_sum(image + VARIMAGE_HEAD, l) != varimage_word(image + VARIMAGE_HEAD + l))
        return VARIMAGE_CHECKSUM;
    const uint8_t* section = image + VARIMAGE_HEAD;
    // The loop below would accept a section without entries, so that case is refused here.
    if (l == 0)
        return VARIMAGE_ENTRY;
    // An accepted entry has a nonzero size and stays within the section, so the walk advances and
    // stops exactly at l.
    for (size_t pos = 0; pos < l;) {
        VarEntryView view;
        if (varimage_entry_at(section, l, pos, &view) != VARIMAGE_OK)
            return VARIMAGE_ENTRY;
        pos += view.size;
    }
    return VARIMAGE_OK;
}

const char* varimage_check_text(int reason)
{
    switch (reason) {
    case VARIMAGE_OK: return "valid";
    case VARIMAGE_SHORT: return "too short for a variable file";
    case VARIMAGE_SIGNATURE: return "no variable file signature";
    case VARIMAGE_LENGTH: return "file length is not the data length + 57";
    case VARIMAGE_CHECKSUM: return "wrong checksum";
    case VARIMAGE_ENTRY: return "a variable entry is damaged";
    default: return "not a variable file";
    }
}

struct VarKind {
    char letter;
    const char* word;
};

// Indexed by type code 0..29; letter 0 = no file kind.
static const VarKind varimage_kinds[30] = {
    {'N', "Real"},     {'C', "Complex"},   {'V', "Vector"},    {'V', "Vector"},
    {'L', "List"},     {'L', "List"},      {'M', "Matrix"},    {'M', "Matrix"},
    {'K', "Constant"}, {'K', "Constant"},  {'E', "Equation"},  {0, nullptr},
    {'S', "String"},   {'D', "GDatabase"}, {'D', "GDatabase"}, {'D', "GDatabase"},
    {'D', "GDatabase"}, {'I', "Picture"},  {'P', "Program"},   {0, nullptr},
    {0, nullptr},      {0, nullptr},       {0, nullptr},       {'R', "Range"},
    {'R', "Range"},    {'R', "Range"},     {'R', "Range"},     {'R', "Range"},
    {0, nullptr},      {'B', "Backup"},
};

char varimage_kind_letter(uint8_t type)
{
    return type < 30 ? varimage_kinds[type].letter : 0;
}

const char* varimage_kind_word(uint8_t type)
{
    return type < 30 ? varimage_kinds[type].word : nullptr;
}

const char* varimage_range_name(uint8_t type)
{
    static const char* const names[5] = {"Func", "Polar", "Param", "DifEq", "ZRCL"};
    // Codes 23 to 27 map to indexes 0 to 4, so 25 gives "Param".
    return type >= 23 && type <= 27 ? names[type - 23] : nullptr;
}

void varimage_comment(char out[VARIMAGE_COMMENT + 1], const char* kind_word, int month,
                      int day, int year, int hour, int minute)
{
    // The remainders keep nonnegative numbers to two digits: 1998 becomes 98. The longest table
    // word, "GDatabase", makes 36 characters, within the 42 allowed.
    snprintf(out, VARIMAGE_COMMENT + 1, "%s file dated %02d/%02d/%02d, %02d:%02d",
             kind_word ? kind_word : "Variable", month % 100, day % 100, year % 100, hour % 100,
             minute % 100);
}

int varimage_write_file(const char* path, const uint8_t* bytes, size_t len)
{
    char temp[4096];
    if (snprintf(temp, sizeof temp, "%s.XXXXXX", path) >= static_cast<int>(sizeof temp)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    int fd = mkstemp(temp);
    if (fd < 0)
        return -1;
    size_t done = 0;
    while (done < len) {
        ssize_t n = write(fd, bytes + done, len - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so ENOSPC stands in. The value is saved because
            // close and unlink may change errno.
            int saved = n < 0 ? errno : ENOSPC;
            close(fd);
            unlink(temp);
            errno = saved;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    // mkstemp creates the file with mode 0600, hence the fchmod. The fsync comes before the rename
    // so that the new name is not given to data still waiting to reach the disk.
    bool synced = fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    int saved = errno;
    // close stands first in the condition so that it runs even after a failed sync, whose earlier
    // error is then the one reported.
    if (close(fd) != 0 || !synced) {
        saved = synced ? errno : saved;
        unlink(temp);
        errno = saved;
        return -1;
    }
    if (rename(temp, path) != 0) {
        saved = errno;
        unlink(temp);
        errno = saved;
        return -1;
    }
    return 0;
}
