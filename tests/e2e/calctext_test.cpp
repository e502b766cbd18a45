// The real zevo47 binary in a tmux pane: a list exported to ASCII text and
// a text file imported as a list, through the Utilities menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/tmux_driver.h"
#include "support/varfile_fixture.h"

namespace {

class CalcTextInTmux : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    }
    // The program in the data directory, with no serial line behind COM1
    // to COM4 and a settings file of its own.
    std::string command(const FxDir& dir) {
        std::string run = std::string(ZEVO_BINARY_DIR) + "/zevo47 --settings=" + dir.path() + "/settings.bin";
        for (int port = 1; port <= 4; ++port) run += " --com" + std::to_string(port) + "=" + dir.path() + "/no-tty";
        return run;
    }
    // Opens Utilities and its item at index (the menu keeps its bar, so
    // from Home, Down pressed index times).
    static void utilities_item(const TmuxSession& s, int index) {
        tmux_keys(s, {"F5"});
        ASSERT_TRUE(tmux_wait_for(s, "Modify File Comment")) << tmux_capture(s);
        tmux_keys(s, {"Home"});
        for (int i = 0; i < index; ++i) tmux_keys(s, {"Down"});
        tmux_keys(s, {"Enter"});
    }
};

TEST_F(CalcTextInTmux, ExportAListAndImportAText) {
    FxDir dir;
    // A list L1 of 1, 2.5 and -3, written byte by byte.
    Bytes list = {3, 0};
    const uint8_t values[3][10] = {{0x00, 0x00, 0xFC, 0x10}, {0x00, 0x00, 0xFC, 0x25}, {0x80, 0x00, 0xFC, 0x30}};
    for (const auto& v : values) list.insert(list.end(), v, v + 10);
    dir.write("L1.47L", fx_single(4, "L1", list));
    const std::string text = "// measured\r\n4, 5.5, -6\r\n";
    dir.write("DATA.TXT", Bytes(text.begin(), text.end()));

    TmuxSession s;
    ASSERT_TRUE(tmux_start_shell(&s, command(dir), 80, 25, {"LC_ALL=C.UTF-8"}, dir.path().c_str()));
    ASSERT_TRUE(tmux_wait_for(s, "F10-Exit")) << tmux_capture(s);

    utilities_item(s, 4);
    ASSERT_TRUE(tmux_wait_for(s, "Export to ASCII Data File")) << tmux_capture(s);
    ASSERT_TRUE(tmux_wait_for(s, "L1       LIST    Fixture file")) << tmux_capture(s);
    tmux_keys(s, {"F1"});
    ASSERT_TRUE(tmux_wait_for(s, "Please enter the filename in the")) << tmux_capture(s);
    tmux_text(s, "out.txt");
    tmux_keys(s, {"Enter"});
    ASSERT_TRUE(tmux_wait_gone(s, "Please enter the filename in the")) << tmux_capture(s);
    Bytes out = dir.read("OUT.TXT");
    EXPECT_EQ(std::string(out.begin(), out.end()), "\r\n//L1\r\n          { 1 2.5 -3 }\r\n");
    tmux_keys(s, {"Escape"});
    ASSERT_TRUE(tmux_wait_gone(s, "Export to ASCII Data File")) << tmux_capture(s);

    utilities_item(s, 3);
    ASSERT_TRUE(tmux_wait_for(s, "Import an ASCII Delimited text file")) << tmux_capture(s);
    tmux_keys(s, {"Enter"});
    ASSERT_TRUE(tmux_wait_for(s, "The Import data is stored as")) << tmux_capture(s);
    tmux_keys(s, {"Enter"});
    ASSERT_TRUE(tmux_wait_for(s, "Please enter the filename in the")) << tmux_capture(s);
    tmux_text(s, "data.txt");
    tmux_keys(s, {"Enter"});
    ASSERT_TRUE(tmux_wait_for(s, "DATA     LIST    Done")) << tmux_capture(s);
    tmux_keys(s, {"Escape"});
    ASSERT_TRUE(tmux_wait_gone(s, "Name     Type    Status")) << tmux_capture(s);
    Bytes stored = dir.read("DATA.47L");
    ASSERT_EQ(stored.size(), 57u + 8 + 4 + 32);   // H + D + 4 with H = 4 + 4 and D = 2 + 30
    EXPECT_EQ(fx_word(stored, 55 + 12), 3);   // the element count after H, D, type, N, name, D
    const Bytes expected = {0x00, 0x00, 0xFC, 0x40, 0, 0, 0, 0, 0, 0,
                            0x00, 0x00, 0xFC, 0x55, 0, 0, 0, 0, 0, 0,
                            0x80, 0x00, 0xFC, 0x60, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(stored.begin() + 55 + 14, stored.end() - 2), expected);

    tmux_keys(s, {"F10", "Enter"});
    int status = -1;
    ASSERT_TRUE(tmux_wait_exit(s, &status)) << tmux_capture(s);
    EXPECT_EQ(status, 0);
}

}  // namespace
