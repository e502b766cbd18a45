// cli_frontend.h: the command line's answers to the rules' questions and
// its view of their progress (core/frontend.h).
//
// Principles of operation: nothing is asked of a person. A file that
// exists is settled by --on-exists: fail and skip keep it (fail also
// reports it and makes the run not done), overwrite replaces it, rename
// takes the first free name made by putting a number at the end of the
// name within 8 characters. A received name that cannot name a file is
// skipped and reported, never guessed. A failed disk call is cancelled and
// reported with the path and the system's reason; a printer that is not
// ready or fails is given up on and reported. Screen images go where
// --screens says.
//
// Progress: while standard error is a terminal (and not --quiet) one line
// there shows the row being moved: its name, bytes done of bytes, percent
// and the time left at the speed seen so far; it is rubbed out before any
// result line or message. The figure is drawn when a row starts, at most
// every CLI_PROGRESS_PERIOD_MS while it moves, and always when it is
// complete, so the line's final figure is the last one drawn.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "core/frontend.h"
#include "core/job_rows.h"
#include "core/printer.h"
#include "core/varfile.h"

class CliFrontend;

// The least time between two figures of the progress line.
constexpr uint64_t CLI_PROGRESS_PERIOD_MS = 100;

// The configuration and front end a rule is handed: the settings (when
// loaded) with the command's --port, --lpt1 and --printer over them.
struct CliCore {
    CoreConfig config{};
    CoreContext cx{};
    std::string lpt1;
    JobRows rows{};       // the command's job rows (cx.rows)
    DataBuffer buffer{};  // the command's working buffer for the file jobs
    Printer printer{};    // the command's printer (cx.printer)
};
// Fills core for a run with front end fe. Gives 0, or the exit status to
// end with after the complaint (settings that cannot be read, a bad --printer).
int cli_core(CliContext& ctx, CliFrontend* fe, CliCore* core);
// For a command that prints: --lpt1 - sends the job to standard output (a
// file or a pipe; never a terminal, nor under --json, where standard
// output holds the results), and the result lines go to standard error;
// messages call it "standard output". Gives 0, or the exit status after
// the complaint.
int cli_printer_to_stdout(CliContext& ctx, CliCore* core);

class CliFrontend : public Frontend {
public:
    CliFrontend(CliContext& ctx, CliOnExists on_exists) : ctx_(ctx), on_exists_(on_exists) {}

    int16_t file_exists(const char* name, const char* on_disk, bool without_exit) override;
    int16_t bad_name(int16_t reason, const char* name) override;
    bool new_name(NameAsk what, const char* proposal, char* out) override;
    bool disk_error(const DiskError& error, bool cancel_only) override;
    bool printer_not_ready() override;
    bool printer_failed() override;
    void printer_lost() override;
    int16_t screen_image() override;
    bool stop_requested() override;
    void row_bytes(int index, const StatusRow& row, uint32_t done, uint32_t total) override;
    void row_status(int index, const StatusRow& row, const char* word) override;
    void row_result(int index, const StatusRow& row) override;
    void row_added(int index, const StatusRow& row) override;
    void file_stored(const char* name, const char* on_disk) override;
    void entry_invalid(int index, const StatusRow& row, const VarCheck& why) override;
    // The name that the file a rule stored as file (in any case) has on
    // disk: the spelling of the file it replaced, or file as the rule made
    // it; file itself when the rule stored none of that name.
    std::string stored_name(const std::string& file) const;
    // A row's transfer starts now: its speed is measured from here.
    void row_begins(int row);
    // Progress within one payload on the line (receive: a variable's data,
    // a backup's block), from the link's progress observer.
    void payload_bytes(int index, const StatusRow& row, uint32_t done, uint32_t length);

    // Called with each row's result as the rule gives it (when set; else
    // the result shows on the progress line): a command that reports its
    // rows as they are done.
    std::function<void(int index, const StatusRow& row)> on_result;
    // Where screen images go (IMAGE_TO_TIFF by default).
    int16_t screens = IMAGE_TO_TIFF;
    // The name to give when a rule asks for one outside a rename (the
    // group of receive --group); given once (until answer_again).
    std::string name_answer;
    void answer_again() { answered_ = false; }
    // The directory the rule stores into, as the user named it (for messages).
    std::string dir_hint;
    // The name of the file the rule is storing (for messages); set by the command.
    std::string path_hint;
    // The variable's name as the user gave it (an import's file name before
    // its point, as long as it is), shown for the name when it is refused.
    std::string name_hint;
    // A name was refused (bad_name was asked).
    bool name_refused() const { return name_refused_; }
    // The row a job works on now (the last one added or given bytes), or -1.
    int current_row() const { return progress_row_; }

private:
    CliContext& ctx_;
    CliOnExists on_exists_;
    std::string exists_name_;   // the name file_exists was last asked about
    bool name_refused_ = false;
    std::map<std::string, std::string> stored_;   // the names of stored files, in capitals, and their names on disk
    bool rename_pending_ = false;
    bool printer_reason_said_ = false;   // printer_failed named a file target's reason (printer_lost does not again)
    bool answered_ = false;         // name_answer was given   // file_exists answered RENAME: the next new_name is its
    int progress_row_ = -1;
    uint64_t progress_start_ms_ = 0;
    uint32_t progress_done_ = 0;
    bool figure_shown_ = false;   // a figure of the row has been drawn, at figure_ms_
    uint64_t figure_ms_ = 0;
    void show_bytes(int index, const StatusRow& row, uint32_t done, uint32_t total);
};

// The path a variable's row (received or ungrouped into dir) names: its
// file, by the name it has on disk (fe.stored_name), or "" when the row
// wrote no file because none could be written there: a name that no
// stored file may have (the naming rules a given name must meet, ".",
// "-rf"), a file that could not be opened (a DOS device's name such as
// CON; standard error says why) or data that disagree with their counts
// (Invalid File; entry_invalid said why).
std::string cli_row_stored_path(const CliFrontend& fe, const StatusRow& row, const std::string& dir);
