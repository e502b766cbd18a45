// The Send screen driven headless, with a scripted calculator on the line:
// marking rules, what is sent and in which order, which results stop the
// sending, when the end of transmission follows, the status rows.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/result.h"
#include "core/serial.h"
#include "platform/keyboard.h"
#include "screens/menus.h"
#include "screens/port_boxes.h"
#include "screens/screens.h"
#include "screens/state.h"
#include "support/harness.h"
#include "support/scripted_peer.h"
#include "support/varfile_fixture.h"
#include "core/varfile.h"
#include "screens/screen_frontend.h"

namespace {

const Bytes EOT = {0x05, 0x92, 0x00, 0x00};

// Screen cells of the two windows: the file list at (0, 6), the status window at (20, 6).
constexpr int LIST_MARK_COL = 5;
constexpr int STATUS_NAME_COL = 25;
constexpr int STATUS_WORD_COL = 42;
int screen_row(int line) { return 7 + line; }

bool ends_with_eot(const Bytes& b) { return b.size() >= 4 && Bytes(b.end() - 4, b.end()) == EOT; }

struct SendScreenTest : HxTest {
    FxDir dir;
    void SetUp() override {
        HxTest::SetUp();
        ASSERT_EQ(menus_create(), 0);
        peer_attach();
        port_attach(peer_port());
        hx_settings().port_ready = 1;
    }
    void TearDown() override {
        port_close();
        HxTest::TearDown();
    }
    // The status word shown on a status window line of a snapshot.
    static std::string word(const HxScreen& s, int line) { return s.text(STATUS_WORD_COL, screen_row(line), 15); }
    static std::string name(const HxScreen& s, int line) { return s.text(STATUS_NAME_COL, screen_row(line), 8); }
};

Bytes real(const char* name, uint8_t seed) { return fx_entry(0, name, fx_bytes(10, seed)); }

TEST_F(SendScreenTest, NothingMarkedSendsTheFileUnderTheBar) {
    Bytes a = real("A", 1), b = real("B", 2);
    dir.write("A.47N", fx_file(a));
    dir.write("B.47N", fx_file(b));
    Bytes wire = peer_play_variable(b, PEER_CTS);
    wire = wire + peer_play_end();
    hx_keys({KEY_ENTER, KEY_DOWN, KEY_F1, KEY_ESC, KEY_ESC});
    EXPECT_EQ(screens_run_send(), 0);
    const HxScreen& results = hx_at(3);
    EXPECT_EQ(name(results, 0), "B       ");
    EXPECT_EQ(word(results, 0), "Done           ");
    EXPECT_EQ(word(results, 1), std::string(15, ' '));
    EXPECT_EQ(peer_received(), wire);
    EXPECT_EQ(hx_keys_left(), 0u);
}

TEST_F(SendScreenTest, OneFileOfEachRangeKindCanBeMarked) {
    dir.write("X.47N", fx_file(real("X", 1)));
    dir.write("FA.47R", fx_sample(KIND_RANGE_FUNC, ""));
    dir.write("FB.47R", fx_sample(KIND_RANGE_FUNC, ""));
    dir.write("PA.47R", fx_sample(KIND_RANGE_POLAR, ""));
    // Rows: 0 X, 1 and 2 the two Func ranges, 3 the Polar range.
    hx_keys({KEY_ENTER, kbd_code_for_char('+'), KEY_DOWN, KEY_DOWN, kbd_code_for_char('s'),
             kbd_code_for_char('-'), KEY_ESC});
    EXPECT_EQ(screens_run_send(), 0);
    auto marks = [](const HxScreen& s) {
        std::string m;
        for (int row = 0; row < 4; ++row) m += s.code(LIST_MARK_COL, screen_row(row)) == 0xE1 ? 'M' : '.';
        return m;
    };
    EXPECT_EQ(marks(hx_at(2)), "MM.M");   // All+: only the first Func range
    EXPECT_EQ(marks(hx_at(5)), "M.MM");   // marking the second Func takes the first one's mark
    EXPECT_EQ(marks(hx_at(6)), "....");   // All-
}

TEST_F(SendScreenTest, SkipGoesOnRefusalStopsWithoutEnd) {
    Bytes a = real("A", 1), b = real("B", 2), c = real("C", 3), d = real("D", 4);
    for (const auto& [file, e] : {std::pair{"A.47N", a}, {"B.47N", b}, {"C.47N", c}, {"D.47N", d}})
        dir.write(file, fx_file(e));
    Bytes wire = peer_play_variable(a, PEER_CTS);
    wire = wire + peer_play_variable(b, PEER_SKIP);
    wire = wire + peer_play_variable(c, PEER_REFUSE);
    hx_keys({KEY_ENTER, kbd_code_for_char('+'), kbd_code_for_char('x'), KEY_ESC, KEY_ESC});
    EXPECT_EQ(screens_run_send(), 0);
    const HxScreen& results = hx_at(3);
    EXPECT_EQ(word(results, 0), "Done           ");
    EXPECT_EQ(word(results, 1), "Skipped        ");
    EXPECT_EQ(word(results, 2), "Not Accepted   ");
    EXPECT_EQ(name(results, 3), std::string(8, ' '));   // D was never sent
    EXPECT_EQ(peer_received(), wire);
    EXPECT_EQ(screens_rows().row[2].status, RES_NOT_ACCEPTED);
}

TEST_F(SendScreenTest, InvalidFileGoesOnAndTheEndFollows) {
    Bytes b = real("B", 2);
    dir.write("A.47N", fx_break(fx_single(0, "A", fx_bytes(10)), FX_BAD_CHECKSUM));
    dir.write("B.47N", fx_file(b));
    Bytes wire = peer_play_variable(b, PEER_CTS);
    wire = wire + peer_play_end();
    hx_keys({KEY_ENTER, KEY_F3, KEY_F1, KEY_ESC, KEY_ESC});
    EXPECT_EQ(screens_run_send(), 0);
    EXPECT_EQ(word(hx_at(3), 0), "Invalid File   ");
    EXPECT_EQ(word(hx_at(3), 1), "Done           ");
    EXPECT_EQ(peer_received(), wire);
}

TEST_F(SendScreenTest, BackupsAreNeverFollowedByTheEnd) {
    Bytes file = fx_backup({fx_bytes(100), fx_bytes(3), fx_bytes(50)});
    dir.write("MEM.47B", file);
    Bytes wire = peer_play_backup(fx_section(file));
    // " Backup " is the third item of the pull-down.
    hx_keys({KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_F1, KEY_ESC, KEY_ESC});
    EXPECT_EQ(screens_run_send(), 0);
    EXPECT_EQ(word(hx_at(4), 0), "Done           ");
    EXPECT_EQ(peer_received(), wire);
    EXPECT_FALSE(ends_with_eot(peer_received()));
}

TEST_F(SendScreenTest, EscapeWhileTheCalculatorThinksAbortsTheSend) {
    Bytes a = real("A", 1);
    dir.write("A.47N", fx_file(a));
    peer_expect(4 + 5 + 2);
    peer_send(PEER_ACK);   // the header is taken, the answer never comes
    hx_keys({KEY_ENTER, KEY_F1});
    hx_key_armed(KEY_ESC, 3000);
    hx_keys({KEY_ESC, KEY_ESC});
    EXPECT_EQ(screens_run_send(), 0);
    EXPECT_EQ(word(hx_at(2), 0), "Sending        ");   // while the calculator thinks
    EXPECT_EQ(word(hx_at(3), 0), "User abort     ");   // the results view
    EXPECT_EQ(screens_rows().row[0].status, RES_ABORT);
    EXPECT_FALSE(ends_with_eot(peer_received()));
    EXPECT_EQ(peer_received().size(), 4u + 5u + 2u);   // the offer alone
}

TEST_F(SendScreenTest, MoreThanSeventeenFilesScrollTheStatusWindow) {
    Bytes wire;
    for (int i = 0; i < 19; ++i) {
        char name[4] = {static_cast<char>('A' + i), 0};
        Bytes e = real(name, static_cast<uint8_t>(i + 1));
        dir.write(std::string(name) + ".47N", fx_file(e));
        wire = wire + peer_play_variable(e, PEER_CTS, 10);
    }
    wire = wire + peer_play_end();
    hx_keys({KEY_ENTER, KEY_F3, KEY_F1, KEY_HOME, KEY_ESC, KEY_ESC});
    EXPECT_EQ(screens_run_send(), 0);
    const HxScreen& results = hx_at(3);
    EXPECT_EQ(name(results, 0), "C       ");    // A and B scrolled away
    EXPECT_EQ(name(results, 16), "S       ");   // the 19th file on the bottom line
    EXPECT_EQ(word(results, 16), "Done           ");
    EXPECT_EQ(name(hx_at(4), 0), "A       ");   // Home scrolls the results back to the first row
    EXPECT_EQ(peer_received(), wire);
}

TEST_F(SendScreenTest, PortAndCableChecks) {
    // The port is tried again at the check; its device is not there, so the
    // box names it and the reason on the line below the headline.
    std::snprintf(hx_settings().com_device[1], DEVICE_PATH_MAX, "/nonexistent/ttyZ");
    hx_settings().port_ready = 0;
    hx_keys({KEY_ENTER, KEY_ENTER});
    EXPECT_EQ(screens_run_send(), 0);
    EXPECT_EQ(hx_at(1).text(25, 16, 27), "COM PORT #1 is unavailable.");
    EXPECT_EQ(hx_at(1).text(22, 17, 36), "/nonexistent/ttyZ: no such device   ");
    EXPECT_EQ(hx_at(1).text(27, 18, 26), "Press any key to continue.");

    hx_settings().port_ready = 1;
    peer_modem(false, false);
    hx_keys({KEY_ENTER, KEY_ENTER});
    EXPECT_EQ(screens_run_send(), 0);
    EXPECT_EQ(hx_at(3).text(24, 15, 31), "Interface cable is not properly");
    EXPECT_EQ(hx_at(3).text(24, 16, 10), "connected.");
    EXPECT_TRUE(peer_received().empty());
}

// The data directory is the path System Setup shows, entered when the
// screen starts: a folder removed and made again under it is listed and
// sent from; one moved away is named with the system's reason, and no file
// of the folder it went to is listed.
TEST_F(SendScreenTest, TheDataDirectoryIsTheFolderItsPathNamesNow) {
    for (bool moved : {true, false}) {
        SCOPED_TRACE(moved ? "moved away" : "removed and made again");
        FxDir folder;
        const std::string data = folder.path() + "/Donn\u00E9es";   // shown by its characters
        ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
        ASSERT_EQ(chdir(data.c_str()), 0);   // as the last screen left it
        std::snprintf(hx_settings().data_dir, sizeof hx_settings().data_dir, "%s", data.c_str());
        Bytes a = real("A", 1);
        size_t first = hx_keys_taken();   // the snapshots count the keys of the whole test
        if (moved) {
            folder.write("Donn\u00E9es/A.47N", fx_file(a));
            ASSERT_EQ(std::rename(data.c_str(), (data + ".gone").c_str()), 0);
            hx_keys({KEY_ENTER, KEY_ENTER});
        } else {
            ASSERT_EQ(rmdir(data.c_str()), 0);
            ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
            folder.write("Donn\u00E9es/A.47N", fx_file(a));
            peer_play_variable(a, PEER_CTS);
            peer_play_end();
            hx_keys({KEY_ENTER, KEY_F1, KEY_ESC, KEY_ESC});
        }
        EXPECT_EQ(screens_run_send(), 0);
        EXPECT_EQ(hx_keys_left(), 0u);
        if (moved) {
            const HxScreen& box = hx_at(first + 1);
            int col = 0, row = box.find("The data directory cannot be opened:", &col);
            EXPECT_GE(row, 0) << box.dump();
            if (row >= 0) {
                EXPECT_EQ(box.text(col, row + 2, 25), "No such file or directory");
                std::string shown = box.text(col, row + 1, 36);
                EXPECT_NE(shown.find("/Donn\u00E9es "), std::string::npos) << shown;
            }
            EXPECT_EQ(box.find("No files of this type were found."), -1);
            EXPECT_TRUE(peer_received().empty());
        } else {
            EXPECT_EQ(name(hx_at(first + 2), 0), "A       ");
            EXPECT_EQ(word(hx_at(first + 2), 0), "Done           ");
        }
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        hx_settings().data_dir[0] = '\0';
    }
}

}  // namespace
