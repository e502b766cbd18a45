// screen_frontend.cpp: the dialogs and status-window lines behind the
// rules' questions and progress.
#include "screens/screen_frontend.h"

#include <cstring>

#include "screens/state.h"
#include "core/filelist.h"
#include "core/textmap.h"
#include "core/printer.h"
#include "core/varfile.h"
#include "screens/disk_error_dialog.h"
#include "screens/import_prompts.h"
#include "screens/naming_dialogs.h"
#include "screens/printer_dialog.h"
#include "screens/prtscrn_dialog.h"
#include "ui/msgbox.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "screens/list_window.h"

// The box names the file as it is on disk.
int16_t ScreenFrontend::file_exists(const char*, const char* on_disk, bool without_exit) {
    return naming_dialogs_exists(on_disk, without_exit);
}

int16_t ScreenFrontend::bad_name(int16_t reason, const char* name) { return naming_dialogs_error(reason, name); }

// A text file's name comes from the import prompt, which is not given the proposal; the other
// cases pass it to the naming dialog. Both prompts write into out, and a result of 0 becomes true.
bool ScreenFrontend::new_name(NameAsk what, const char* proposal, char* out) {
    if (what == NAME_ASK_TEXT_FILE) return import_prompts_file_name(out) == 0;
    return naming_dialogs_prompt(out, proposal) == 0;
}

bool ScreenFrontend::disk_error(const DiskError& error, bool cancel_only) {
    return disk_error_dialog(error, 0, cancel_only) == 0;
}

// The widest line of the error box.
static constexpr size_t DATA_DIR_LINE_MAX = 36;

void ScreenFrontend::data_dir_lost(const char* path, int sys_errno) {
    char codes[DATA_DIR_RUN_MAX + 1], shown[DATA_DIR_LINE_MAX + 1], reason[DATA_DIR_LINE_MAX + 1];
    // Mapped before it is shortened, so that the 36 limit counts screen cells and not the bytes of
    // a multibyte character.
    textmap_shown_path(path, codes, sizeof codes);   // its characters, one cell each
    msgbox_shorten(codes, DATA_DIR_LINE_MAX, shown, sizeof shown);
    msgbox_shorten(std::strerror(sys_errno), DATA_DIR_LINE_MAX, reason, sizeof reason);
    const MsgboxLine lines[] = {{2, 1, "The data directory cannot be opened:"},
                                {2, 2, shown},
                                {2, 3, reason},
                                {2, 5, "  Press any key to continue."}};
    msgbox_show(g_win_error, lines, 4);
}

bool screens_enter_data_dir() { return core_enter_data_dir_or_tell(screens_context()) == 0; }

// ESC makes the dialog give -1, so false; any other key gives 0, so true.
bool ScreenFrontend::printer_not_ready() { return printer_dialog_not_ready() == 0; }

bool ScreenFrontend::printer_failed() { return printer_dialog_error() == 0; }

void ScreenFrontend::printer_lost() { printer_dialog_lost(); }

int16_t ScreenFrontend::screen_image() {
    // The dialog's answer goes back to the rules unconverted, so the two enums must keep equal
    // values; renumbering one alone stops the build here.
    static_assert(int{PRTSCRN_TIFF} == int{IMAGE_TO_TIFF} && int{PRTSCRN_EPS} == int{IMAGE_TO_EPS} &&
                  int{PRTSCRN_SKIP} == int{IMAGE_TO_SKIP});
    return prtscrn_dialog();
}

void ScreenFrontend::row_added(int index, const StatusRow&) { win_status_line(index, &screens_list().view.top); }

void ScreenFrontend::row_status(int index, const StatusRow& row, const char* word) {
    if (index < 0 || index >= STATUS_ROWS_MAX) return;
    list_status_line(index - screens_list().view.top, row.name, row.kind, word);
}

void ScreenFrontend::row_name(int index, const StatusRow& row) {
    list_status_line_name(index - screens_list().view.top, row.name);
}

// Built at the first call and kept until the program ends, so references and the pointer in a
// context stay valid.
JobRows& screens_rows() {
    static JobRows rows;
    return rows;
}

Printer& screens_printer() {
    static Printer printer;
    return printer;
}

ListWindow& screens_list() {
    static ListWindow list;
    return list;
}

CoreContext screens_context(Frontend* frontend) {
    static ScreenFrontend screens;
    // Static because the returned context points to it. Each call overwrites it, so a context
    // obtained earlier sees the new settings too.
    static CoreConfig config;
    const RunSettings& run = state_run();
    // Slot 0 is null so that a COM port's number, 1 to 4, is its index.
    config = CoreConfig{{nullptr, run.com_device[1], run.com_device[2], run.com_device[3], run.com_device[4]},
                        run.lpt1_target, run.printer_type, run.data_dir};
    // A screen's own front end still shares these rows and this printer.
    return CoreContext{&config, frontend ? frontend : &screens, &screens_rows(), &screens_printer()};
}
