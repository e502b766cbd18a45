// menus.cpp: the descriptions of the six pull-down menus (see menus.h).
//
// Every menu has light grey items on black with hot letters marked, a
// black-on-light-grey bar, a yellow double frame and its title in yellow
// at column 1. The colours are fixed attribute numbers, so they stay the
// same on a monochrome terminal.
#include "screens/menus.h"

#include "platform/keyboard.h"
#include "ui/menu.h"
#include "ui/screen.h"

// Turns constant tables of labels and hot letter positions into six menu windows, then shows and
// runs one at a time. The tables meet in g_menu_desc, from which menus_create builds the windows
// held in g_menu_windows. That must succeed before menus_pull, which uses the stored window as it
// finds it. The descriptions, columns and windows are all indexed by MenuId, so a new menu needs
// an entry at the same place in each.
static const MenuColours g_menu_colours = {7, 0, 1, 0, 7};
// No length travels with this list, so the closing 0 marks its end.
static const uint16_t g_menu_exit_keys[] = {KEY_LEFT, KEY_RIGHT, KEY_ESC, 0};
static const MenuKeys g_menu_keys = {KEY_HOME, KEY_END, KEY_UP, KEY_DOWN, KEY_ENTER, KEY_PGUP, KEY_PGDN, 0, 0, g_menu_exit_keys};

static const char* const g_send_items[] = {
    " All ", " Group ", " Backup ", " Program ", " Matrix ", " GDatabase ", " List ", " Vector ",
    " Real ", " Complex ", " Equation ", " Constant ", " Picture ", " Range ", " String ", nullptr};
// Zero-based positions in the labels, counting the leading blank: 7 in " Complex " is the x,
// because C already picks " Constant ".
static const uint16_t g_send_hot[] = {1, 1, 1, 1, 1, 2, 1, 1, 1, 7, 1, 1, 2, 3, 1};
// The order must match g_print_filters in print_screen.cpp, which takes the chosen index as its
// subscript: " Picture " is 11 in both.
static const char* const g_print_items[] = {
    " All ", " Group ", " Program ", " Matrix ", " GDatabase ", " List ", " Vector ", " Real ",
    " Complex ", " Equation ", " Constant ", " Picture ", " Range ", " String ", nullptr};
static const uint16_t g_print_hot[] = {1, 1, 1, 1, 2, 1, 1, 1, 7, 1, 1, 2, 3, 1};
static const char* const g_receive_items[] = {" to Group File ", " to Printer ", " to Individual Files ", nullptr};
static const uint16_t g_receive_hot[] = {4, 4, 15};
static const char* const g_copy_items[] = {
    " to Printer (Small) ", " to Printer (Large) ", " to TIFF File ", " to EPS File ", nullptr};
static const uint16_t g_copy_hot[] = {13, 13, 4, 4};
static const char* const g_util_items[] = {
    "Modify File Comment ", "Group Data Files ", "Ungroup Data Files ", "Import ASCII File ",
    "Export to ASCII File ", "System Setup ", "About", nullptr};
// These labels have no leading blank, so position 0 is already the first letter.
static const uint16_t g_util_hot[] = {0, 0, 0, 0, 0, 0, 0};
static const char* const g_exit_items[] = {" Yes  ", " No  ", nullptr};
static const uint16_t g_exit_hot[] = {1, 1};

// Each menu's frame record is its own: drawing the frame stores into it.
static FrameRec g_menu_frames[MENU_COUNT];

static MenuDesc g_menu_desc[MENU_COUNT] = {
    {&g_menu_colours, &g_menu_frames[MENU_SEND], nullptr, &g_menu_keys, 14, 0, 1, "Send", ' ', g_send_items, 0, 0, g_send_hot},
    {&g_menu_colours, &g_menu_frames[MENU_RECEIVE], nullptr, &g_menu_keys, 14, 0, 1, "Receive", ' ', g_receive_items, 0, 0, g_receive_hot},
    {&g_menu_colours, &g_menu_frames[MENU_COPYDISPLAY], nullptr, &g_menu_keys, 14, 0, 1, "CopyDisplay", ' ', g_copy_items, 0, 0, g_copy_hot},
    {&g_menu_colours, &g_menu_frames[MENU_PRINT], nullptr, &g_menu_keys, 14, 0, 1, "Print", ' ', g_print_items, 0, 0, g_print_hot},
    {&g_menu_colours, &g_menu_frames[MENU_UTILITIES], nullptr, &g_menu_keys, 14, 0, 1, "Utilities", ' ', g_util_items, 0, 0, g_util_hot},
    {&g_menu_colours, &g_menu_frames[MENU_EXIT], nullptr, &g_menu_keys, 14, 0, 1, "Exit", ' ', g_exit_items, 0, 0, g_exit_hot},
};

// The same columns as the entries in menus_main_bar, so that each pull-down opens under its label;
// change both together.
static const int g_menu_columns[MENU_COUNT] = {12, 22, 32, 46, 57, 67};
static Window* g_menu_windows[MENU_COUNT];

int menus_create() {
    static const int order[MENU_COUNT] = {MENU_SEND, MENU_RECEIVE, MENU_EXIT, MENU_UTILITIES, MENU_COPYDISPLAY, MENU_PRINT};
    for (int id : order) {
        g_menu_frames[id] = FrameRec{14, 0, 'd', 'd'};
        // A failure ends the loop at once: menus built so far stay, and those later in the order
        // have no window.
        int r = menu_build(&g_menu_windows[id], &g_menu_desc[id]);
        if (r < 0) return r;
    }
    return 0;
}

int menus_pull(int id) {
    Window* w = g_menu_windows[id];
    win_show(w, g_menu_columns[id], 1, 1);
    int chosen = menu_run(w);
    win_hide(w);
    return chosen;
}

// Reads the key the menu code saw last, so call it before another menu runs.
uint16_t menus_sideways() {
    uint16_t key = menu_last_key();
    if (key == KEY_LEFT || key == KEY_RIGHT) return key;
    return 0;
}

void menus_main_bar() {
    struct Entry {
        int col;
        const char* label;
        int hot_col;
        const char* hot;
    };
    static const Entry entries[] = {
        {12, "F1-Send", 15, "S"}, {22, "F2-Recv", 25, "R"},  {32, "F3-CopyDisp", 35, "C"},
        {46, "F4-Print", 49, "P"}, {57, "F5-Util", 60, "U"}, {67, "F10-Exit", 72, "x"},
    };
    screen_put_text(2, 1, WHITE, BLACK, "ZEVO-47:");
    for (const Entry& e : entries) {
        screen_put_text(e.col, 1, LIGHTGRAY, BLACK, e.label);
        // Drawn after the label to recolour one of its cells: "F10-Exit" starts at 67 and its x is
        // 5 cells on, at 72.
        screen_put_text(e.hot_col, 1, BLACK, LIGHTGRAY, e.hot);
    }
}

void menus_destination_bar(const char* title, const char* destination) {
    // Clearing comes first, or leftovers of the previous bar would show between the new texts.
    menu_keybar_clear();
    menu_keybar_title(title);
    screen_put_text(36, 1, WHITE, BLACK, destination);
    menu_keybar_key(62, "ESC-Exit", 0, nullptr);
}
