// screen_frontend.h: the full-screen program as the rules' front end.
//
// ScreenFrontend answers every question of the rules with the dialog the
// screens always showed (file exists, name error, name prompt, disk error,
// printer boxes, "Save the PrtScrn data to:") and draws the progress of
// status rows in the status window: a row's line is its index less the top
// row of the screens' list view (screens_list().view.top), and lines
// outside the window are not drawn.
// A screen whose rows sit elsewhere derives its own front end from it.
#pragma once
#include "core/frontend.h"

struct ListWindow;   // screens/list_window.h

class ScreenFrontend : public Frontend {
public:
    int16_t file_exists(const char* name, const char* on_disk, bool without_exit) override;
    int16_t bad_name(int16_t reason, const char* name) override;
    bool new_name(NameAsk what, const char* proposal, char* out) override;
    bool disk_error(const DiskError& error, bool cancel_only) override;
    bool printer_not_ready() override;
    bool printer_failed() override;
    void printer_lost() override;
    int16_t screen_image() override;
    // The box that names the data directory and why it cannot be opened.
    void data_dir_lost(const char* path, int sys_errno) override;

    // Scrolls the status window up one line when the row would fall below it.
    void row_added(int index, const StatusRow& row) override;
    void row_status(int index, const StatusRow& row, const char* word) override;
    void row_name(int index, const StatusRow& row) override;
};

// The context the screens hand to the rules: the application's settings
// (screens/state.h) as the configuration, frontend (the ScreenFrontend
// when none is given), the screens' job rows (screens_rows) and their
// printer (screens_printer). Built
// afresh at each call, so a setting changed in System Setup counts from
// the next rule on.
CoreContext screens_context(Frontend* frontend = nullptr);
// Enters the data directory System Setup shows, by its path, as a screen
// starts a job or a scan (a folder moved away, or removed and made again,
// since the last one is found as the path names it now); when it cannot,
// shows the box with the path and the system's reason and gives false.
bool screens_enter_data_dir();
// The rows of the job the status window shows: the screens hold one table,
// which each job fills from row 0 and the results view then scrolls.
JobRows& screens_rows();
// The printer of the run (core/printer.h): it needs initialising at the
// start and after every failed job.
Printer& screens_printer();
// The list window the file screens share (screens/list_window.h): each
// scans into it afresh; the status rows' view is the one the job's rows
// are drawn by.
ListWindow& screens_list();
