// copydisplay_screen.cpp: the CopyDisplay screen, which asks the calculator
// for a copy of its display and prints it (small or large) or stores it as
// a TIFF or EPS file, one copy per F1 until Escape (the rule:
// core/copy_display.h).
//
// Each copy takes one line of the status window: "COPYDISP", the kind of
// copy and its status word.
#include "core/copy_display.h"
#include "core/filelist.h"
#include "screens/menus.h"
#include "screens/port_boxes.h"
#include "screens/printer_dialog.h"
#include "screens/screen_frontend.h"
#include "screens/screens.h"
#include "ui/keycode.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "screens/list_window.h"

static const struct {
    const char* bar;
    const char* kind;
} g_copy_destinations[] = {
    {"Printer (small)", "SMALL"},
    {"Printer (large)", "LARGE"},
    {"TIFF file", "TIFF"},
    {"EPS file", "EPS"},
};

// Writes text at client column col of status-window line line.
static void copy_put(int line, int col, const char* text) {
    win_print(g_win_status, 1 + col, 1 + line, LIGHTGRAY, BLACK, text);
}

// The front end of one copy: its row is the status-window line of the copy.
class CopyFrontend : public ScreenFrontend {
public:
    explicit CopyFrontend(int line) : line_(line) {}
    void row_status(int, const StatusRow&, const char* word) override { copy_put(line_, 21, word); }
    void row_name(int, const StatusRow& row) override { list_status_line_name(line_, row.name); }

private:
    int line_;
};

// Makes one copy on status-window line *line and moves to the next line.
static void copy_one(int destination, int* line) {
    if (destination >= COPY_TIFF && !screens_enter_data_dir()) return;
    // No rows are kept: each copy goes on the line below the last one.
    int16_t top = 0;
    *line = win_status_line(*line, &top);
    copy_put(*line, 4, "COPYDISP");
    copy_put(*line, 13, g_copy_destinations[destination].kind);
    CopyFrontend frontend(*line);
    printer_dialog_status(nullptr);   // what an earlier copy's job said
    copy_display(screens_context(&frontend), port_link(), destination, 0);
    ++*line;
}

uint16_t screens_run_copydisplay() {
    int destination = menus_pull(MENU_COPYDISPLAY);
    if (destination < 0) return menus_sideways();
    if (destination > COPY_EPS) return 0;
    if (port_check_with_boxes() != 0) return 0;
    menus_destination_bar("Copy Display to", g_copy_destinations[destination].bar);
    menu_keybar_key(2, "F1-Copy Display", 5, "C");
    list_status_open();
    int line = 0;
    for (;;) {
        uint16_t key = keycode_read();
        if (key == KC_ESC) break;
        // Every copy checks the port first, as entering the screen does: a
        // line that went away since is opened again, or its box is shown.
        if ((key == 'C' || key == KEY_F1) && port_check_with_boxes() == 0) copy_one(destination, &line);
    }
    win_hide(g_win_status);
    menu_keybar_clear();
    menus_main_bar();
    return 0;
}
