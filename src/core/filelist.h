// filelist.h: the data directory scan and the FileList it fills.
//
// Principles of operation: a file screen scans the data directory for one
// selection code (filelist_scan), which fills and sorts a FileList that
// the screen holds (screens/list_window.h), and shows it; the marks in it
// are the screen's selection. A caller that wants the entries one by one,
// without a table, takes them from filelist_scan_into in directory order.
//
// Before it looks, the scan removes the hidden temporary files that a run
// killed while writing left behind (dosfile_remove_stale_temps).
// The scan reads each candidate file whole (at most 65592 bytes) and keeps
// it only when its signature, length, first type and the walk of its
// entries are right; checksums are not checked here, so a file with a bad
// checksum is listed and refused by the readers. Names are matched without
// regard to case and listed as DOS lists them (base name of at most 8
// characters, in capitals); each entry keeps the file's real name on disk,
// which filelist_file_name gives for opening it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/dosfile.h"
#include "core/frontend.h"
#include "core/varfile.h"

constexpr int FILE_LIST_MAX = 500;

// Selection codes beside the kinds 0 to 17.
enum : int16_t {
    SCAN_MATCHING = 23,    // every kind whose extension letter matches (Modify File Comment)
    SCAN_GROUPABLE = 24,   // as 23 without backups and groups (Group, " All ")
    SCAN_RANGES = 25,      // any range kind in a ".47R" file (" Range ")
    SCAN_EXPORTABLE = 26,  // as 23 without backups, groups, programs, pictures, GDBs, equations
};

struct FileEntry {
    int16_t kind;                  // FileKind
    char name[9];                  // variable name; the base name for backups and groups
    char base[9];                  // DOS base name, in capitals
    char comment[43];              // the 42 comment bytes and a NUL
    uint8_t mark;                  // 0 or 0xFF
    char real[DOSFILE_NAME_SIZE];  // the file's name on disk
};

struct FileList {
    FileEntry entries[FILE_LIST_MAX];
    int16_t count;
    int16_t kind_count[KIND_COUNT];   // entries per kind found by the last scan
    bool overflow;                    // the last scan found more files than the list holds
};

// Scans the data directory into list, sorted by kind and name; gives the
// count (0 to 500) or -1 when a disk error was cancelled (the list is then
// empty). A 501st file ends the scan with list->overflow set.
int16_t filelist_scan(const CoreContext& cx, int16_t code, FileList* list);

// Where a scan puts its entries one by one, in directory order: room is
// asked before each file found (false ends the scan: more files than the
// caller holds), take gets each file accepted.
struct FileScanSink {
    bool (*room)(void* ctx);
    void (*take)(void* ctx, const FileEntry& entry);
    void* ctx;
};
// Scans the data directory into sink; gives the number of entries taken,
// or -1 when a disk error was cancelled.
int16_t filelist_scan_into(const CoreContext& cx, int16_t code, const FileScanSink& sink);

// Splits a found name: up to 8 characters before the first "." into base
// ("." when the name starts with one), the up to 3 characters after the
// last "." into ext; both NUL-ended (base 9 bytes, ext 4 bytes).
void filelist_split_dos_name(const char* found, char* base, char* ext);

// Builds the file name of an entry into out (out_size bytes; FILE_NAME_SIZE
// holds any): the entry's real name on disk (its base, ".47" and its
// letter when the real name does not fit). Gives 0, or the kind when it
// has no letter (nothing is appended). A job row's file name:
// job_rows_file_name (core/job_rows.h).
constexpr size_t FILE_NAME_SIZE = DOSFILE_NAME_SIZE;
int16_t filelist_file_name(const FileEntry& entry, char* out, size_t out_size);
