// app.cpp: start-up, the main loop, the Utilities and Exit pull-downs, the
// credit word and the About box, and shutdown (see app.h).
//
// The start-up follows the PC program step by step; where the PC checked
// its display adapter this program checks the terminal, and where it
// installed interrupt handlers this one sets signal dispositions (the tick
// and the Escape watcher need nothing installed here). Every path out of
// the program after the terminal has started goes through app_shutdown,
// or, on SIGTERM and SIGHUP, through its signal-safe twin.
#include "app/app.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "cli/cli_command.h"
#include "core/serial.h"
#include "platform/dosfile.h"
#include "platform/serial_fault.h"
#include "platform/serial_port.h"
#include "platform/term.h"
#include "app/demo.h"
#include "platform/keyboard.h"
#include "ui/bell.h"
#include "app/hooks.h"
#include "ui/keycode.h"
#include "screens/screen_frontend.h"
#include "screens/menus.h"
#include "screens/port_boxes.h"
#include "app/options.h"
#include "screens/screens.h"
#include "app/settings.h"
#include "screens/setup.h"
#include "screens/state.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window.h"

// The version comes from the one place that sets it, the build's project version.
const char APP_VERSION_TEXT[] = "ZEVO-47 " ZEVO_VERSION;
// The About box shows characters 1 to 18 and 21 to 50 of this line.
const char APP_NOTICE_TEXT[] = "Copyright (c) 2026, the ZEVO-47 link program team.";
static_assert(sizeof APP_NOTICE_TEXT - 1 == 50, "the About box shows the notice in two pieces");

static const char g_credit_word[] = "MELBOWN";
static const char g_credit_line[] = "by Orlo Vestrande";
// The credit word's state: letters typed in a row, and whether the About box shows the credit line.
static int16_t g_credit_pos = 0;
static int16_t g_credit_shown = 0;

// A demonstration run uses its own port and directory and keeps no settings.
static bool g_demo_running = false;
// Set once the screen has started: a run that never got so far writes no settings.
static volatile sig_atomic_t g_screen_started = 0;

int app_draw_main_screen() {
    screen_fill_rect(0, 0, VIDEO_COLS - 1, VIDEO_ROWS - 1, LIGHTGRAY, BLACK, ' ');
    win_draw_screen_frame(0, 0, VIDEO_COLS - 1, 4, 'd', 'd', YELLOW, BLACK);
    menus_main_bar();
    int r = win_save_screen(VIDEO_COLS, VIDEO_ROWS);
    return r < 0 ? r : 0;
}

int app_create_screens() {
    if (menus_create() < 0 || win_create_fixed() < 0) return -1;
    return app_draw_main_screen() < 0 ? -1 : 0;
}

// Clears the key-bar area and puts the main key bar back (after a screen of the shell).
static void app_restore_bar() {
    menu_keybar_clear();
    menus_main_bar();
}

int app_entry_of_key(uint16_t key) {
    switch (key) {
    case 'S': case KEY_F1: return MENU_SEND;
    case 'R': case KEY_F2: return MENU_RECEIVE;
    case 'C': case KEY_F3: return MENU_COPYDISPLAY;
    case 'P': case KEY_F4: return MENU_PRINT;
    case 'U': case KEY_F5: return MENU_UTILITIES;
    case 'X': case KEY_F10: return MENU_EXIT;
    default: return -1;
    }
}

// The main-bar entries in order; Right takes the next, Left the previous, round the ends.
int app_neighbour(int id, uint16_t arrow) {
    int step = arrow == KEY_RIGHT ? 1 : MENU_COUNT - 1;
    return (id + step) % MENU_COUNT;
}

// Runs the feature screen of one entry and gives what it returned.
static uint16_t app_run_screen(int id) {
    switch (id) {
    case MENU_SEND:
        if (state_run().port_ready) serial_flush(port_link());
        return screens_run_send();
    case MENU_RECEIVE: return screens_run_receive();
    case MENU_COPYDISPLAY:
        if (state_run().port_ready) serial_flush(port_link());
        return screens_run_copydisplay();
    case MENU_PRINT: return screens_run_print();
    case MENU_UTILITIES: return app_utilities_screen();
    case MENU_EXIT: return app_exit_screen();
    default: return 0;
    }
}

void app_run_entry(int id) {
    uint16_t r = app_run_screen(id);
    while (r == KEY_LEFT || r == KEY_RIGHT) {
        id = app_neighbour(id, r);
        r = app_run_screen(id);
    }
}

uint16_t app_utilities_screen() {
    int chosen = menus_pull(MENU_UTILITIES);
    switch (chosen) {
    case -1: return menus_sideways();
    case 0: screens_run_comment(); break;
    case 1: screens_run_group(); break;
    case 2: screens_run_ungroup(); break;
    case 3: screens_run_import(); break;
    case 4: screens_run_export(); break;
    case 5: setup_screen(); break;
    case 6: app_about_box(); break;
    default: break;
    }
    return 0;
}

uint16_t app_exit_screen() {
    int chosen = menus_pull(MENU_EXIT);
    if (chosen < 0) return menus_sideways();
    if (chosen == 0) state_run().exit_requested = 1;
    return 0;
}

void app_credit_key(uint16_t key) {
    const int length = sizeof g_credit_word - 1;
    if (key == static_cast<uint8_t>(g_credit_word[g_credit_pos])) {
        ++g_credit_pos;
    } else {
        g_credit_pos = 0;   // the key is not tried again as a first letter
    }
    if (g_credit_pos == length) {
        g_credit_shown = 1;
        g_credit_pos = 0;
    } else {
        g_credit_shown = 0;
    }
}

void app_about_box() {
    char piece[40];
    win_clear(g_win_prompt, nullptr, WHITE, BLACK, ' ');
    win_print(g_win_prompt, 5, 1, WHITE, BLACK, APP_VERSION_TEXT);
    if (g_credit_shown) win_print(g_win_prompt, 5, 2, WHITE, BLACK, g_credit_line);
    std::snprintf(piece, sizeof piece, "%.18s", APP_NOTICE_TEXT);
    win_print(g_win_prompt, 5, 3, WHITE, BLACK, piece);
    std::snprintf(piece, sizeof piece, "%.30s", APP_NOTICE_TEXT + 20);
    win_print(g_win_prompt, 5, 4, WHITE, BLACK, piece);
    win_show(g_win_prompt, 20, 14, 1);
    keycode_read();
    win_hide(g_win_prompt);
    app_restore_bar();
    g_credit_shown = 0;
    g_credit_pos = 0;
}

void app_main_loop() {
    // The credit word starts afresh with the loop.
    g_credit_pos = 0;
    g_credit_shown = 0;
    while (!state_run().exit_requested) {
        uint16_t key = keycode_read();
        // Only a test's key script can run out; the terminal always has more keys.
        if (kbd_starved()) return;
        int id = app_entry_of_key(key);
        if (id < 0) {
            app_credit_key(key);
            continue;
        }
        app_run_entry(id);
    }
}

// Reads the current directory into dir; false when it cannot be named
// (too long a path, or removed), with errno telling why.
static bool app_read_cwd(char* dir, size_t size) {
    if (getcwd(dir, size)) return true;
    if (errno == ERANGE) errno = ENAMETOOLONG;
    dir[0] = '\0';
    return false;
}

// Says on standard error why changed settings were not saved (async-signal-safe).
static void app_say_unsaved() {
    static char text[SETTINGS_PATH_MAX * 2 + 200];
    static const char name[] = "zevo47: ";
    settings_unsaved_text(text, sizeof text - 1);
    size_t n = std::strlen(text);
    text[n] = '\n';
    (void)!write(2, name, sizeof name - 1);
    (void)!write(2, text, n + 1);
}

// The restoring steps of the shutdown, in order: serial port, hooks,
// terminal, start directory, settings. Gives false when changed settings
// could not be saved (standard error said why).
static bool app_shutdown() {
    RunSettings& run = state_run();
    port_close();
    run.port_ready = 0;
    hooks_remove_break();
    if (term_active()) {
        screen_restore();
        term_stop();
    }
    // The settings file has an absolute name: it is written even when the start directory is gone.
    (void)!chdir(run.start_dir);
    bool saved = g_demo_running || !g_screen_started || settings_write(run) == 0;
    if (!saved) app_say_unsaved();
    if (g_demo_running) demo_finish();
    g_demo_running = false;
    hooks_remove_termination();
    return saved;
}

static volatile sig_atomic_t g_signal_seen = 0;

// SIGTERM or SIGHUP: the shutdown with async-signal-safe calls only, then
// the program ends by the same signal.
static void app_on_signal(int sig) {
    if (g_signal_seen) return;
    g_signal_seen = 1;
    serial_port_reset_all();
    term_restore_from_signal();
    dosfile_remove_temp_from_signal();
    const RunSettings& run = state_run();
    (void)!chdir(run.start_dir);
    if (!g_demo_running && g_screen_started && settings_write(run) < 0) app_say_unsaved();
    if (g_demo_running) demo_finish();
    signal(sig, SIG_DFL);
    raise(sig);
}

static const char* g_help_extra = "";

void app_set_help_extra(const char* text) { g_help_extra = text ? text : ""; }

static void app_print_version() { std::printf("%s\n%s\n", APP_VERSION_TEXT, APP_NOTICE_TEXT); }

// Gives status, or 1 with a message on standard error when what the
// program printed on standard output could not all be written.
static int app_end_output(int status) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    std::fprintf(stderr, "zevo47: cannot write to standard output: %s\n", std::strerror(errno));
    return status ? status : 1;
}

// Ends the program after a window, menu or screen save could not be made.
static int app_memory_failure() {
    app_shutdown();
    std::printf("Not enough available memory to run program.\n\n");
    app_print_version();
    return 255;
}

// The COM devices of the command line, made absolute against the start
// directory before anything changes directory; "" where none was given.
static char g_option_com[5][DEVICE_PATH_MAX];
static char g_option_device[DEVICE_PATH_MAX];

// Takes the device options in: the printer at once, the COM devices for
// after the settings are read. Gives 0, or -1 when a name with the start
// directory in front is too long.
static int app_take_devices(RunSettings& run, const Options& o) {
    for (int port = 1; port <= 4; ++port) {
        g_option_com[port][0] = '\0';
        if (!o.com_device[port].empty() &&
            options_store_path(g_option_com[port], DEVICE_PATH_MAX, o.com_device[port], run.start_dir) < 0)
            return -1;
    }
    g_option_device[0] = '\0';
    if (!o.device.empty() && options_store_path(g_option_device, DEVICE_PATH_MAX, o.device, run.start_dir) < 0) return -1;
    if (!o.lpt1_target.empty() &&
        options_store_path(run.lpt1_target, DEVICE_PATH_MAX, o.lpt1_target, run.start_dir) < 0)
        return -1;
    return 0;
}

// Puts the command line's COM devices over the stored ones: --comN for its
// port, then DEVICE for the port in use. Gives true when the port in use
// was named on the command line (by its device or its word).
static bool app_apply_com_devices(RunSettings& run, bool word_named_port) {
    for (int port = 1; port <= 4; ++port)
        if (g_option_com[port][0]) std::memcpy(run.com_device[port], g_option_com[port], DEVICE_PATH_MAX);
    if (g_option_device[0]) std::memcpy(run.com_device[run.com_port], g_option_device, DEVICE_PATH_MAX);
    return g_option_device[0] || g_option_com[run.com_port][0] || word_named_port;
}

// Opens the COM port at start-up. When it fails and the command line named
// the port, standard error says which device and why, before the screen
// takes the terminal; the screens show the same in the unavailable-port box.
static void app_open_port(RunSettings& run, bool named) {
    if (port_open(run.com_port) == 0) {
        run.port_ready = 1;
        return;
    }
    const PortOpenFailure* failed = port_open_failure();
    if (!named || !failed->path[0]) return;
    char reason[300];
    serial_fault_text(&failed->fault, false, reason, sizeof reason);
    std::fprintf(stderr, "zevo47: COM%d (%s) is unavailable: %s\n", run.com_port, failed->path, reason);
}

// Says on standard error, before the screen takes the terminal, when the
// saved data directory cannot be entered and the run uses the start
// directory in its place (the settings keep the saved one).
static void app_say_unusable_dir(const RunSettings& run) {
    int error = 0;
    const char* dir = settings_dir_unusable(&error);
    if (!dir) return;
    std::fprintf(stderr, "zevo47: data directory %s: %s; using %s for this run\n", cli_path_text(dir).c_str(),
                 std::strerror(error), cli_path_text(run.data_dir).c_str());
}

// Reads the settings, applies the options and opens the serial port. They
// come before the screen, so that a port named on the command line can say
// on standard error why it will not open.
static void app_settings_and_port(RunSettings& run, const Options& opts, const DemoSetup& demo) {
    run.printer_type = 0;
    run.com_port = 1;
    if (!g_demo_running) {
        settings_read(run);
        app_say_unusable_dir(run);
    }
    int16_t word_port = 0;
    options_apply_words(opts.words, &word_port, &run.printer_type);
    if (word_port) run.com_port = word_port;
    bool port_named = app_apply_com_devices(run, word_port != 0);
    if (g_demo_running) {
        std::snprintf(run.com_device[1], DEVICE_PATH_MAX, "%s", demo.com_device);
        run.com_port = 1;
        if (chdir(demo.data_dir) == 0 && !app_read_cwd(run.data_dir, sizeof run.data_dir))
            std::memcpy(run.data_dir, demo.data_dir, sizeof run.data_dir);
        std::memcpy(run.sim_dir, demo.sim_dir, sizeof run.sim_dir);
    }
    dosfile_remove_stale_temps();   // in the data directory, left by a killed run
    app_open_port(run, port_named);
}

int app_main(int argc, char** argv) {
    Options opts;
    if (options_parse(argc, argv, &opts) < 0) {
        std::fprintf(stderr, "zevo47: %s\nTry 'zevo47 --help'.\n", opts.error.c_str());
        return 2;
    }
    if (opts.help) {
        std::fputs(options_help_text(), stdout);
        std::fputs(g_help_extra, stdout);
        return app_end_output(0);
    }
    if (opts.version) {
        app_print_version();
        return app_end_output(0);
    }
    // The run's settings: the screens read and change them, the shutdown stores them.
    static RunSettings run;
    state_use(&run);
    if (!app_read_cwd(run.data_dir, sizeof run.data_dir)) {
        // Without its name the start directory cannot be the data directory,
        // nor be gone back to: no other directory is put in its place.
        std::fprintf(stderr, "zevo47: the current directory cannot be named: %s\n", std::strerror(errno));
        return 1;
    }
    std::memcpy(run.start_dir, run.data_dir, sizeof run.start_dir);
    if (app_take_devices(run, opts) < 0) {
        std::fprintf(stderr, "zevo47: a device or printer name is too long\n");
        return 2;
    }
    run.port_ready = 0;
    kbd_abort_disarm();

    char message[4096];
    // Named relative, the settings file is the start directory's, by the rule of every location.
    char settings[SETTINGS_PATH_MAX];
    bool named = !opts.settings_path.empty();
    if (named && options_store_path(settings, sizeof settings, opts.settings_path, run.start_dir) < 0) {
        std::fprintf(stderr, "zevo47: the settings file name is too long\n");
        return 2;
    }
    if (settings_locate(named ? settings : nullptr) < 0 && named) {
        std::fprintf(stderr, "zevo47: the settings file name is too long\n");
        return 2;
    }
    if (named && settings_check(message, sizeof message, true) < 0) {
        std::fprintf(stderr, "zevo47: %s\n", message);
        return 2;
    }
    if (term_check(message, sizeof message) < 0) {
        std::fprintf(stderr, "zevo47: %s\n", message);
        return 255;
    }
    static DemoSetup demo;
    if (opts.demo) {
        if (demo_start(&demo) < 0) {
            std::fprintf(stderr, "zevo47: %s\n", demo.message);
            return 1;
        }
        g_demo_running = true;
    }

    hooks_install_termination(app_on_signal);
    app_settings_and_port(run, opts, demo);

    bool mono = false;
    if (term_start(&mono, message, sizeof message) < 0) {
        app_shutdown();
        std::fprintf(stderr, "zevo47: %s\n", message);
        return 255;
    }
    g_screen_started = 1;
    screen_init(mono);
    screen_show_cursor(false);
    bell_set_sink(term_beep);
    hooks_install_break();

    if (app_create_screens() < 0) return app_memory_failure();

    app_main_loop();

    // Settings that could not be saved are a failure of the run (status 1),
    // as for any other write the program could not make.
    bool saved = app_shutdown();
    app_print_version();
    return app_end_output(saved ? 0 : 1);
}
