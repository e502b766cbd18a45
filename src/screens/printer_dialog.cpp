// printer_dialog.cpp: the two printer message boxes.
//
// Both use the program's 40 x 7 error window in WHITE on RED at screen
// column 20, row 14: a beep, the text, the keyboard emptied, one key. ESC
// gives -1 (the caller gives up), any other key 0 (the caller looks at the
// printer again or retries what it was printing). The not-ready box adds
// one line at row 2 when the port's own target is the trouble: none set,
// or the target and the system's reason when it could not be opened (a
// target too long for the row beside its reason is shortened there in its
// middle, and the status line holds both while the box is open). The
// error box adds the target and the reason of the failure, as far as the
// port knows it (a refused write, a spooler that ended), on its free rows
// 2 and 5: on row 2 together when they fit, else the target on row 2
// (shortened in its middle) and the reason on row 5.
#include "screens/printer_dialog.h"

#include <cstdio>
#include <cstring>

#include "core/textmap.h"
#include "platform/printer_port.h"
#include "ui/keycode.h"
#include "ui/msgbox.h"
#include "ui/screen.h"
#include "ui/window.h"

// Shows the error window with up to four lines at rows 1, 3, 4 and 5 and
// the detail line (when given) at row 2, and waits for a key; -1 for ESC,
// else 0.
static int printer_dialog(const char* const lines[4], const char* detail = nullptr) {
    static const int rows[4] = {1, 3, 4, 5};
    MsgboxLine shown[5];
    int n = 0;
    for (int i = 0; i < 4; ++i)
        if (lines[i]) shown[n++] = MsgboxLine{2, rows[i], lines[i]};
    if (detail && detail[0]) shown[n++] = MsgboxLine{2, 2, detail};
    return msgbox_show(g_win_error, shown, n) == KC_ESC ? -1 : 0;
}

// The characters of a detail line: from column 2 to the last inside the frame.
static constexpr size_t PRINTER_DETAIL_MAX = 37;

// The port's target as the page shows it, one cell a character
// (textmap_shown_path), into out; gives out.
static constexpr size_t PRINTER_TARGET_SHOWN = 4096;
static const char* printer_dialog_target(char* out, size_t size) {
    textmap_shown_path(printer_port_target(), out, size);
    return out;
}

// The status line's place and width.
static constexpr int PRINTER_STATUS_ROW = 2;
static constexpr int PRINTER_STATUS_COL = 2;
static constexpr size_t PRINTER_STATUS_WIDTH = 76;
// The least of a target the lost line shows.
static constexpr size_t PRINTER_STATUS_TARGET_MIN = 20;

void printer_dialog_status(const char* text) {
    screen_fill_rect(1, PRINTER_STATUS_ROW, 78, PRINTER_STATUS_ROW, LIGHTGRAY, BLACK, ' ');
    if (!text || !text[0]) return;
    char shown[PRINTER_STATUS_WIDTH + 1];
    msgbox_shorten(text, PRINTER_STATUS_WIDTH, shown, sizeof shown);
    screen_put_text(PRINTER_STATUS_COL, PRINTER_STATUS_ROW, WHITE, BLACK, shown);
}

// A target and its reason on the status line: the target shortened in its
// middle so that the reason stays whole.
static void printer_dialog_status_reason(const char* target, const char* reason) {
    size_t need = std::strlen(reason) + 2;
    size_t room = need < PRINTER_STATUS_WIDTH ? PRINTER_STATUS_WIDTH - need : 0;
    char shown[PRINTER_STATUS_WIDTH + 1];
    msgbox_shorten(target, room < PRINTER_STATUS_TARGET_MIN ? PRINTER_STATUS_TARGET_MIN : room, shown,
                           sizeof shown);
    char line[PRINTER_STATUS_WIDTH * 4];
    std::snprintf(line, sizeof line, "%s: %s", shown, reason);
    printer_dialog_status(line);
}

void printer_dialog_lost() {
    char reason[160];
    if (!printer_port_failure_text(printer_port_failure(), reason, sizeof reason)[0])
        std::snprintf(reason, sizeof reason, "the job's output was lost");
    // What may be left of the job, where the target still gets its share.
    char said[PRINTER_STATUS_WIDTH * 4];
    std::snprintf(said, sizeof said, "%s; %s", reason, printer_port_lost_left());
    if (std::strlen(said) + 2 + PRINTER_STATUS_TARGET_MIN > PRINTER_STATUS_WIDTH)
        std::snprintf(said, sizeof said, "%s", reason);
    char target[PRINTER_TARGET_SHOWN];
    printer_dialog_status_reason(printer_dialog_target(target, sizeof target), said);
}

int printer_dialog_not_ready() {
    static const char* const lines[4] = {"Printer is not ready.", "  Press ESC to cancel or any",
                                         "  other key when the printer is ", "  ready."};
    // Row 2, the box's one free row: no target set, or the target and why
    // it is not there (it could not be opened, its spooler ended), together
    // when they fit; else the target alone, shortened in its middle, and
    // both on the status line while the box is open.
    char detail[PRINTER_DETAIL_MAX + 1] = "", spare[PRINTER_DETAIL_MAX + 1], reason[160] = "";
    int trouble = printer_port_trouble();
    if (trouble < 0)
        std::snprintf(detail, sizeof detail, "No printer set: use --lpt1=TARGET");
    else if (trouble > 0)
        std::snprintf(reason, sizeof reason, "%s", std::strerror(trouble));
    else
        printer_port_failure_text(printer_port_failure(), reason, sizeof reason);
    if (reason[0]) {
        char target[PRINTER_TARGET_SHOWN];
        printer_dialog_target(target, sizeof target);
        msgbox_detail(target, reason, PRINTER_DETAIL_MAX, detail, spare, sizeof detail);
        if (spare[0]) printer_dialog_status_reason(target, reason);
    }
    int answer = printer_dialog(lines, detail);
    if (reason[0] && spare[0]) printer_dialog_status(nullptr);
    return answer;
}

int printer_dialog_error() {
    const char* lines[4] = {"Printer error.", "  Press ESC to cancel or any", "  other key to retry the operation.", nullptr};
    char target[PRINTER_DETAIL_MAX + 1] = "", reason_row[PRINTER_DETAIL_MAX + 1] = "", reason[160];
    if (printer_port_failure_text(printer_port_failure(), reason, sizeof reason)[0]) {
        char shown[PRINTER_TARGET_SHOWN];
        msgbox_detail(printer_dialog_target(shown, sizeof shown), reason, PRINTER_DETAIL_MAX, target, reason_row,
                      sizeof target);
        if (reason_row[0]) lines[3] = reason_row;   // row 5
    }
    return printer_dialog(lines, target);
}
