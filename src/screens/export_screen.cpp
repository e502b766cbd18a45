// export_screen.cpp: the Export to ASCII File screen.
//
// A file-list screen without marks: the user moves the bar to one numeric,
// string or range file and exports it with F1 or E under a typed name.
#include <cstdio>
#include <cstring>

#include "core/export.h"
#include "core/result.h"
#include "platform/dosfile.h"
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

// The detail rows of the error box: from column 3 to the frame.
static constexpr int EXPORT_DETAIL_COL = 3;
static constexpr size_t EXPORT_DETAIL_WIDTH = 36;

// Shows "File error producing the export file" with the output name and
// waits for a key. On the free rows 3 and 4: the file the failure was
// about and why ("FX.47E: a directory", the output's reason alone when the
// two do not fit on row 3), when it is known: the output
// that could not be stored (output_error, dosfile_error_text puts it in
// words), or the input that could not be read (its status word).
static void show_export_error(const char* output, int output_error, const char* input, int16_t result) {
    char reason[160] = "", first[EXPORT_DETAIL_WIDTH + 1] = "", second[EXPORT_DETAIL_WIDTH + 1] = "";
    const char* about = output;
    if (output_error) {
        dosfile_error_text(output, output_error, reason, sizeof reason);
    } else if (result == RES_CANNOT_OPEN || result == RES_INVALID_FILE) {
        about = input;
        std::snprintf(reason, sizeof reason, "%s", result_word(result));
        for (size_t n = std::strlen(reason); n > 0 && reason[n - 1] == ' '; --n) reason[n - 1] = '\0';
    }
    if (reason[0]) msgbox_detail(about, reason, EXPORT_DETAIL_WIDTH, first, second, sizeof first);
    // The output is named on row 2 already: a reason too long to stand
    // beside it stands alone.
    if (second[0] && about == output) {
        std::memcpy(first, second, sizeof first);
        second[0] = '\0';
    }
    const MsgboxLine lines[] = {{3, 1, "File error producing the export file"},
                                {3, 2, output},
                                {3, 5, "  Press any key to continue."},
                                {EXPORT_DETAIL_COL, 3, first},
                                {EXPORT_DETAIL_COL, 4, second}};
    msgbox_show(g_win_error, lines, 5);
}

// Exports the file under the bar, asking for the output name first.
static void export_current(ListWindow& lw) {
    char output[EXPORT_NAME_SIZE];
    if (import_prompts_file_name(output) == 0 && screens_enter_data_dir()) {
        char input[FILE_NAME_SIZE];
        filelist_file_name(lw.files.entries[lw.view.current], input, sizeof input);
        DataBuffer buffer;
        int output_error = 0;
        int16_t r = export_var_file(screens_context(), input, output, buffer, &output_error);
        if (r != 0) show_export_error(output, output_error, input, r);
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
