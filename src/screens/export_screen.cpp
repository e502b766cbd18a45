// export_screen.cpp: the Export to ASCII File screen.
//
// A file-list screen without marks: the user moves the bar to one numeric,
// string or range file and exports it with F1 or E under a typed name.
#include "core/export.h"
#include "screens/import_prompts.h"
#include "platform/keyboard.h"
#include "screens/screens.h"
#include "ui/keycode.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "screens/file_screen.h"
#include "core/filelist.h"
#include "screens/list_window.h"
#include "screens/screen_frontend.h"

// Shows "File error producing the export file" with the output name and
// waits for a key.
static void show_export_error(const char* output) {
    const MsgboxLine lines[] = {
        {3, 1, "File error producing the export file"}, {3, 2, output}, {3, 5, "  Press any key to continue."}};
    msgbox_show(g_win_error, lines, 3);
}

// Exports the file under the bar, asking for the output name first.
static void export_current(ListWindow& lw) {
    char output[EXPORT_NAME_SIZE];
    if (import_prompts_file_name(output) == 0 && screens_enter_data_dir()) {
        char input[FILE_NAME_SIZE];
        filelist_file_name(lw.files.entries[lw.view.current], input, sizeof input);
        DataBuffer buffer;
        if (export_var_file(screens_context(), input, output, buffer) != 0) show_export_error(output);
    }
    kbd_abort_disarm();
    file_screen_redraw_current(lw);
}

static void export_screen_bar() {
    menu_keybar_clear();
    menu_keybar_title("Export to ASCII Data File");
    menu_keybar_key(2, "F1-Export", 5, "E");
    menu_keybar_key(62, "ESC-Exit", 0, nullptr);
}

static void export_on_key(ListWindow& lw, uint16_t key) {
    if (key == 'E' || key == KEY_F1) export_current(lw);
}

uint16_t screens_run_export() {
    return file_screen_run(screens_list(), SCAN_EXPORTABLE, export_screen_bar, export_on_key);
}
