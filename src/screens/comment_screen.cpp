// comment_screen.cpp: Modify File Comment: type a new comment for a
// variable file and write it into the file in place.
//
// The list holds every file whose extension matches its contents, backups
// and groups included. The comment prompt edits all 42 cells of the field;
// the file gets exactly those 42 characters, trailing blanks included and
// without a NUL. Only the header is rewritten (comment_files, core/comment.h),
// so the data section and its checksum stay as they were.
#include "screens/comment_screen.h"

#include <cstring>

#include "core/result.h"
#include "ui/msgbox.h"
#include "ui/keycode.h"
#include "screens/screens.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "screens/file_screen.h"
#include "core/filelist.h"
#include "screens/list_window.h"
#include "core/comment.h"
#include "core/group.h"
#include "screens/screen_frontend.h"
#include "core/varfile.h"

static void comment_key_bar() {
    static const BarKey keys[] = {{2, "F1-Modify Comment", 5, "M"}, {62, "ESC-Exit", 0, nullptr}};
    file_screen_bar("Modify File Comment", keys, 2);
}

int16_t comment_screen_prompt(char* out, const char* old) {
    char edit[COMMENT_SIZE];
    std::memset(edit, ' ', sizeof edit);
    std::memcpy(edit, old, strnlen(old, COMMENT_SIZE));
    Window* w = g_win_prompt70;
    win_clear(w, nullptr, WHITE, BLACK, ' ');
    win_print(w, 10, 1, WHITE, BLACK, "Please enter the new comment in the space below.");
    win_print(w, 10, 2, WHITE, BLACK, "Press ENTER when completed or ESC to cancel.");
    win_show(w, 5, 14, 1);
    FieldDesc desc{w, 13, 5, static_cast<int>(COMMENT_SIZE), 0, nullptr};   // 0x20 to 0x7E, Right to the last cell
    if (field_edit(&desc, edit) != 0) return -1;
    std::memcpy(out, edit, COMMENT_SIZE);
    out[COMMENT_SIZE] = 0;
    return 0;
}

void comment_screen_error_box(const char* file_name) {
    // A long name on disk is cut at the frame.
    char shown[20];
    std::memset(shown, 0, sizeof shown);
    std::memcpy(shown, file_name, strnlen(file_name, sizeof shown - 1));
    const MsgboxLine lines[] = {{3, 1, "A File error occurred updating the"},
                                {4, 2, "comment in"},
                                {20, 2, shown},
                                {8, 5, "Press any key to continue."}};
    msgbox_show(g_win_error, lines, 4);
}

// The front end of a comment: this screen shows no rows.
class CommentFrontend : public ScreenFrontend {
public:
    void row_added(int, const StatusRow&) override {}
    void row_status(int, const StatusRow&, const char*) override {}
};

// Changes the comment of the current entry, in its file and then in the list.
static void comment_change(ListWindow& lw) {
    char text[COMMENT_SIZE + 1];
    FileEntry& e = lw.files.entries[lw.view.current];
    if (comment_screen_prompt(text, e.comment) == 0 && screens_enter_data_dir()) {
        JobFile file{nullptr, e.real, e.kind, e.name};
        CommentFrontend frontend;
        CoreContext cx = screens_context(&frontend);
        DataBuffer buffer;
        comment_files(cx, &file, 1, text, buffer);
        int16_t r = cx.rows->row[0].status;
        if (r == RES_OK) std::memcpy(e.comment, text, COMMENT_SIZE + 1);
        if (r == RES_CANNOT_OPEN || r == RES_INVALID_FILE) {
            char name[FILE_NAME_SIZE];
            filelist_file_name(e, name, sizeof name);
            comment_screen_error_box(name);
        }
    }
    file_screen_redraw_current(lw);
}

static void comment_key(ListWindow& lw, uint16_t key) {
    if (key == 'M' || key == KEY_F1) comment_change(lw);
}

uint16_t screens_run_comment() { return file_screen_run(screens_list(), SCAN_MATCHING, comment_key_bar, comment_key); }
