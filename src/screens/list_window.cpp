// list_window.cpp: the file list and status windows, their moves and bar,
// the results view and the scan's notices.
//
// Both lists are shown with their frame on screen row 6: the file list
// (80 x 19) at column 0, the status window (40 x 19) at column 20. A row is
// written into the window's buffer as one whole client line; the bar is
// painted straight into the video page over the current row's cells. All
// positions below are client positions: client column c is window column
// c + 1, client row r is window row r + 1.
#include <algorithm>
#include <cstring>

#include "core/result.h"
#include "ui/msgbox.h"
#include "ui/keycode.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "core/filelist.h"
#include "screens/screen_frontend.h"
#include "screens/list_window.h"

// Scrolls a window of visible rows over a list and highlights one of them, for either the files or
// a job's status rows. One ListState in lw.view serves both: first and last bound the list, top
// and bottom the visible rows, and current is the bar's row. list_up and list_down draw their own
// change, while the page, home and end moves return 1 when the rows shift and leave the redraw to
// the caller. A scan must fill lw.files before list_window_open, which resets the view from its
// count.
static constexpr int LIST_SCREEN_ROW = 7;   // screen row of client row 0 of both lists
static constexpr uint8_t MARK_GLYPH = 0xE1;
static constexpr int FILE_ROW_CELLS = 78;
static constexpr int STATUS_ROW_CELLS = 38;

// There is one slot, so a second save before the restore loses the first view. Entries and their
// marks are not part of it.
void list_state_save(ListWindow& lw) { lw.saved = lw.view; }

void list_state_restore(ListWindow& lw) { lw.view = lw.saved; }

void list_state_reset(ListWindow& lw, int16_t count) {
    lw.view.first = 0;
    lw.view.current = 0;
    lw.view.top = 0;
    lw.view.count = count;
    // With count 0, last and bottom become -1: the draw loops then run over no rows and list_bar
    // returns at once.
    lw.view.last = static_cast<int16_t>(count - 1);
    lw.view.bottom = std::min<int16_t>(LIST_VISIBLE_ROWS - 1, lw.view.last);
}

static Window* list_window(int which) { return which == LIST_FILES ? g_win_list : g_win_status; }

// Copies text into a line of cells from column col, at most until limit.
static void line_put(char* line, int limit, int col, const char* text) {
    // Text too long for the line is cut at limit. No terminator is written, so the spaces and the
    // final 0 set by the callers stay.
    for (int i = 0; text[i] && col + i < limit; ++i) line[col + i] = text[i];
}

void list_draw_file_row(ListWindow& lw, int16_t index) {
    if (index < lw.view.top || index > lw.view.bottom || index < 0 || index >= lw.files.count) return;
    const FileEntry& e = lw.files.entries[index];
    char line[FILE_ROW_CELLS + 1];
    std::memset(line, ' ', FILE_ROW_CELLS);
    line[FILE_ROW_CELLS] = 0;
    // Client column 4 is window column 5, the cell the Group screen blanks by itself when its rule
    // takes a mark off; the two must agree.
    if (e.mark) line[4] = static_cast<char>(MARK_GLYPH);
    line_put(line, FILE_ROW_CELLS, 10, e.name);
    line_put(line, FILE_ROW_CELLS, 19, kind_label(e.kind));
    line_put(line, FILE_ROW_CELLS, 27, e.comment);
    win_print(g_win_list, 1, 1 + index - lw.view.top, LIGHTGRAY, BLACK, line);
}

void list_status_line(int line, const char* name, FileKind kind, const char* word) {
    if (line < 0 || line >= LIST_VISIBLE_ROWS) return;
    char text[STATUS_ROW_CELLS + 1];
    std::memset(text, ' ', STATUS_ROW_CELLS);
    text[STATUS_ROW_CELLS] = 0;
    // Cuts the name at VAR_NAME_MAX, where line_put alone would stop only at the end of the line.
    // The zeroed array supplies the terminator that strncpy leaves out for a full-length name.
    char name8[VAR_NAME_MAX + 1] = {};
    std::strncpy(name8, name, VAR_NAME_MAX);
    line_put(text, STATUS_ROW_CELLS, 4, name8);
    line_put(text, STATUS_ROW_CELLS, 13, kind_label(kind));
    line_put(text, STATUS_ROW_CELLS, 21, word);
    win_print(g_win_status, 1, 1 + line, LIGHTGRAY, BLACK, text);
}

void list_status_line_name(int line, const char* name) {
    if (line < 0 || line >= LIST_VISIBLE_ROWS) return;
    char text[VAR_NAME_MAX + 1];
    // The padding wipes the tail of a longer name written here before; the type and status cells
    // are not touched.
    std::memset(text, ' ', VAR_NAME_MAX);
    text[VAR_NAME_MAX] = 0;
    for (int i = 0; i < VAR_NAME_MAX && name[i]; ++i) text[i] = name[i];
    win_print(g_win_status, 5, 1 + line, LIGHTGRAY, BLACK, text);
}

void list_draw_status_row(ListWindow& lw, int16_t index) {
    if (index < lw.view.top || index > lw.view.bottom || index < 0 || index >= STATUS_ROWS_MAX) return;
    const StatusRow& row = screens_rows().row[index];
    list_status_line(index - lw.view.top, row.name, row.kind, result_word(row.status));
}

static void list_draw_row(ListWindow& lw, int which, int16_t index) {
    if (which == LIST_FILES)
        list_draw_file_row(lw, index);
    else
        list_draw_status_row(lw, index);
}

void list_bar(ListWindow& lw, int which, bool on) {
    if (lw.view.current < lw.view.top || lw.view.current > lw.view.bottom) return;
    int row = LIST_SCREEN_ROW + lw.view.current - lw.view.top;
    // The bar leaves out the outermost client column on each side: the client cells are screen
    // columns 1 to 78 for the files and 21 to 58 for the status rows.
    int from = which == LIST_FILES ? 2 : 22;
    int to = which == LIST_FILES ? 77 : 57;
    uint8_t attr = on ? screen_attr(BLACK, LIGHTGRAY) : screen_attr(LIGHTGRAY, BLACK);
    for (int col = from; col <= to; ++col) {
        uint16_t cell = video_cell(col, row);
        // The low byte is the character and the high byte its attribute, so only the colours
        // change and a call with on false takes the bar off again.
        video_set_cell(col, row, static_cast<uint16_t>((cell & 0xFF) | attr << 8));
    }
}

void list_draw_files(ListWindow& lw) {
    win_clear(g_win_list, nullptr, LIGHTGRAY, BLACK, ' ');
    for (int16_t i = lw.view.top; i <= lw.view.bottom; ++i) list_draw_file_row(lw, i);
    list_bar(lw, LIST_FILES, true);
}

void list_draw_rows(ListWindow& lw) {
    win_clear(g_win_status, nullptr, LIGHTGRAY, BLACK, ' ');
    for (int16_t i = lw.view.top; i <= lw.view.bottom; ++i) list_draw_status_row(lw, i);
    list_bar(lw, LIST_ROWS, true);
}

void list_up(ListWindow& lw, int which) {
    if (lw.view.current <= lw.view.first) return;
    // The bar comes off while current still names its row; after the move list_bar could not find
    // it.
    list_bar(lw, which, false);
    if (lw.view.current == lw.view.top) {
        win_scroll(list_window(which), -1, LIGHTGRAY, BLACK);
        --lw.view.top;
        lw.view.bottom = std::min<int16_t>(lw.view.top + LIST_VISIBLE_ROWS - 1, lw.view.last);
        --lw.view.current;
        list_draw_row(lw, which, lw.view.current);
    } else {
        --lw.view.current;
    }
    list_bar(lw, which, true);
}

void list_down(ListWindow& lw, int which) {
    if (lw.view.current >= lw.view.last) return;
    list_bar(lw, which, false);
    if (lw.view.current == lw.view.bottom) {
        // Past the bottom row the view slides by one and only the new row is written: with 10
        // visible rows, top 0 and bottom 9 become 1 and 10, and row 10 is drawn.
        win_scroll(list_window(which), 1, LIGHTGRAY, BLACK);
        ++lw.view.top;
        lw.view.bottom = std::min<int16_t>(lw.view.top + LIST_VISIBLE_ROWS - 1, lw.view.last);
        ++lw.view.current;
        list_draw_row(lw, which, lw.view.current);
    } else {
        ++lw.view.current;
    }
    list_bar(lw, which, true);
}

// Moves the bar within the visible rows.
static void list_bar_to(ListWindow& lw, int which, int16_t index) {
    list_bar(lw, which, false);
    lw.view.current = index;
    list_bar(lw, which, true);
}

int list_page_up(ListWindow& lw, int which) {
    (void)which;
    // With the first row in view nothing moves, not even the bar; list_page_down at the other end
    // does move it.
    if (lw.view.top <= lw.view.first) return 0;
    lw.view.top = std::max<int16_t>(lw.view.top - LIST_VISIBLE_ROWS, lw.view.first);
    lw.view.current = lw.view.top;
    lw.view.bottom = std::min<int16_t>(lw.view.top + LIST_VISIBLE_ROWS - 1, lw.view.last);
    return 1;
}

int list_page_down(ListWindow& lw, int which) {
    if (lw.view.bottom >= lw.view.last) {
        list_bar_to(lw, which, lw.view.last);   // the whole list is in view: only the bar moves
        return 0;
    }
    // The view stays full at the end of the list, so pages can overlap: with 10 visible rows and
    // 25 entries, top 10 and bottom 19 become 15 and 24, and rows 15 to 19 show again.
    lw.view.bottom = std::min<int16_t>(lw.view.bottom + LIST_VISIBLE_ROWS, lw.view.last);
    lw.view.top = static_cast<int16_t>(lw.view.bottom - (LIST_VISIBLE_ROWS - 1));
    lw.view.current = lw.view.top;
    return 1;
}

int list_home(ListWindow& lw, int which) {
    if (lw.view.top <= lw.view.first) {
        list_bar_to(lw, which, lw.view.first);
        return 0;
    }
    lw.view.top = lw.view.current = lw.view.first;
    lw.view.bottom = std::min<int16_t>(lw.view.first + LIST_VISIBLE_ROWS - 1, lw.view.last);
    return 1;
}

int list_end(ListWindow& lw, int which) {
    if (lw.view.bottom >= lw.view.last) {
        list_bar_to(lw, which, lw.view.last);
        return 0;
    }
    lw.view.bottom = lw.view.current = lw.view.last;
    // Counting back from last fills the window: with 25 entries and 10 visible rows, top is 15.
    lw.view.top = static_cast<int16_t>(lw.view.last - (LIST_VISIBLE_ROWS - 1));
    return 1;
}

void list_mark_all(ListWindow& lw) {
    // Plain marking: the range rule behind file_screen_mark_every is not applied here.
    for (int i = 0; i < lw.files.count; ++i) lw.files.entries[i].mark = 0xFF;
    list_draw_files(lw);
}

void list_unmark_all(ListWindow& lw) {
    for (int i = 0; i < lw.files.count; ++i) lw.files.entries[i].mark = 0;
    list_draw_files(lw);
}

int16_t list_results_view(ListWindow& lw) {
    screen_fill_rect(1, 3, 78, 3, LIGHTGRAY, BLACK, ' ');
    static const char hint[] = "Use the \x1E,\x1F, PageUp, PageDn, Home and End keys to view results.    ESC-Exit";
    screen_put_text(2, 3, LIGHTGRAY, BLACK, hint);
    // Only the current row is written; the others are taken as drawn by the job until a move asks
    // for a full redraw.
    list_draw_status_row(lw, lw.view.current);
    list_bar(lw, LIST_ROWS, true);
    for (;;) {
        uint16_t key = keycode_read();
        int redraw = 0;
        switch (key) {
        case KC_ESC: return 0;
        case KEY_HOME: redraw = list_home(lw, LIST_ROWS); break;
        case KEY_UP: list_up(lw, LIST_ROWS); break;
        case KEY_PGUP: redraw = list_page_up(lw, LIST_ROWS); break;
        case KEY_END: redraw = list_end(lw, LIST_ROWS); break;
        case KEY_DOWN: list_down(lw, LIST_ROWS); break;
        case KEY_PGDN: redraw = list_page_down(lw, LIST_ROWS); break;
        default: break;
        }
        if (redraw) list_draw_rows(lw);
    }
}

void list_status_open() {
    win_clear(g_win_status, nullptr, LIGHTGRAY, BLACK, ' ');
    // Window column 5 is client column 4, so the headings stand over the columns list_status_line
    // fills: 4, 13 and 21.
    win_print(g_win_status, 5, 0, WHITE, BLACK, "Name     Type    Status");
    win_show(g_win_status, 20, 6, 1);
}

void list_searching_show() {
    win_clear(g_win_info, nullptr, WHITE, BLUE, ' ');
    win_print(g_win_info, 4, 1, WHITE, BLUE, "Searching directory for files...");
    win_show(g_win_info, 20, 10, 1);
}

void list_searching_hide() { win_hide(g_win_info); }

void list_no_files_box() {
    static const MsgboxLine lines[] = {{4, 1, "No files of this type were found."}, {6, 3, "Press any key to continue."}};
    msgbox_show(g_win_error, lines, 2);
}

void list_too_many_box() {
    static const MsgboxLine lines[] = {
        {3, 2, "Warning: Maximum number of files "}, {3, 3, "that can be displayed is exceeded."},
        {3, 4, "Only 500 files can be displayed at"}, {3, 5, "one time.  Transfer extra files to "},
        {3, 6, "a new directory."},                  {3, 7, "Press any key to continue."}};
    msgbox_show(g_win_warning, lines, 6);
}

int16_t list_scan_with_notices(ListWindow& lw, int16_t code) {
    // The 0 given here comes without the no-files box; file_screen_run ends on it just as on an
    // empty scan.
    if (!screens_enter_data_dir()) return 0;
    list_searching_show();
    int16_t count = filelist_scan(screens_context(), code, &lw.files);
    // Overflow is only a warning: the count is still returned, and the screen opens on the entries
    // the scan kept.
    if (lw.files.overflow) list_too_many_box();
    list_searching_hide();
    if (count <= 0) list_no_files_box();
    return count;
}

void list_window_open(ListWindow& lw) {
    list_state_reset(lw, lw.files.count);
    win_clear(g_win_list, nullptr, LIGHTGRAY, BLACK, ' ');
    win_print(g_win_list, 2, 0, WHITE, BLACK, "Include  Name     Type    Comment");
    win_show(g_win_list, 0, 6, 1);
    list_draw_files(lw);
}
