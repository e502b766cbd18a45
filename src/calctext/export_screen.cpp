// export_screen.cpp: the Export to ASCII File screen.
//
// A file-list screen without marks: the user moves the bar to one numeric,
// string or range file and exports it with F1 or E under a typed name.
#include "calctext/export.h"
#include "import/import_prompts.h"
#include "shell/app.h"
#include "shell/hooks.h"
#include "shell/keycode.h"
#include "shell/screens.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "varfiles/filelist.h"

// Exports the file under the bar, asking for the output name first.
static void export_current() {
    char output[EXPORT_NAME_SIZE];
    if (ask_file_name(output) == 0) {
        char input[FILE_NAME_SIZE];
        file_name_of(g_list.current, input, sizeof input, FROM_FILE_LIST);
        if (export_var_file(input, output) != 0) show_export_error(output);
    }
    abort_disarm();
    list_draw_file_row(g_list.current);
    list_bar(LIST_FILES, true);
}

uint16_t run_export_screen() {
    if (list_scan_with_notices(SCAN_EXPORTABLE) <= 0) return 0;
    bar_clear();
    bar_title("Export to ASCII Data File");
    bar_key(2, "F1-Export", 5, "E");
    bar_key(62, "ESC-Exit", 0, nullptr);
    list_window_open();
    for (;;) {
        uint16_t key = keycode_read();
        switch (key) {
        case KC_ESC:
            win_hide(g_win_list);
            bar_clear();
            app_main_bar();
            return 0;
        case 'E':
        case KEY_F1:
            export_current();
            break;
        case KEY_UP:
            list_up(LIST_FILES);
            break;
        case KEY_DOWN:
            list_down(LIST_FILES);
            break;
        case KEY_HOME:
        case KEY_PGUP:
        case KEY_END:
        case KEY_PGDN: {
            int redraw = key == KEY_HOME ? list_home(LIST_FILES)
                         : key == KEY_PGUP ? list_page_up(LIST_FILES)
                         : key == KEY_END  ? list_end(LIST_FILES)
                                           : list_page_down(LIST_FILES);
            if (redraw) list_draw_files();
            break;
        }
        default:
            break;
        }
    }
}
