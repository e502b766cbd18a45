// The real zevo47 binary in a tmux pane: a list exported to ASCII text and
// a text file imported as a list, through the Utilities menu.
#include <gtest/gtest.h>

#include <string>

#include "support/tmux_program.h"

namespace {

class CalcTextInTmux : public TmuxProgramTest {};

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
    ASSERT_TRUE(tmux_program_start(&s, dir));

    ASSERT_TRUE(tmux_program_utilities(s, 4, "Export to ASCII Data File"));
    ASSERT_TRUE(tmux_wait_for(s, "L1       LIST    Fixture file")) << tmux_capture(s);
    tmux_keys(s, {"F1"});
    ASSERT_TRUE(tmux_program_answer(s, "Please enter the filename in the", "out.txt"));
    ASSERT_TRUE(tmux_wait_gone(s, "Please enter the filename in the")) << tmux_capture(s);
    Bytes out = dir.read("OUT.TXT");
    EXPECT_EQ(std::string(out.begin(), out.end()), "\r\n//L1\r\n          { 1 2.5 -3 }\r\n");
    tmux_keys(s, {"Escape"});
    ASSERT_TRUE(tmux_wait_gone(s, "Export to ASCII Data File")) << tmux_capture(s);

    ASSERT_TRUE(tmux_program_utilities(s, 3, "Import an ASCII Delimited text file"));
    tmux_keys(s, {"Enter"});
    ASSERT_TRUE(tmux_wait_for(s, "The Import data is stored as")) << tmux_capture(s);
    tmux_keys(s, {"Enter"});
    ASSERT_TRUE(tmux_program_answer(s, "Please enter the filename in the", "data.txt"));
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

    EXPECT_TRUE(tmux_program_exit(s));
}

}  // namespace
