// frontend.h: what the rules ask of the front end that runs them, and the
// configuration they are given.
//
// Principles of operation: the rules (files, link, text, printing) never
// draw and never read a key. Every decision a person makes while a rule
// runs (a file of the name exists, a received name cannot name a file, a new
// name is wanted, a disk or printer call failed, a screen image arrived) is
// a question to the Frontend, and every change a person would watch (a
// row's status word, its new name, bytes done of a total) is told to it.
// The full-screen program answers with its dialogs and draws the status
// window; the command line answers from its options; a test answers from a
// script.
//
// A rule takes both in one CoreContext, passed explicitly: the
// configuration (serial devices, printer target and type, data directory)
// and the front end. Rules ask through the frontend_* calls below, never
// through the Frontend directly: they give the cautious answer when there
// is no front end (nullptr) or when its answer is not one of the answers
// offered: keep the existing file (SKIP), skip the variable, give no new
// name, cancel after a disk error, give up on the printer. So a headless
// caller that answers nothing loses nothing and never crashes.
//
// Interface summary:
//   Frontend::file_exists / bad_name / new_name     naming questions
//   Frontend::disk_error / printer_not_ready / printer_failed   retry or cancel
//   Frontend::printer_lost                          a print job's output lost at its end
//   Frontend::data_dir_lost                         the data directory cannot be entered
//   Frontend::screen_image                          where a screen image goes
//   Frontend::stop_requested                        whether a job over files stops
//   Frontend::row_added / row_status / row_result / row_name / row_bytes   progress out, with the whole row
//   Frontend::file_stored                           the name a stored file has on disk
//   CoreConfig, CoreContext                         configuration, front end and the job's rows
#pragma once
#include <cstddef>
#include <cstdint>

// The answers to the naming questions (file_exists gives the first four,
// bad_name RENAME, SKIP or EXIT).
enum : int16_t { CHOICE_OVERWRITE = 0, CHOICE_RENAME = 1, CHOICE_SKIP = 2, CHOICE_EXIT = 3 };

// The reasons of bad_name (the results of naming_check, core/naming.h).
enum : int16_t { NAME_USABLE = 0, NAME_RESERVED = 1, NAME_INVALID = 2, NAME_NOT_ALPHA = 3 };

// What new_name asks for.
enum NameAsk : int16_t {
    NAME_ASK_VARIABLE = 0,    // 1 to 8 capitals, digits and apostrophes (no digit or apostrophe first)
    NAME_ASK_TEXT_FILE = 1,   // an export's output: 1 to 12 capitals, digits and points
};
constexpr size_t NAME_ASK_SIZE = 13;   // the buffer new_name fills (NUL included)

// Where a screen image goes (screen_image).
// IMAGE_TO_PNG (the picture of the TIFF file as a PNG) is offered by no
// dialog; a front end of its own may give it.
enum : int16_t { IMAGE_TO_TIFF = 0, IMAGE_TO_EPS = 1, IMAGE_TO_SKIP = 2, IMAGE_TO_PNG = 3 };

// A failed file call: the device word and code recorded by the file
// services (platform/crit_error.h), the 22-character text of the code, the
// system's errno (0 when none) and the name the call was about.
struct DiskError {
    uint16_t device;    // bit 15 set: not a disk; else the drive number (0 = A)
    uint16_t code;
    const char* text;
    int sys_errno;      // the errno of the failing call, 0 when it had none
    const char* name;   // the file's name as the rule gave it ("" when none)
};

struct StatusRow;   // core/job_rows.h
struct VarCheck;    // core/varfile.h
struct JobRows;
struct Printer;     // core/printer.h

// The front end. Every answer has a cautious default, so a front end
// overrides only what it can answer; progress calls default to nothing.
class Frontend {
public:
    virtual ~Frontend() = default;

    // A file of the name exists: CHOICE_OVERWRITE, CHOICE_RENAME, CHOICE_SKIP
    // or (unless without_exit) CHOICE_EXIT. Default SKIP. name is the name
    // the rule stores ("DEMO.47g"), on_disk the file that is there as the
    // directory spells it ("DEMO.47G"), which a message names.
    virtual int16_t file_exists(const char* name, const char* on_disk, bool without_exit);
    // The name cannot be used (reason NAME_RESERVED, NAME_INVALID or
    // NAME_NOT_ALPHA): CHOICE_RENAME, CHOICE_SKIP or CHOICE_EXIT. Default SKIP.
    virtual int16_t bad_name(int16_t reason, const char* name);
    // Asks for a name of the kind what into out (NAME_ASK_SIZE bytes),
    // offering proposal (may be nullptr) to take or edit. Gives true with a
    // name, false when the person gave none. Default false. The rule checks
    // the name it gets: one that breaks the kind's rules counts as none.
    virtual bool new_name(NameAsk what, const char* proposal, char* out);
    // A file call failed: true to retry it, false to cancel. With
    // cancel_only only Cancel is offered (the answer is not looked at).
    // Default cancel.
    virtual bool disk_error(const DiskError& error, bool cancel_only);
    // The printer is not ready: true to look again, false to give up. Default give up.
    virtual bool printer_not_ready();
    // Printing failed: true to print the same item again, false to give up.
    // Default give up.
    virtual bool printer_failed();
    // A print job has ended and its output was lost (the port could not
    // deliver all of it: a spooler that failed, a write refused); the rows
    // it printed say so already. The port's printer_port_failure() tells
    // why. Default nothing.
    virtual void printer_lost();
    // The configured data directory (path) cannot be entered, for the
    // reason sys_errno: nothing is stored, in it or anywhere else. Default
    // nothing.
    virtual void data_dir_lost(const char* path, int sys_errno);
    // The calculator sent a screen image: IMAGE_TO_TIFF, IMAGE_TO_EPS,
    // IMAGE_TO_PNG or IMAGE_TO_SKIP. Default SKIP.
    virtual int16_t screen_image();
    // Whether the person has asked the job to stop (the command line's
    // Ctrl-C); a job over files asks before each file. Default no.
    virtual bool stop_requested();

    // Progress. index is the row's place in the job's rows (core/job_rows.h)
    // and row the row as it stands: name, kind, size and result code.
    // row_added comes before a new row is first shown; row_status gives
    // the word its status column shows (an activity word); row_result
    // tells that the row has its result in row.status (a later one may
    // follow when the item is tried again; by default it is shown as
    // row_status with the code's status word); row_name follows a new name
    // (row.name); row_bytes the bytes done of a total.
    virtual void row_added(int index, const StatusRow& row);
    virtual void row_status(int index, const StatusRow& row, const char* word);
    virtual void row_result(int index, const StatusRow& row);
    virtual void row_name(int index, const StatusRow& row);
    virtual void row_bytes(int index, const StatusRow& row, uint32_t done, uint32_t total);
    // A new file of the current directory is on the disk: name as the rule
    // stored it (in capitals, "L1.47L"), on_disk as the directory now holds
    // it: the same, or the spelling of the file it replaced ("l1.47l").
    virtual void file_stored(const char* name, const char* on_disk);
    // The variable of row index will not be stored: its inner counts or
    // length words disagree with its data (why says which rule broke;
    // var_check_text puts it in words). The row's result, RES_INVALID_FILE,
    // follows. Default nothing.
    virtual void entry_invalid(int index, const StatusRow& row, const VarCheck& why);
};

// The configuration a rule reads. The strings belong to the caller and
// must outlive the call.
constexpr int CORE_PRINTER_EPSON = 0;
constexpr int CORE_PRINTER_LASERJET = 1;
struct CoreConfig {
    const char* com_device[5];   // index 1..4: the device of COMn; "" or nullptr: /dev/ttyS(n-1)
    const char* lpt1_target;     // printer device, file, "|command"; "" or nullptr: no printer
    int16_t printer_type;        // CORE_PRINTER_LASERJET, anything else an Epson
    const char* data_dir;        // the data directory (file names are relative to it)
};

// What every rule that may ask or report is handed.
struct CoreContext {
    const CoreConfig* config;   // nullptr: no serial device, no printer, Epson, current directory
    Frontend* frontend;         // nullptr: every question gets its cautious answer
    JobRows* rows;              // the job's results, held by the caller; nullptr: unrecorded
    Printer* printer = nullptr; // the printer's state, held by the front end; nullptr: no printer
};

// The questions as rules ask them: the front end's answer when it is one
// of those offered, else the cautious one.
int16_t frontend_file_exists(const CoreContext& cx, const char* name, const char* on_disk, bool without_exit);
int16_t frontend_bad_name(const CoreContext& cx, int16_t reason, const char* name);
bool frontend_new_name(const CoreContext& cx, NameAsk what, const char* proposal, char* out);
// Asks about the failed file call error (true: retry it).
bool frontend_disk_error(const CoreContext& cx, const DiskError& error, bool cancel_only);
// The DiskError of the file call on name that has just failed, as the file
// services recorded it (name "" when nullptr).
DiskError frontend_disk_error_of(const char* name);
bool frontend_printer_not_ready(const CoreContext& cx);
bool frontend_printer_failed(const CoreContext& cx);
void frontend_printer_lost(const CoreContext& cx);
void frontend_data_dir_lost(const CoreContext& cx, const char* path, int sys_errno);
int16_t frontend_screen_image(const CoreContext& cx);
bool frontend_stop_requested(const CoreContext& cx);
// The progress reports, each with row index of cx.rows as it stands (an
// empty row when the context has none or index lies outside it).
void frontend_row_added(const CoreContext& cx, int index);
void frontend_row_status(const CoreContext& cx, int index, const char* word);
void frontend_row_result(const CoreContext& cx, int index);
void frontend_row_name(const CoreContext& cx, int index);
void frontend_row_bytes(const CoreContext& cx, int index, uint32_t done, uint32_t total);
void frontend_file_stored(const CoreContext& cx, const char* name, const char* on_disk);
void frontend_entry_invalid(const CoreContext& cx, int index, const VarCheck& why);

// Makes the configured data directory the current directory, so that the
// rules' file names are relative to it: 0 (also when none is configured:
// the current directory stays), or -1 with errno set when it cannot be
// entered (the current directory is then unchanged).
int core_enter_data_dir(const CoreContext& cx);
// Enters it by its path as core_enter_data_dir does (a folder moved, or
// removed and made again, since it was last entered is found as the path
// names it now); when it cannot, tells the front end (data_dir_lost, with
// the path and the system's reason) and gives -1.
int core_enter_data_dir_or_tell(const CoreContext& cx);

// The configured values, with the defaults of a missing configuration.
const char* core_com_device(const CoreContext& cx, int port);   // "" when none is set
const char* core_lpt1_target(const CoreContext& cx);            // "" when none is set
int16_t core_printer_type(const CoreContext& cx);
