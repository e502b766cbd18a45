// filelist.h: the data directory scan, the FileList and the list state.
//
// Principles of operation: a file screen scans the data directory for one
// selection code (scan_files), which fills and sorts the FileList; it then
// shows the list in the 80 x 19 list window, where the user moves a bar
// (list_up ... list_end, screens/list_window.h) and marks files. Screens
// that process files show one StatusRow per file or variable in the 40 x
// 19 status window and then let the user scroll them. One ListState
// drives whichever list is on the screen; the results view borrows it, so
// a screen saves the file list's state before (list_state_save) and
// restores it after (list_state_restore).
//
// Before it looks, the scan removes the hidden temporary files that a run
// killed while writing left behind (dosfile_remove_stale_temps).
// The scan reads each candidate file whole (at most 65592 bytes) and keeps
// it only when its signature, length, first type and the walk of its
// entries are right; checksums are not checked here, so a file with a bad
// checksum is listed and refused by the readers. Names are matched without
// regard to case and listed as DOS lists them (base name of at most 8
// characters, in capitals); each entry keeps the file's real name on disk,
// which file_name_of gives for opening it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/dosfile.h"
#include "core/frontend.h"
#include "core/varfile.h"

constexpr int FILE_LIST_MAX = 500;
constexpr int LIST_VISIBLE_ROWS = 17;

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
extern FileList g_file_list;

// The state of the list on the screen: indices of the first (always 0) and
// last entry, the bar, the first and last visible row, and the count.
struct ListState {
    int16_t first, last, current, top, bottom, count;
};
extern ListState g_list;

void list_state_save();
void list_state_restore();
// first = current = top = 0, last = count - 1, bottom = min(16, last).
void list_state_reset(int16_t count);

// Scans the data directory; gives the count (0 to 500) or -1 when a disk
// error was cancelled. A 501st file ends the scan with overflow set.
int16_t scan_files(const CoreContext& cx, int16_t code);

// Splits a found name: up to 8 characters before the first "." into base
// ("." when the name starts with one), the up to 3 characters after the
// last "." into ext; both NUL-ended (base 9 bytes, ext 4 bytes).
void split_dos_name(const char* found, char* base, char* ext);

enum : int16_t { FROM_FILE_LIST = 0 };
// Builds the file name of a file-list entry into out (out_size bytes;
// FILE_NAME_SIZE holds any): the entry's real name on disk (its base, ".47"
// and its letter when the real name does not fit). Gives 0, or the kind
// when it has no letter (nothing is appended). A job row's file name:
// job_rows_file_name (core/job_rows.h).
constexpr size_t FILE_NAME_SIZE = DOSFILE_NAME_SIZE;
int16_t file_name_of(int16_t index, char* out, size_t out_size, int16_t source);
