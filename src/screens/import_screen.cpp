// import_screen.cpp: the Import ASCII File screen.
//
// The screen walks its questions as steps: structure, number kind, matrix
// size, file name; Escape in a later step goes back to the one before it.
// The import then runs in the status window on StatusRow 0: the variable
// is built in the DataBuffer and only a finished, error-free variable is
// stored through varfile_save, whose result becomes the row's status.
#include <cstring>

#include "core/import.h"
#include "screens/import_prompts.h"
#include "core/result.h"
#include "ui/keycode.h"
#include "screens/screens.h"
#include "ui/menu.h"
#include "core/filelist.h"
#include "core/varfile.h"
#include "screens/screen_frontend.h"
#include "screens/menus.h"
#include "screens/list_window.h"
#include "platform/dosfile.h"
#include "ui/msgbox.h"
#include "ui/screen.h"
#include "ui/window.h"

enum ImportStep { STEP_STRUCTURE, STEP_KIND, STEP_SIZE, STEP_NAME, STEP_RUN, STEP_END };

// Runs the questions; gives STEP_RUN with the shape and the typed name, or
// STEP_END when the user left.
static ImportStep import_questions(ImportShape* shape, char* typed) {
    ImportStep step = STEP_STRUCTURE;
    while (step != STEP_RUN && step != STEP_END) {
        switch (step) {
        case STEP_STRUCTURE:
            shape->structure = import_prompts_structure();
            step = shape->structure == IMPORT_STRUCTURE_EXIT ? STEP_END : STEP_KIND;
            break;
        case STEP_KIND:
            shape->kind = import_prompts_number_kind();
            if (shape->kind == IMPORT_KIND_EXIT) step = STEP_END;
            else if (shape->kind == IMPORT_KIND_BACK) step = STEP_STRUCTURE;
            else step = shape->structure == IMPORT_MATRIX ? STEP_SIZE : STEP_NAME;
            break;
        case STEP_SIZE: {
            if (import_prompts_matrix_size(&shape->rows, &shape->cols) != 0) {
                step = STEP_KIND;
                break;
            }
            int values = shape->rows * shape->cols * (shape->kind == IMPORT_COMPLEX ? 2 : 1);
            if (values <= IMPORT_VALUES_MAX) step = STEP_NAME;
            else if (import_prompts_matrix_too_large() != 0) step = STEP_END;
            break;
        }
        case STEP_NAME:
            if (import_prompts_file_name(typed) == 0) step = STEP_RUN;
            else step = shape->structure == IMPORT_MATRIX ? STEP_SIZE : STEP_KIND;
            break;
        default:
            break;
        }
    }
    return step;
}

// Shows the import's one row on the first line of the status window with word.
static void import_show_row(const char* word) {
    const StatusRow& row = screens_rows().row[0];
    list_status_line(0, row.name, row.kind, word);
}

// Below the row, on the status window's free rows 3 and 4: the text file
// that did not open and why ("NOPE.TXT: No such file or directory").
static constexpr int IMPORT_DETAIL_COL = 2;
static constexpr size_t IMPORT_DETAIL_WIDTH = 37;
static void import_show_open_error(const char* typed, int open_error) {
    char reason[160], first[IMPORT_DETAIL_WIDTH + 1], second[IMPORT_DETAIL_WIDTH + 1];
    dosfile_error_text(typed, open_error, reason, sizeof reason);
    msgbox_detail(typed, reason, IMPORT_DETAIL_WIDTH, first, second, sizeof first);
    win_print(g_win_status, IMPORT_DETAIL_COL, 3, LIGHTGRAY, BLACK, first);
    win_print(g_win_status, IMPORT_DETAIL_COL, 4, LIGHTGRAY, BLACK, second);
}

class ImportFrontend : public ScreenFrontend {
public:
    void row_status(int, const StatusRow&, const char* word) override { import_show_row(word); }
};

// Reads the typed file into a variable and stores it; gives the status.
static int16_t import_run(const ImportShape* shape, const char* typed) {
    if (!screens_enter_data_dir()) return RES_CANNOT_OPEN;
    ImportFrontend frontend;
    ImportOutcome out;
    int16_t r = import_text_file(screens_context(&frontend), typed, shape, &out);
    if (r == RES_CANNOT_OPEN && out.open_error) import_show_open_error(typed, out.open_error);
    if (r == RES_SYNTAX) import_prompts_error(IMPORT_ERR_SYNTAX, out.line);
    if (r == RES_DIMENSION) import_prompts_error(IMPORT_ERR_READ_COUNT, 0);
    return r;
}

uint16_t screens_run_import() {
    menu_keybar_clear();
    menu_keybar_title("Import ASCII Data File");
    menu_keybar_key(62, "ESC-Exit", 0, nullptr);
    ImportShape shape{IMPORT_LIST, IMPORT_REAL, 0, 0};
    char typed[13];
    if (import_questions(&shape, typed) == STEP_RUN) {
        char name[9];
        import_var_name(typed, name);
        job_rows_set(screens_context(), 0, RES_BLANK, KIND_IMPORT, 0, name);
        list_status_open();
        import_show_row(result_word(RES_BLANK));
        StatusRow& row = screens_rows().row[0];
        row.status = import_run(&shape, typed);
        import_show_row(result_word(row.status));
        while (keycode_read() != KC_ESC) {
        }
        win_hide(g_win_status);
    }
    menu_keybar_clear();
    menus_main_bar();
    return 0;
}
