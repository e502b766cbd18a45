// System Setup and its pathname prompt, driven headless with real
// directories and pseudo-terminals standing in for the serial ports.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/harness.h"
#include "scratch_dir.h"
#include "ui/bell.h"
#include "core/serial.h"
#include "screens/port_boxes.h"
#include "screens/screen_frontend.h"
#include "screens/setup.h"
#include "screens/state.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace {

// Key scripts are lists of 16-bit key codes; this gives the code for a character, to stand beside
// the KEY_ constants.
uint16_t ch(char c) { return kbd_code_for_char(c); }

// The list window opens at screen row 6: window row r is screen row 6 + r.
constexpr int ROW0 = 6;

class SystemSetup : public HxTest {
protected:
    ScratchDir scratch{"zevo47-setup"};
    std::string root;
    int pty_master[2] = {-1, -1}, pty_slave[2] = {-1, -1};
    static RunSettings& settings() { return hx_settings(); }

    void SetUp() override {
        HxTest::SetUp();
        ASSERT_FALSE(scratch.path.empty());
        root = scratch.path;
        std::strcpy(settings().data_dir, root.c_str());
        // COM1 and COM2 are pseudo-terminals; COM3 and COM4 do not exist.
        for (int i = 0; i < 2; ++i) {
            char name[PATH_MAX];
            ASSERT_EQ(openpty(&pty_master[i], &pty_slave[i], name, nullptr, nullptr), 0);
            std::strcpy(settings().com_device[i + 1], name);
        }
        std::strcpy(settings().com_device[3], (root + "/no-such-tty").c_str());
        std::strcpy(settings().com_device[4], (root + "/no-such-tty").c_str());
    }
    void TearDown() override {
        port_close();
        for (int i = 0; i < 2; ++i) {
            close(pty_slave[i]);
            close(pty_master[i]);
        }
        HxTest::TearDown();
    }
    void run(std::initializer_list<uint16_t> keys) { run(std::vector<uint16_t>(keys)); }
    void type(std::vector<uint16_t>* keys, const std::string& text) {
        for (char c : text) keys->push_back(ch(c));
    }
    void run(const std::vector<uint16_t>& keys) {
        for (uint16_t k : keys) hx_key(k);
        setup_screen();
        EXPECT_FALSE(hx_ran_dry());
        EXPECT_EQ(hx_keys_left(), 0u);
    }
    static std::string pad(const std::string& text, size_t width) {
        std::string out = text;
        out.resize(width, ' ');
        return out;
    }
    std::string cwd() {
        char buf[PATH_MAX];
        return getcwd(buf, sizeof buf) ? buf : "";
    }
};

TEST_F(SystemSetup, ShowsTheSettingsAndOptions) {
    settings().com_port = 2;
    settings().printer_type = 1;
    run({KEY_ESC});
    const HxScreen& s = hx_at(0);
    EXPECT_EQ(s.text(20, 1, 12), "System Setup");
    EXPECT_EQ(s.text(2, 1, 8), "ZEVO-47:");
    EXPECT_EQ(s.text(62, 3, 8), "ESC-Exit");
    EXPECT_EQ(s.text(4, ROW0 + 1, 14), "Your Settings:");
    EXPECT_EQ(s.text(6, ROW0 + 3, 12), "Serial Port:");
    EXPECT_EQ(s.text(22, ROW0 + 3, 4), "COM2");
    EXPECT_EQ(s.attr(22, ROW0 + 3), screen_attr(WHITE, BLACK));
    EXPECT_EQ(s.text(6, ROW0 + 4, 13), "Printer Type:");
    EXPECT_EQ(s.text(22, ROW0 + 4, 8), "LASERJET");
    EXPECT_EQ(s.text(6, ROW0 + 6, 15), "Data Directory:");
    EXPECT_EQ(s.text(7, ROW0 + 7, static_cast<int>(root.size()) + 1), root + " ");
    EXPECT_EQ(s.text(6, ROW0 + 9, 33), "---------Setup Options-----------");
    EXPECT_EQ(s.text(6, ROW0 + 10, 33), "  Use Serial Port COM1           ");
    EXPECT_EQ(s.attr(6, ROW0 + 10), screen_attr(BLACK, LIGHTGRAY));   // option 0 highlighted
    EXPECT_EQ(s.text(6, ROW0 + 17, 33), "  Exit SETUP Utility             ");
    // Each port's device beside its name; the live port's on the Serial Port line.
    EXPECT_EQ(s.text(28, ROW0 + 3, 50), pad(settings().com_device[2], 50));
    for (int port = 1; port <= 4; ++port) {
        EXPECT_EQ(s.text(39, ROW0 + 9 + port, 39), " " + pad(settings().com_device[port], 38)) << port;
        EXPECT_EQ(s.attr(40, ROW0 + 9 + port), screen_attr(LIGHTGRAY, BLACK)) << port;
    }
    struct Hot {
        int row, col;
    };
    const Hot hots[] = {{11, 27}, {12, 27}, {13, 27}, {14, 19}, {15, 19}, {16, 30}, {17, 9}};
    for (const auto& h : hots) {
        EXPECT_EQ(s.attr(h.col, ROW0 + h.row), screen_attr(BLACK, LIGHTGRAY)) << h.row;
        EXPECT_EQ(s.attr(h.col + 1, ROW0 + h.row), screen_attr(LIGHTGRAY, BLACK)) << h.row;
    }
    EXPECT_EQ(s.text(9, ROW0 + 17, 1), "x");
    EXPECT_EQ(s.code(0, ROW0), 0xD8);
    EXPECT_EQ(s.attr(0, ROW0), screen_attr(YELLOW, BLACK));
    EXPECT_EQ(s.text(1, ROW0 + 1, 3), "   ");   // one frame only, the text inside it
    EXPECT_EQ(s.text(1, ROW0 + 17, 5), "     ");
    // Left: the window is gone and the key bar is the main one.
    EXPECT_EQ(hx_page().text(ROW0 + 1), hx_background().text(ROW0 + 1));
    EXPECT_EQ(hx_page().text(12, 1, 7), "F1-Send");
    EXPECT_EQ(hx_page().text(20, 1, 9), "  F2-Recv");
}

TEST_F(SystemSetup, AFileListHeaderLeftInTheFrameIsDrawnOver) {
    // The file screens share this window and write their column header into its top row.
    win_print(g_win_list, 2, 0, WHITE, BLACK, "Include  Name     Type    Comment");
    run({KEY_ESC});
    const HxScreen& s = hx_at(0);
    // Columns 0 and 79 are the corners. Every cell between them must be plain frame, so a single
    // letter left of the header fails.
    for (int col = 1; col < 79; ++col) {
        EXPECT_EQ(s.code(col, ROW0), 0xDA) << col;
        EXPECT_EQ(s.attr(col, ROW0), screen_attr(YELLOW, BLACK)) << col;
    }
}

TEST_F(SystemSetup, UpAndDownWrapAroundTheOptions) {
    // Up from the first option lands on Exit, Down wraps back to the first, and the second Down
    // reaches COM2.
    run({KEY_UP, KEY_DOWN, KEY_DOWN, KEY_ESC});
    EXPECT_EQ(hx_at(1).attr(6, ROW0 + 17), screen_attr(BLACK, LIGHTGRAY));
    EXPECT_EQ(hx_at(1).attr(6, ROW0 + 10), screen_attr(LIGHTGRAY, BLACK));
    EXPECT_EQ(hx_at(1).attr(27, ROW0 + 10), screen_attr(BLACK, LIGHTGRAY));   // its hot 1 marked again
    EXPECT_EQ(hx_at(2).attr(6, ROW0 + 10), screen_attr(BLACK, LIGHTGRAY));
    EXPECT_EQ(hx_at(3).attr(6, ROW0 + 11), screen_attr(BLACK, LIGHTGRAY));
}

TEST_F(SystemSetup, LeavingByXOrEnterOnExitAndOpeningAgainLooksTheSame) {
    run({ch('x')});
    // Each run opens with the first option highlighted, so one Up reaches Exit.
    run({KEY_UP, KEY_ENTER});
    run({KEY_UP, KEY_PAD_ENTER});
    // The runs take 1, 2 and 2 keys, so key 3 is the first of the third run, and its opening
    // screen is compared with that of the first.
    for (int row = ROW0; row < VIDEO_ROWS; ++row) EXPECT_EQ(hx_at(3).text(row), hx_at(0).text(row)) << row;
}

TEST_F(SystemSetup, PrinterOptions) {
    run({ch('l'), KEY_ESC});
    EXPECT_EQ(settings().printer_type, 1);
    EXPECT_EQ(hx_at(1).text(22, ROW0 + 4, 8), "LASERJET");
    EXPECT_EQ(hx_at(1).attr(6, ROW0 + 15), screen_attr(BLACK, LIGHTGRAY));
    run({ch('E'), KEY_DOWN, KEY_ENTER, KEY_UP, KEY_ENTER, ch('X')});
    EXPECT_EQ(settings().printer_type, 0);
    EXPECT_EQ(hx_at(5).text(22, ROW0 + 4, 8), "LASERJET");   // the second run's Down and Enter
}

TEST_F(SystemSetup, SwitchingPortsAndAnUnavailableOne) {
    ASSERT_EQ(port_open(1), 0) << "the serial driver cannot open a pseudo-terminal";
    settings().port_ready = 1;
    run({ch('2'), ch('3'), KEY_ENTER, KEY_ESC});
    EXPECT_EQ(hx_at(1).text(22, ROW0 + 3, 4), "COM2");
    EXPECT_EQ(hx_at(1).text(28, ROW0 + 3, 50), pad(settings().com_device[2], 50));
    const HxScreen& box = hx_at(2);   // the box waits for its key
    EXPECT_EQ(box.text(25, 16, 27), "COM PORT #3 is unavailable.");
    EXPECT_EQ(box.attr(25, 16), screen_attr(WHITE, RED));
    // The line below names the device and the reason, its path cut at the start to fit.
    const std::string reason = "/no-such-tty: no such device";
    EXPECT_EQ(box.text(22 + 36 - static_cast<int>(reason.size()), 17, static_cast<int>(reason.size())), reason);
    EXPECT_EQ(box.text(22, 17, 3), root.size() + reason.size() > 36 ? "..." : root.substr(0, 3));
    EXPECT_EQ(box.attr(22, 17), screen_attr(WHITE, RED));
    EXPECT_EQ(hx_at(3).text(22, ROW0 + 3, 4), "COM2");
    EXPECT_EQ(settings().com_port, 2);
    EXPECT_EQ(settings().port_ready, 1);   // COM2 reopened
}

TEST_F(SystemSetup, UnavailablePortWithNoPortOpenBefore) {
    settings().com_port = 4;   // start-up could not open it either
    run({ch('4'), KEY_ENTER, ch('1'), KEY_ESC});
    EXPECT_EQ(hx_at(1).text(25, 16, 27), "COM PORT #4 is unavailable.");
    EXPECT_EQ(hx_at(2).text(22, ROW0 + 3, 4), "COM4");
    EXPECT_EQ(settings().com_port, 1);
    EXPECT_EQ(settings().port_ready, 1);
    EXPECT_EQ(hx_at(3).text(22, ROW0 + 3, 4), "COM1");
}

TEST_F(SystemSetup, NewDataDirectoryKeepsItsCase) {
    const std::string dir = root + "/Sub/MiXed";
    ASSERT_EQ(mkdir((root + "/Sub").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    std::vector<uint16_t> keys = {ch('p')};
    type(&keys, dir + " ");
    keys.push_back(KEY_ENTER);
    keys.push_back(KEY_ESC);
    run(keys);
    EXPECT_STREQ(settings().data_dir, dir.c_str());
    EXPECT_EQ(cwd(), dir);
    const HxScreen& after = hx_at(keys.size() - 1);
    EXPECT_EQ(after.text(7, ROW0 + 7, static_cast<int>(dir.size()) + 1), dir + " ");
    // The prompt as it opened.
    const HxScreen& prompt = hx_at(1);
    EXPECT_EQ(prompt.text(9, 15, 45), "Please enter the pathname in the space below.");
    EXPECT_EQ(prompt.text(9, 16, 44), "Press ENTER when completed or ESC to cancel.");
    EXPECT_EQ(prompt.text(7, 19, static_cast<int>(root.size())), root);
    EXPECT_EQ(prompt.attr(7 + 62, 19), screen_attr(BLACK, LIGHTGRAY));
    EXPECT_TRUE(prompt.cursor.visible);
    EXPECT_EQ(prompt.cursor.col, 7);
    EXPECT_EQ(prompt.cursor.row, 19);
}

TEST_F(SystemSetup, RelativePathIsResolved) {
    ASSERT_EQ(mkdir((root + "/rel").c_str(), 0700), 0);
    std::vector<uint16_t> keys = {ch('P')};
    type(&keys, "rel ");
    keys.push_back(KEY_ENTER);
    keys.push_back(KEY_ESC);
    run(keys);
    EXPECT_EQ(std::string(settings().data_dir), root + "/rel");
}

// The box keeps its fixed text for every path that cannot be changed to,
// and its free rows say which path and why: a missing folder, a file.
TEST_F(SystemSetup, MissingPathIsReportedAndChangesNothing) {
    ASSERT_EQ(close(open((root + "/sim.log").c_str(), O_WRONLY | O_CREAT, 0644)), 0);
    const std::string nowhere = root + "/nowhere";
    std::string shortened = nowhere;   // the path shortened in its middle to 35 characters
    if (shortened.size() > 35) shortened = nowhere.substr(0, 16) + "..." + nowhere.substr(nowhere.size() - 16);
    struct Case {
        std::string typed, row2, row4;
    };
    const Case cases[] = {
        {"sim.log", "sim.log: Not a directory", ""},
        {nowhere, nowhere.size() + 27 <= 35 ? nowhere + ": No such file or directory" : shortened,
         nowhere.size() + 27 <= 35 ? "" : "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::vector<uint16_t> keys = {ch('p')};
        type(&keys, c.typed + " ");
        const size_t box_key = hx_keys_taken() + keys.size() + 1;
        keys.push_back(KEY_ENTER);
        keys.push_back(ch('q'));   // closes the box
        keys.push_back(ch('p'));
        keys.push_back(KEY_ESC);   // cancels the prompt
        keys.push_back(KEY_ESC);
        int beeps = bell_count();
        run(keys);
        const HxScreen& box = hx_at(box_key);
        EXPECT_EQ(box.text(24, 15, 24), "Pathname does not exist.");
        EXPECT_EQ(box.text(24, 17, 28), "  Press any key to continue.");
        EXPECT_EQ(box.text(24, 16, 35), pad(c.row2, 35)) << box.dump();
        EXPECT_EQ(box.text(24, 18, 35), pad(c.row4, 35));
        EXPECT_EQ(box.attr(24, 15), screen_attr(WHITE, RED));
        EXPECT_EQ(bell_count(), beeps + 1);
        EXPECT_EQ(std::string(settings().data_dir), root);
        EXPECT_EQ(cwd(), root);
    }
}

// A demonstration's simulated calculator keeps its memory in a folder that
// goes with the demonstration: it, and every folder inside it, is refused
// as data directory however it is named; a folder beside it is not.
TEST_F(SystemSetup, TheSimulatedCalculatorsFolderIsNoDataDirectory) {
    const std::string sim = root + "/CALC";
    for (const char* sub : {"/CALC", "/CALC/IN", "/CALCX"}) ASSERT_EQ(mkdir((root + sub).c_str(), 0700), 0) << sub;
    ASSERT_EQ(symlink("CALC/IN", (root + "/link").c_str()), 0);
    std::snprintf(settings().sim_dir, sizeof settings().sim_dir, "%s", sim.c_str());
    struct Case {
        std::string typed;
        bool refused;
    } cases[] = {{"CALC", true}, {sim + "/IN", true}, {"CALC/IN/..", true}, {"link", true}, {"CALCX", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_EQ(chdir(root.c_str()), 0);
        std::snprintf(settings().data_dir, sizeof settings().data_dir, "%s", root.c_str());
        std::vector<uint16_t> keys = {ch('p')};
        type(&keys, c.typed + " ");
        const size_t box_key = hx_keys_taken() + keys.size() + 1;
        keys.push_back(KEY_ENTER);
        if (c.refused) keys.push_back(ch('q'));   // closes the box
        keys.push_back(KEY_ESC);
        run(keys);
        if (c.refused) {
            const HxScreen& box = hx_at(box_key);
            EXPECT_EQ(box.text(22, 15, 28), "That folder is the simulated");
            EXPECT_EQ(box.attr(22, 15), screen_attr(WHITE, RED));
            EXPECT_EQ(std::string(settings().data_dir), root);
            EXPECT_EQ(cwd(), root);
        } else {
            EXPECT_EQ(std::string(settings().data_dir), root + "/CALCX");
        }
    }
}

TEST_F(SystemSetup, OverlongDirectoryIsShownByItsTailAndNotOfferedCut) {
    std::string deep = root;
    while (deep.size() <= 80) {
        deep += "/abcdefghij";
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    ASSERT_EQ(chdir(deep.c_str()), 0);
    std::strcpy(settings().data_dir, deep.c_str());
    run({ch('p'), KEY_ESC, KEY_ESC});
    const HxScreen& s = hx_at(0);
    EXPECT_EQ(s.text(7, ROW0 + 7, SETUP_PATH_LINE), "..." + deep.substr(deep.size() - (SETUP_PATH_LINE - 3)));
    EXPECT_EQ(s.code(79, ROW0 + 7), 0xDB);   // the frame is intact
    EXPECT_EQ(hx_at(1).text(7, 19, SETUP_PATH_FIELD), std::string(SETUP_PATH_FIELD, ' '));
    EXPECT_EQ(std::string(settings().data_dir), deep);
}

// Paths are the user's own text: the data directory, the devices and the
// unavailable-port box show their characters (not their bytes as
// calculator codes), and a path kept in the prompt keeps its bytes.
TEST_F(SystemSetup, PathsAreShownByTheirCharactersAndKeptByTheirBytes) {
    const std::string dir = root + "/Donn\u00E9es/\u03B8";   // 10 characters after root
    ASSERT_EQ(mkdir((root + "/Donn\u00E9es").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    std::strcpy(settings().data_dir, dir.c_str());
    std::strcpy(settings().com_device[3], "/Donn\u00E9es/t\u00E9");
    const int cells = static_cast<int>(root.size()) + 10;
    // Kept; then a folder below it that does not exist, typed after its characters.
    std::vector<uint16_t> keys = {ch('p'), KEY_ENTER, ch('3'), ch('q'), ch('p')};
    keys.insert(keys.end(), static_cast<size_t>(cells), KEY_RIGHT);
    type(&keys, "/x ");
    const size_t no_path_box = keys.size() + 1;
    keys.push_back(KEY_ENTER);
    keys.push_back(ch('q'));
    keys.push_back(KEY_ESC);
    run(keys);
    const HxScreen& s = hx_at(0);
    EXPECT_EQ(s.text(7, ROW0 + 7, cells + 1), dir + " ");
    EXPECT_EQ(s.text(40, ROW0 + 12, 12), "/Donn\u00E9es/t\u00E9 ");
    EXPECT_EQ(s.code(45, ROW0 + 12), 0x97);   // the calculator's e acute
    EXPECT_EQ(hx_at(1).text(7, 19, cells + 1), dir + " ");   // the prompt's field
    EXPECT_STREQ(settings().data_dir, dir.c_str());
    EXPECT_EQ(cwd(), dir);
    EXPECT_EQ(hx_at(2).text(7, ROW0 + 7, cells + 1), dir + " ");
    const HxScreen& box = hx_at(3);
    EXPECT_EQ(box.text(25, 16, 27), "COM PORT #3 is unavailable.");
    EXPECT_EQ(box.text(22, 17, 28), "/Donn\u00E9es/t\u00E9: no such device ");
    const std::string missing = hx_at(no_path_box).text(24, 16, 35);
    EXPECT_NE(missing.find("/Donn\u00E9es/\u03B8/x"), std::string::npos) << hx_at(no_path_box).dump();
    EXPECT_STREQ(settings().data_dir, dir.c_str());
}

// The pathname prompt on its own: prefill, keys, result.
struct PromptCase {
    const char* prefill;
    std::vector<uint16_t> keys;
    // 0 when Enter accepts the text, -1 when Esc cancels.
    int result;
    // The buffer afterwards; a cancelled prompt must leave the prefill in it, whatever was typed.
    const char* text;
};

class PathnamePrompt : public HxTest {};

TEST_F(PathnamePrompt, EditingRules) {
    const uint16_t E = KEY_ENTER;
    const PromptCase cases[] = {
        {"/data/old", {ch('/'), ch('x'), E}, 0, "/xata/old"},
        {"/data/old", {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, ch(' '), E}, 0, "/data"},
        {"/ddata", {KEY_RIGHT, KEY_DELETE, E}, 0, "/data"},
        {"/ab", {KEY_RIGHT, KEY_RIGHT, KEY_BACKSPACE, ch('X'), E}, 0, "/Xb"},
        {"/ab", {KEY_LEFT, ch('b'), E}, 0, "bab"},
        {"/home/user/Calc Data", {E}, 0, "/home/user/Calc"},
        {"", {E, ch('/'), ch('t'), E}, 0, "/t"},
        {"/keep", {ch('z'), KEY_ESC}, -1, "/keep"},
        // A path's characters are cells: kept, typed over or beside, their bytes stay whole.
        {"/Donn\u00E9es/\u03B8", {E}, 0, "/Donn\u00E9es/\u03B8"},
        {"/\u00E9t\u00E9", {KEY_RIGHT, KEY_RIGHT, ch('x'), E}, 0, "/\u00E9x\u00E9"},
        {"/\u03B8", {KEY_RIGHT, KEY_DELETE, ch('a'), E}, 0, "/a"},
        // A path the field cannot show as itself is not offered.
        {"/bad\xFF", {E, ch('/'), ch('t'), E}, 0, "/t"},
        {"/tmp/\u6587", {E, ch('/'), ch('t'), E}, 0, "/t"},
    };
    for (const auto& c : cases) {
        hx_end();
        hx_begin();
        for (uint16_t k : c.keys) hx_key(k);
        char buf[64];
        std::strcpy(buf, c.prefill);
        EXPECT_EQ(setup_pathname_prompt(buf, sizeof buf), c.result) << c.prefill;
        EXPECT_STREQ(buf, c.text) << c.prefill;
        EXPECT_FALSE(hx_ran_dry()) << c.prefill;
        EXPECT_EQ(hx_page().text(15), hx_background().text(15)) << c.prefill;   // the prompt is closed
        EXPECT_FALSE(hx_page().cursor.visible) << c.prefill;
    }
}

// The field has 63 cells, one less than the buffer, which needs a terminator. At the last cell the
// cursor stays, and each further character replaces the one there: letters 63 to 70 all land on
// it, then Z does, leaving 62 letters and the Z.
TEST_F(PathnamePrompt, TypingStopsOnTheLastCell) {
    const std::string long_text(70, 'a');
    hx_text(long_text.c_str());
    hx_key(ch('Z'));
    hx_key(KEY_ENTER);
    char buf[64] = "";
    EXPECT_EQ(setup_pathname_prompt(buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf), std::string(62, 'a') + "Z");
}

}  // namespace
