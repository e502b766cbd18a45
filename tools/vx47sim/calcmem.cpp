// calcmem.cpp: the memory's data section, loading and storing files.
#include "calcmem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>

// Keeps variables as one packed run of entries and moves them between that run and files. Loading
// goes from a path to a file's bytes and then entry by entry into calcmem_put, which appends;
// finding and counting walk the same run through calcmem_entry. The walks depend on mem->len
// falling exactly on an entry boundary, which calcmem_put keeps by removing and adding whole
// entries. Clearing resets just the two lengths, as bytes beyond them are not read. calcmem_store
// stands apart from CalcMem and builds its file from an entry handed to it.
void calcmem_clear(CalcMem* mem)
{
    mem->len = 0;
    mem->backup_len = 0;
}

// The test against mem->len comes first, so a walk ends with false at the end of the used part,
// and at once in an empty memory.
bool calcmem_entry(const CalcMem* mem, size_t offset, VarEntryView* view)
{
    return offset < mem->len &&
           varimage_entry_at(mem->section, mem->len, offset, view) == VARIMAGE_OK;
}

size_t calcmem_count(const CalcMem* mem)
{
    size_t count = 0;
    VarEntryView view;
    for (size_t pos = 0; calcmem_entry(mem, pos, &view); pos += view.size)
        count++;
    return count;
}

long calcmem_find(const CalcMem* mem, const uint8_t* name, size_t name_len)
{
    VarEntryView view;
    for (size_t pos = 0; calcmem_entry(mem, pos, &view); pos += view.size) {
        if (view.name_len == name_len && memcmp(view.name, name, name_len) == 0)
            return static_cast<long>(pos);
    }
    return -1;
}

// The header's own length byte must agree with header_len: a two-character name needs header[3] ==
// 2 and header_len == 6. An empty name and a backup type give -2 as well. Neither header nor data
// may point into mem->section, because replacing a variable shifts that memory before they are
// copied.
int calcmem_put(CalcMem* mem, const uint8_t* header, size_t header_len, const uint8_t* data,
                size_t data_len)
{
    // The header: D, type, name length N, N name characters.
    if (header_len < 4 || header[3] != header_len - 4 || header[3] == 0 ||
        header[3] > VARIMAGE_NAME_MAX || varimage_word(header) != data_len ||
        header[2] == VARIMAGE_TYPE_BACKUP)
        return -2;
    // Two length words surround the header: a 6-byte header with 9 data bytes makes 2 + 6 + 2 + 9
    // = 19 bytes.
    size_t size = 2 + header_len + 2 + data_len;
    long old = calcmem_find(mem, header + 4, header[3]);
    size_t old_size = 0;
    VarEntryView view;
    if (old >= 0 && calcmem_entry(mem, static_cast<size_t>(old), &view))
        old_size = view.size;
    // The space of the entry being replaced counts as free, so a variable can be replaced in a
    // full memory. The test stands before the first write, which is what leaves the old variable
    // whole on -1.
    if (mem->len - old_size + size > CALCMEM_SIZE)
        return -1;
    if (old >= 0) {
        size_t at = static_cast<size_t>(old);
        // Closes the gap over the old entry so that the run stays contiguous; the replaced
        // variable then goes to the end, so offsets found earlier no longer hold.
        memmove(mem->section + at, mem->section + at + old_size, mem->len - at - old_size);
        mem->len -= old_size;
    }
    uint8_t* e = mem->section + mem->len;
    varimage_put_word(e, static_cast<uint16_t>(header_len));
    memcpy(e + 2, header, header_len);
    varimage_put_word(e + 2 + header_len, static_cast<uint16_t>(data_len));
    if (data_len > 0)
        memcpy(e + 4 + header_len, data, data_len);
    mem->len += size;
    return 0;
}

int calcmem_put_backup(CalcMem* mem, const uint8_t* entry, size_t len)
{
    if (len > CALCMEM_BACKUP_MAX)
        return -1;
    memcpy(mem->backup, entry, len);
    mem->backup_len = len;
    return 0;
}

int calcmem_load_image(CalcMem* mem, const uint8_t* image, size_t len, char* err,
                       size_t err_size)
{
    int check = varimage_check(image, len);
    if (check != VARIMAGE_OK) {
        snprintf(err, err_size, "%s", varimage_check_text(check));
        return -1;
    }
    const uint8_t* section = image + VARIMAGE_HEAD;
    // The word at offset 53 of the image is taken as the section's length and bounds the walk
    // below.
    size_t l = varimage_word(image + 53);
    int taken = 0;
    VarEntryView view;
    for (size_t pos = 0; pos < l; pos += view.size) {
        varimage_entry_at(section, l, pos, &view);   // whole: varimage_check walked them
        // A backup does not count towards the result, so a file with nothing but a backup gives 0,
        // which is still success.
        if (view.type == VARIMAGE_TYPE_BACKUP) {
            calcmem_put_backup(mem, section + pos, view.size);
            continue;
        }
        if (calcmem_put(mem, view.header, view.header_len, view.data, view.data_len) != 0) {
            snprintf(err, err_size, "calculator memory is full");
            return -1;
        }
        taken++;
    }
    return taken;
}

// Reads one file whole into a fixed buffer; gives its length or -1.
static long calcmem_read_file(const char* path, uint8_t* buf, size_t cap)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return -1;
    size_t n = fread(buf, 1, cap, f);
    // One more read tells a file of exactly cap bytes, which is accepted, from a longer one,
    // reported as cap + 1.
    bool more = fgetc(f) != EOF;
    fclose(f);
    return more ? static_cast<long>(cap) + 1 : static_cast<long>(n);
}

// Loads one file; gives the variables taken, or -1 after reporting why not.
static int calcmem_load_file(CalcMem* mem, const char* path, FILE* warn)
{
    // One static buffer serves each call, so its contents last until the next file is read.
    static uint8_t image[CALCMEM_FILE_MAX];
    char err[128];
    long len = calcmem_read_file(path, image, sizeof image);
    if (len < 0) {
        fprintf(warn, "vx47sim: cannot read %s: %s\n", path, strerror(errno));
        return -1;
    }
    if (static_cast<size_t>(len) > sizeof image) {
        fprintf(warn, "vx47sim: %s is too large for a variable file\n", path);
        return -1;
    }
    int taken = calcmem_load_image(mem, image, static_cast<size_t>(len), err, sizeof err);
    if (taken < 0)
        fprintf(warn, "vx47sim: %s left out: %s\n", path, err);
    return taken;
}

// True for a name ending in ".47" and one more character, any case.
static bool calcmem_is_var_file(const char* name)
{
    size_t n = strlen(name);
    // The length test keeps the indexes in range and asks for at least one character before the
    // dot: "A.47p" passes, ".47p" does not. The last character is not looked at.
    return n >= 5 && name[n - 4] == '.' && name[n - 3] == '4' && name[n - 2] == '7';
}

// Orders file names for qsort.
static int calcmem_compare_names(const void* a, const void* b)
{
    return strcmp(*static_cast<const char* const*>(a), *static_cast<const char* const*>(b));
}

int calcmem_load_path(CalcMem* mem, const char* path, FILE* warn)
{
    struct stat st;
    if (stat(path, &st) != 0) {
        fprintf(warn, "vx47sim: cannot read %s: %s\n", path, strerror(errno));
        return -1;
    }
    if (!S_ISDIR(st.st_mode)) {
        int taken = calcmem_load_file(mem, path, warn);
        // A single file that fails counts as 0 variables, so the caller goes on; -1 is kept for a
        // path that stat or opendir refuses.
        return taken < 0 ? 0 : taken;
    }
    DIR* d = opendir(path);
    if (!d) {
        fprintf(warn, "vx47sim: cannot read %s: %s\n", path, strerror(errno));
        return -1;
    }
    // The names are collected first so that they load in a stable order.
    static char names[512][256];
    static char* order[512];
    size_t count = 0;
    while (struct dirent* e = readdir(d)) {
        // Names that would not fit a slot are skipped, as a cut name would open a different file.
        if (!calcmem_is_var_file(e->d_name) || strlen(e->d_name) >= sizeof names[0])
            continue;
        if (count == 512) {
            fprintf(warn, "vx47sim: more than 512 files in %s; the rest left out\n", path);
            break;
        }
        // The name is copied because readdir may reuse its entry at the next call.
        snprintf(names[count], sizeof names[count], "%s", e->d_name);
        order[count] = names[count];
        count++;
    }
    closedir(d);
    // Order decides which duplicate wins: if A.47p and B.47p both hold X, the one from B.47p is
    // loaded later and replaces the other. strcmp sorts by byte, capitals before small letters.
    qsort(order, count, sizeof order[0], calcmem_compare_names);
    int taken = 0;
    for (size_t i = 0; i < count; i++) {
        char file[4096];
        snprintf(file, sizeof file, "%s/%s", path, order[i]);
        int n = calcmem_load_file(mem, file, warn);
        if (n > 0)
            taken += n;
    }
    return taken;
}

int calcmem_store(const char* dir, const uint8_t* entry, size_t entry_len, char* file,
                  size_t file_size)
{
    VarEntryView view;
    // The bytes must be exactly one entry; anything left over after it is refused with EINVAL.
    if (varimage_entry_at(entry, entry_len, 0, &view) != VARIMAGE_OK ||
        view.size != entry_len) {
        errno = EINVAL;
        return -1;
    }
    char letter = varimage_kind_letter(view.type);
    if (letter == 0 || entry_len > VARIMAGE_SECTION_MAX) {
        errno = EINVAL;
        return -1;
    }
    char base[VARIMAGE_NAME_MAX + 1];
    if (view.type == VARIMAGE_TYPE_BACKUP) {
        snprintf(base, sizeof base, "BACKUP");
    } else {
        const uint8_t* name = view.name;
        size_t n = view.name_len;
        const char* range = varimage_range_name(view.type);
        // Types that have a range name are filed under that name instead of the one in the entry.
        if (range) {
            name = reinterpret_cast<const uint8_t*>(range);
            n = strlen(range);
        }
        for (size_t i = 0; i < n; i++) {
            uint8_t c = name[i];
            bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
            // A name of the bytes 'L' and 0x01 becomes "L_".
            base[i] = plain ? static_cast<char>(c) : '_';
        }
        base[n] = '\0';
    }
    snprintf(file, file_size, "%s.47%c", base, letter);
    char path[4096];
    // snprintf gives the length it wanted to write, so a result of 4096 or more means the path was
    // cut.
    if (snprintf(path, sizeof path, "%s/%s", dir, file) >= static_cast<int>(sizeof path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    static uint8_t image[CALCMEM_FILE_MAX];
    char comment[VARIMAGE_COMMENT + 1];
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    // tm_mon counts from 0, hence the + 1; tm_year is handed over as years since 1900, so 2024
    // goes in as 124.
    varimage_comment(comment, varimage_kind_word(view.type), t.tm_mon + 1, t.tm_mday,
                     t.tm_year, t.tm_hour, t.tm_min);
    size_t len = varimage_file(image, sizeof image, comment, entry, entry_len);
    return varimage_write_file(path, image, len);
}
