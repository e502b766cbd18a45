// setup.cpp: the System Setup screen and the pathname prompt (see setup.h).
//
// Everything is drawn into the 80 x 19 list window opened at screen row 6;
// texts are placed in window coordinates, frame included. The highlighted
// option is wholly black on light grey; the others are light grey with
// their hot letter black on light grey.
#include "screens/setup.h"

#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstring>

#include "ui/msgbox.h"
#include "ui/keycode.h"
#include "core/serial.h"
#include "core/textmap.h"
#include "platform/charset.h"
#include "screens/screen_frontend.h"
#include "screens/port_boxes.h"
#include "screens/state.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "screens/menus.h"

struct SetupOption {
    const char* text;
    uint16_t key;
    int hot;   // position of the hot letter in text
};

static const SetupOption g_options[8] = {
    {"  Use Serial Port COM1           ", '1', 21},
    {"  Use Serial Port COM2           ", '2', 21},
    {"  Use Serial Port COM3           ", '3', 21},
    {"  Use Serial Port COM4           ", '4', 21},
    {"  Printer is EPSON Compatible    ", 'E', 13},
    {"  Printer is LASERJET Compatible ", 'L', 13},
    {"  Modify Data Directory Pathname ", 'P', 24},
    {"  Exit SETUP Utility             ", 'X', 3},
};
enum { OPT_EPSON = 4, OPT_LASERJET = 5, OPT_PATH = 6, OPT_EXIT = 7 };

static const char* const g_printer_names[2] = {"EPSON   ", "LASERJET"};

// Draws option i at its row, highlighted or with its hot letter marked.
static void setup_draw_option(int i, bool highlighted) {
    const SetupOption& o = g_options[i];
    if (highlighted) {
        win_print(g_win_list, 6, 10 + i, BLACK, LIGHTGRAY, o.text);
        return;
    }
    win_print(g_win_list, 6, 10 + i, LIGHTGRAY, BLACK, o.text);
    win_put_cell(g_win_list, 6 + o.hot, 10 + i, BLACK, LIGHTGRAY, static_cast<uint8_t>(o.text[o.hot]));
}

// Writes text cut to width (see setup_fit) at col, row over a blanked field of that width.
static void setup_show_field(int col, int row, int width, int fg, const char* text) {
    char line[SETUP_PATH_LINE + 1];
    std::memset(line, ' ', static_cast<size_t>(width));
    line[width] = '\0';
    win_print(g_win_list, col, row, fg, BLACK, line);
    setup_fit(text, width, line, sizeof line);
    win_print(g_win_list, col, row, fg, BLACK, line);
}

// The live port, and its device beside it.
static void setup_show_port() {
    char text[12];
    std::snprintf(text, sizeof text, "COM%d", state_run().com_port);
    win_print(g_win_list, 22, 3, WHITE, BLACK, text);
    setup_show_field(SETUP_PORT_DEVICE_COL, 3, SETUP_PORT_DEVICE_WIDTH, WHITE, serial_device_path(screens_context(), state_run().com_port));
}

static void setup_show_printer() { win_print(g_win_list, 22, 4, WHITE, BLACK, g_printer_names[state_run().printer_type == 1]); }

void setup_fit(const char* path, int width, char* out, int size) {
    char shown[DEVICE_PATH_MAX + 1];
    textmap_shown_path(path, shown, sizeof shown);
    int len = static_cast<int>(std::strlen(shown));
    if (len <= width) {
        std::snprintf(out, size, "%s", shown);
        return;
    }
    std::snprintf(out, size, "...%s", shown + len - (width - 3));
}

// Blanks the 68-cell path line and writes the data directory on it.
static void setup_show_path() { setup_show_field(7, 7, SETUP_PATH_LINE, WHITE, state_run().data_dir); }

// The device of each COM port beside its option.
static void setup_show_devices() {
    for (int port = 1; port <= 4; ++port)
        setup_show_field(SETUP_DEVICE_COL, 9 + port, SETUP_DEVICE_WIDTH, LIGHTGRAY, serial_device_path(screens_context(), port));
}

// Switches to COM port; on failure says so and reopens the previous one.
static void setup_switch_port(int port) {
    RunSettings& run = state_run();
    if (run.port_ready) {
        port_close();
        run.port_ready = 0;
    }
    if (port_open(port) == 0) {
        run.com_port = static_cast<int16_t>(port);
        run.port_ready = 1;
        setup_show_port();
        return;
    }
    port_unavailable_box(port);
    if (port_open(run.com_port) == 0) run.port_ready = 1;
}

// The detail rows of the box: from column 4 to the frame.
static constexpr int SETUP_DETAIL_COL = 4;
static constexpr size_t SETUP_DETAIL_WIDTH = 35;

// The "Pathname does not exist." box, for every path that cannot be
// changed to; its free rows 2 and 4 say which path and the system's
// reason (sys_errno): "sim.log: Not a directory" for a file.
static void setup_no_path_box(const char* path, int sys_errno) {
    char shown[sizeof state_run().data_dir], first[SETUP_DETAIL_WIDTH + 1], second[SETUP_DETAIL_WIDTH + 1];
    textmap_shown_path(path, shown, sizeof shown);   // its characters, one cell each
    msgbox_detail(shown, std::strerror(sys_errno), SETUP_DETAIL_WIDTH, first, second, sizeof first);
    const MsgboxLine lines[] = {{4, 1, "Pathname does not exist."},
                                {4, 3, "  Press any key to continue."},
                                {SETUP_DETAIL_COL, 2, first},
                                {SETUP_DETAIL_COL, 4, second}};
    msgbox_show(g_win_error, lines, 4);
}

// Whether the folder (as getcwd names it) is the simulated calculator's own
// or lies inside it.
static bool setup_in_sim_dir(const char* folder) {
    const char* sim = state_run().sim_dir;
    size_t n = std::strlen(sim);
    return n > 0 && std::strncmp(folder, sim, n) == 0 && (folder[n] == '\0' || folder[n] == '/');
}

// The box that refuses the simulated calculator's folder as data directory:
// what is received there would go with the demonstration.
static void setup_sim_dir_box() {
    static const MsgboxLine lines[] = {{2, 1, "That folder is the simulated"},
                                       {2, 2, "calculator's own: its files go when"},
                                       {2, 3, "the demonstration ends."},
                                       {2, 5, "  Press any key to continue."}};
    msgbox_show(g_win_error, lines, 4);
}

// Asks for a new data directory and changes to it.
static void setup_change_path() {
    RunSettings& run = state_run();
    char path[sizeof run.data_dir];
    std::memcpy(path, run.data_dir, sizeof path);
    if (setup_pathname_prompt(path, sizeof path) < 0) return;
    if (chdir(path) != 0) {
        setup_no_path_box(path, errno);
        return;
    }
    char folder[DATA_DIR_RUN_MAX + 1];
    if (!getcwd(folder, sizeof folder)) std::snprintf(folder, sizeof folder, "%s", path);
    if (setup_in_sim_dir(folder)) {
        (void)!chdir(run.data_dir);   // the data directory stays as it was
        setup_sim_dir_box();
        return;
    }
    std::memcpy(run.data_dir, folder, sizeof folder);
    run.data_dir_chosen = 1;
    setup_show_path();
}

// Carries out option i; gives true when the screen is to be left.
static bool setup_carry_out(int i) {
    if (i <= 3) {
        setup_switch_port(i + 1);
    } else if (i == OPT_EPSON || i == OPT_LASERJET) {
        state_run().printer_type = static_cast<int16_t>(i == OPT_LASERJET);
        setup_show_printer();
    } else if (i == OPT_PATH) {
        setup_change_path();
    }
    return i == OPT_EXIT;
}

// Fills the list window with the settings and the options, option 0 highlighted.
static void setup_draw() {
    menu_keybar_clear();
    menu_keybar_title("System Setup");
    menu_keybar_key(62, "ESC-Exit", 0, nullptr);
    // The list window keeps the yellow double frame it was created with, but
    // the file lists write their column header into its top row: draw that
    // row's line again.
    win_clear(g_win_list, nullptr, LIGHTGRAY, BLACK, ' ');
    for (int c = 1; c < g_win_list->width - 1; ++c) win_put_cell(g_win_list, c, 0, YELLOW, BLACK, 0xDA);
    win_print(g_win_list, 4, 1, LIGHTGRAY, BLACK, "Your Settings:");
    win_print(g_win_list, 6, 3, LIGHTGRAY, BLACK, "Serial Port:");
    setup_show_port();
    win_print(g_win_list, 6, 4, LIGHTGRAY, BLACK, "Printer Type:");
    setup_show_printer();
    win_print(g_win_list, 6, 6, LIGHTGRAY, BLACK, "Data Directory:");
    setup_show_path();
    win_print(g_win_list, 6, 9, WHITE, BLACK, "---------Setup Options-----------");
    for (int i = 0; i < 8; ++i) setup_draw_option(i, i == 0);
    setup_show_devices();
    win_show(g_win_list, 0, 6, 1);
}

void setup_screen() {
    setup_draw();
    int bar = 0;
    for (;;) {
        uint16_t key = keycode_read();
        if (key == KC_ESC) break;
        int next = bar;
        bool run = false;
        if (key == KEY_UP) {
            next = (bar + 7) % 8;
        } else if (key == KEY_DOWN) {
            next = (bar + 1) % 8;
        } else if (key == KC_ENTER) {
            run = true;
        } else {
            for (int i = 0; i < 8; ++i) {
                if (g_options[i].key == key) {
                    next = i;
                    run = true;
                }
            }
        }
        if (next != bar) {
            setup_draw_option(bar, false);
            setup_draw_option(next, true);
            bar = next;
        }
        if (run && setup_carry_out(bar)) break;
    }
    win_hide(g_win_list);
    menu_keybar_clear();
    menus_main_bar();
}

int setup_pathname_prompt(char* buf, int size) {
    win_clear(g_win_prompt70, nullptr, WHITE, BLACK, ' ');
    win_print(g_win_prompt70, 4, 1, WHITE, BLACK, "Please enter the pathname in the space below.");
    win_print(g_win_prompt70, 4, 2, WHITE, BLACK, "Press ENTER when completed or ESC to cancel.");
    // The field holds the path's characters (textmap_shown_path), which
    // give its bytes back; a path it cannot hold so is not offered: one
    // cut to the field names another directory, and one shown with stand-ins
    // would be kept as another path.
    char field[SETUP_PATH_FIELD];
    std::memset(field, ' ', sizeof field);
    char shown[SETUP_PATH_FIELD + 2];
    if (textmap_shown_path(buf, shown, sizeof shown) && std::strlen(shown) <= SETUP_PATH_FIELD)
        std::memcpy(field, shown, std::strlen(shown));
    win_show(g_win_prompt70, 5, 14, 1);
    const FieldDesc desc = {g_win_prompt70, 2, 5, SETUP_PATH_FIELD, FIELD_BLANK_CLEARS | FIELD_NEED_TEXT, nullptr};
    if (field_edit(&desc, field) < 0) return -1;
    char typed[SETUP_PATH_FIELD + 1];
    int n = field_text(field, SETUP_PATH_FIELD, typed, sizeof typed);
    charset_to_utf8(reinterpret_cast<const uint8_t*>(typed), static_cast<size_t>(n), buf, static_cast<size_t>(size));
    return 0;
}
