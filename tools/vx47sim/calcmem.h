// calcmem.h: the simulated calculator's memory of variables.
//
// Principles of operation: the memory is one data section, the variables'
// entries back to back exactly as a variable file holds them (H, header, D,
// data), so a variable goes on the line as its header and its data without
// any conversion, and the memory can be walked with the file helpers. Names
// are unique: putting a variable replaces the one of the same name. A backup
// is kept apart as one raw backup entry (H, the calculator's header, its
// blocks). All storage is fixed at start-up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "varimage.h"

constexpr size_t CALCMEM_SIZE = 256 * 1024;
constexpr size_t CALCMEM_BACKUP_MAX = VARIMAGE_SECTION_MAX;
constexpr size_t CALCMEM_FILE_MAX = VARIMAGE_SECTION_MAX + VARIMAGE_OVERHEAD;

struct CalcMem {
    uint8_t section[CALCMEM_SIZE];
    size_t len;
    uint8_t backup[CALCMEM_BACKUP_MAX];
    size_t backup_len;    // 0 = no backup held
};

void calcmem_clear(CalcMem* mem);

// Walking: the entry at offset (offsets start at 0 and step by view->size).
bool calcmem_entry(const CalcMem* mem, size_t offset, VarEntryView* view);
size_t calcmem_count(const CalcMem* mem);
// Offset of the variable of that name, or -1.
long calcmem_find(const CalcMem* mem, const uint8_t* name, size_t name_len);

// Puts a variable given by its header (D, type, N, name) and data; gives 0,
// -1 when the memory is full (nothing changes) or -2 for a malformed header.
int calcmem_put(CalcMem* mem, const uint8_t* header, size_t header_len, const uint8_t* data,
                size_t data_len);
// Keeps a whole backup entry (H, header, blocks); 0, or -1 when too large.
int calcmem_put_backup(CalcMem* mem, const uint8_t* entry, size_t len);

// Loads a variable file: its variables, or its backup. Gives the number of
// variables taken, or -1 with the reason in err.
int calcmem_load_image(CalcMem* mem, const uint8_t* image, size_t len, char* err,
                       size_t err_size);
// Loads a file, or every *.47? file of a directory in name order; files that
// fail are reported to warn and left out. Gives the number of variables
// taken, or -1 when path cannot be read at all.
int calcmem_load_path(CalcMem* mem, const char* path, FILE* warn);

// Writes one received variable as a single-variable file in dir (a backup
// entry as BACKUP.47B), replacing a file of the same name whole; the file
// name is made from the variable's name with every character but letters
// and digits turned into '_'. Gives 0 with the name in file, or -1.
int calcmem_store(const char* dir, const uint8_t* entry, size_t entry_len, char* file,
                  size_t file_size);
