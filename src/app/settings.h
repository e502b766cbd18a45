// settings.h: the settings record and where it is kept.
//
// Principles of operation: three settings live between runs, the COM port,
// the printer type and the data directory, in a 77-byte SettingsRecord kept
// as the last 77 bytes of the settings file. The file is found once at
// start-up (settings_locate): --settings=FILE, else
// $XDG_CONFIG_HOME/zevo47/settings, else ~/.config/zevo47/settings.
//
// Just before the record the file may hold the device paths of COM1 to
// COM4 (app/settings_devices.h); the record keeps its 77 bytes and their
// meaning beside them. settings_read makes the stored devices (or the
// defaults) the live ones, and settings_write replaces record and devices
// together.
//
// settings_read runs once at start-up: a record with the tag "KELPSET"
// gives its valid bytes (port 1..4, printer 0..1; anything else the
// default) and its directory, which becomes the current directory when it
// can be entered. When it cannot (a folder on a stick not plugged in) the
// run keeps the start directory, settings_dir_unusable says which and why,
// and the stored directory stays in the file unless System Setup sets
// another (RunSettings::data_dir_chosen).
//
// settings_write runs last at shutdown and writes only when a live setting
// differs from what was read, and never before settings_read has run (a
// shutdown early in the start-up keeps the file as it is): over the record
// in place when the file ends with one, else appended, so the file grows by
// 77 bytes once. Each of the record's bytes is written: the path's field is
// zeros behind its terminator (never a tail of an older path). The file's
// time stamps are kept. A failure to write never leaves a partial record
// behind; settings_write tells it, and settings_unsaved_text gives the
// words (the file and the system's reason). A data directory longer than
// the record's 66 characters is used for the run but not stored.
//
// settings_write only makes async-signal-safe calls, so the signal
// shutdown may use it.
#pragma once
#include <cstddef>
#include <cstdint>

struct RunSettings;   // screens/state.h

struct SettingsRecord {
    char tag[8];            // "KELPSET" and a zero byte
    uint8_t com_port;       // 1..4
    uint8_t printer_type;   // 0 Epson compatible, 1 LaserJet compatible
    char data_dir[67];      // absolute path, at most 66 characters, zeros after it
};
static_assert(sizeof(SettingsRecord) == 77, "the record is 77 bytes on disk");

constexpr int SETTINGS_PATH_MAX = 4096;

// Chooses the settings file: option_path (relative to the current
// directory) when given, else the default place. Gives 0, or -1 when no
// place can be found (no HOME): then nothing is read or written.
int settings_locate(const char* option_path);
const char* settings_path();   // "" when none

// Whether the located file may hold the record: 0 for a settings file, an
// empty or missing file, or one that is no regular file (a FIFO, a device:
// never opened, the defaults apply and nothing is written to it); -1 with
// the complaint in message for a file that is not empty and does not end
// in a settings record (it is refused, not appended to). makes_new: the
// caller makes the file when it is missing (the full-screen program; the
// commands write none), so the advice may name a new file.
int settings_check(char* message, size_t size, bool makes_new);

// Reads the record into run (its COM port, printer type, data directory and devices).
void settings_read(RunSettings& run);
// The stored data directory that settings_read could not enter, with the
// system's reason in *error; nullptr when there was none or it was entered.
const char* settings_dir_unusable(int* error);
// Stores what run holds when it differs from what was read. Gives 0 when
// it is stored or nothing needed storing (also for a path that is no
// regular file, a FIFO or /dev/null, which keeps no settings by choice);
// -1 when changed settings could not be stored. A first record (none was
// read) of nothing but what every run starts with (COM1, Epson, the start
// directory, the default devices) loses nothing when it cannot be made: 0.
int settings_write(const RunSettings& run);
// Why the last settings_write gave -1, without the program's name: "the
// settings were not saved: FILE: <reason>" (async-signal-safe).
void settings_unsaved_text(char* out, size_t size);
