// The CopyDisplay screen driven headless: copies to the printer and to TIFF
// and EPS files, name conflicts, scrolling, an empty reply, a full disk, a
// line gone away between two copies.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "screens/screen_frontend.h"
#include "core/eps_writer.h"
#include "core/tiff_writer.h"
#include "support/printer_decode.h"
#include "screen_fixture.h"
#include "screens/screens.h"

using namespace calc_peer;

namespace {

Bytes image_with(uint8_t seed) {
    Bytes image(1024);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * seed + (i >> 4));
    image[5] = 0x05;
    return image;
}

Bytes tiff_of(const Bytes& image) {
    Bytes file(TIFF_FILE_BYTES);
    tiff_build(image.data(), file.data());
    return file;
}

struct CopyDisplayTest : LinkScreenTest {
    // Runs the screen with the menu letter, then keys, then Escape.
    void run(const char* menu_letter, std::initializer_list<uint16_t> keys) {
        attach_peer();
        hx_text(menu_letter);
        for (uint16_t k : keys) hx_key(k);
        hx_key(KEY_ESC);
        EXPECT_EQ(screens_run_copydisplay(), 0);
        EXPECT_EQ(hx_keys_left(), 0u);
        EXPECT_EQ(peer.pc_log, peer.pc_expected());
    }
    // The last page with the status window, as it was before the closing Escape.
    const HxScreen& before_escape() { return hx_at(hx_keys_taken() - 1); }
};

TEST_F(CopyDisplayTest, BlankScreenToTiffIsTheFramedFile) {
    Bytes blank(1024, 0);
    answers_screen(peer, blank);
    run("T", {KEY_F1, KEY_ENTER});   // F1 copies; Enter takes the proposed name
    ASSERT_TRUE(dir->exists("COPYDISP.TIF"));
    Bytes file = dir->read("COPYDISP.TIF");
    ASSERT_EQ(file.size(), 1482u);
    EXPECT_EQ(file, tiff_of(blank));
    for (int y = 4; y < 68; ++y) {
        const uint8_t* row = file.data() + 186 + y * 18;
        EXPECT_EQ(row[0], 0xFD);
        EXPECT_EQ(row[8], 0xFF);
        EXPECT_EQ(row[17], 0x7F);
    }
    const HxScreen& s = before_escape();
    EXPECT_EQ(status_text(s, 0, 4, 8), "COPYDISP");
    EXPECT_EQ(status_text(s, 0, 13, 4), "TIFF");
    EXPECT_EQ(status_text(s, 0, 21, 15), "Done           ");
    EXPECT_EQ(s.text(20, 1, 15), "Copy Display to");
    EXPECT_EQ(s.text(36, 1, 9), "TIFF file");
}

TEST_F(CopyDisplayTest, EpsHoldsTheImageAsTwoDigitHex) {
    Bytes image = image_with(3);
    answers_screen(peer, image);
    run("E", {kbd_code_for_char('C'), KEY_ENTER});
    Bytes file = dir->read("COPYDISP.EPS");
    ASSERT_EQ(file.size(), 5502u);
    std::string text(file.begin(), file.end());
    EXPECT_EQ(text.substr(EPS_HEAD_BYTES, EPS_HEX_BYTES), eps_hex_lines(image));
    EXPECT_NE(text.find("%%Title: COPYDISP.EPS\r\n"), std::string::npos);
    EXPECT_NE(text.find("%%CreationDate: 03/07/24 09:05\r\n"), std::string::npos);
    EXPECT_EQ(status_text(before_escape(), 0, 21, 15), "Done           ");
}

// Eighteen copies: the first scrolls away and the last lands on the bottom
// line. Every third reply has a bad checksum, so the lines differ.
TEST_F(CopyDisplayTest, MoreThanSeventeenCopiesScroll) {
    std::vector<uint16_t> keys;
    for (int i = 1; i <= 18; ++i) {
        answers_screen(peer, image_with(static_cast<uint8_t>(i)), i % 3 == 0 ? 1 : 0);
        keys.push_back(KEY_F1);
    }
    attach_peer();
    hx_text("S");
    for (uint16_t k : keys) hx_key(k);
    hx_key(KEY_ESC);
    EXPECT_EQ(screens_run_copydisplay(), 0);
    EXPECT_EQ(peer.pc_log, peer.pc_expected());
    const HxScreen& s = before_escape();
    for (int line = 0; line < 17; ++line) {
        int copy = line + 2;
        EXPECT_EQ(status_text(s, line, 13, 5), "SMALL") << line;
        EXPECT_EQ(status_text(s, line, 21, 15), copy % 3 == 0 ? "Transmit error " : "Done           ") << line;
    }
    int images = 0;
    for (const PrintedItem& item : printed_items(g_recording.bytes, 0))
        if (item.kind == PRINTED_IMAGE) {
            ++images;
            EXPECT_FALSE(item.large);
            EXPECT_TRUE(item.consistent);
        }
    EXPECT_EQ(images, 12);
}

// The printer copies: the large size, a printer left off line, and Escape
// while a busy printer holds the job.
TEST_F(CopyDisplayTest, PrinterCopiesAndTheirFailures) {
    struct Case {
        const char* menu;
        bool offline, busy;
        const char* status;
        int images;
    } cases[] = {{"L", false, false, "Done           ", 1},
                 {"S", true, false, "Printer error  ", 0},
                 {"L", false, true, "User abort     ", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        TearDown();
        peer.~Peer();
        new (&peer) Peer();
        SetUp();
        answers_screen(peer, image_with(3));
        if (c.offline) g_recording.online_at_ms = UINT64_MAX;
        if (c.busy) g_recording.busy_until_ms = UINT64_MAX;
        attach_peer();
        hx_text(c.menu);
        hx_key(KEY_F1);
        if (c.offline) hx_key(KEY_ESC);   // gives up in the not-ready dialog
        if (c.busy) hx_key_armed(KEY_ESC, 1000);
        hx_key(KEY_ESC);
        EXPECT_EQ(screens_run_copydisplay(), 0);
        EXPECT_EQ(hx_keys_left(), 0u);
        EXPECT_EQ(status_text(before_escape(), 0, 21, 15), c.status);
        int images = 0;
        for (const PrintedItem& item : printed_items(g_recording.bytes, 0))
            if (item.kind == PRINTED_IMAGE) {
                ++images;
                EXPECT_TRUE(item.large);
            }
        EXPECT_EQ(images, c.images);
        // A printer that never printed still needs its initialisation, as one that failed.
        EXPECT_EQ(screens_printer().needs_init, c.busy || c.offline);
    }
}

TEST_F(CopyDisplayTest, OverwriteReplacesAndRenameLandsInCapitals) {
    dir->write("COPYDISP.TIF", Bytes(10, 'x'));
    Bytes first = image_with(5), second = image_with(9);
    answers_screen(peer, first);
    answers_screen(peer, second);
    hx_on_wait(3, [](const HxScreen& s) {   // the file-exists dialog of the first copy
        int col;
        EXPECT_GE(s.find(" OVERWRITE the existing file. ", &col), 0);
        EXPECT_LT(s.find(" EXIT, quit saving files."), 0);
    });
    run("T", {KEY_F1, KEY_ENTER, kbd_code_for_char('O'), KEY_F1, KEY_ENTER, kbd_code_for_char('R'),
              kbd_code_for_char('s'), kbd_code_for_char('h'), kbd_code_for_char('o'), kbd_code_for_char('t'),
              KEY_ENTER});
    EXPECT_EQ(dir->read("COPYDISP.TIF"), tiff_of(first));
    std::vector<std::string> names = dir->names();
    EXPECT_EQ(names, (std::vector<std::string>{"COPYDISP.TIF", "SHOT.TIF"}));
    EXPECT_EQ(dir->read("SHOT.TIF"), tiff_of(second));
    const HxScreen& s = before_escape();
    EXPECT_EQ(status_text(s, 1, 4, 8), "SHOT    ");
    EXPECT_EQ(status_text(s, 1, 21, 15), "Done           ");
}

TEST_F(CopyDisplayTest, EmptyReplyKeepsTheLastImage) {
    Bytes image = image_with(7);
    answers_screen(peer, image);
    answers_screen(peer, {});
    // The second name is typed over the proposal; the blank clears the rest.
    run("T", {KEY_F1, KEY_ENTER, KEY_F1, kbd_code_for_char('S'), kbd_code_for_char('E'), kbd_code_for_char('C'),
              kbd_code_for_char(' '), KEY_ENTER});
    EXPECT_EQ(dir->read("COPYDISP.TIF"), tiff_of(image));
    EXPECT_EQ(dir->read("SEC.TIF"), tiff_of(image));
    EXPECT_EQ(status_text(before_escape(), 1, 21, 15), "Done           ");
}

// An answer longer than the receive buffer is a receive error at once (the
// line gets a BREAK, so the calculator gives up): no name is asked, nothing
// is stored.
TEST_F(CopyDisplayTest, AnAnswerPastTheBufferIsAReceiveError) {
    peer.pc(pc_screen());
    peer.calc(calc_ack());
    peer.calc(packet(0x15, Bytes(43000, 0x55)));
    run("T", {KEY_F1});
    EXPECT_TRUE(dir->names().empty());
    EXPECT_EQ(peer.breaks, 1);
    EXPECT_EQ(status_text(before_escape(), 0, 21, 15), "Receive error  ");
}

// A short image is blank where it ends: nothing of the image before it (or
// of its own checksum) shows through.
TEST_F(CopyDisplayTest, ShortReplyIsBlankWhereItEnds) {
    Bytes image = image_with(7);
    Bytes part(image.begin(), image.begin() + 100);
    answers_screen(peer, image);
    answers_screen(peer, part);
    run("T", {KEY_F1, KEY_ENTER, KEY_F1, kbd_code_for_char('S'), kbd_code_for_char('E'), kbd_code_for_char('C'),
              kbd_code_for_char(' '), KEY_ENTER});
    Bytes padded = part;
    padded.resize(1024, 0);
    EXPECT_EQ(dir->read("SEC.TIF"), tiff_of(padded));
    EXPECT_EQ(status_text(before_escape(), 1, 21, 15), "Done           ");
}

// A disk that fills up half-way, or a write that fails without a critical
// error, leaves the old file as it was: the bytes written fall short.
TEST_F(CopyDisplayTest, FullDiskKeepsTheOldFile) {
    const struct {
        int err;
        long after;
    } cases[] = {{ENOSPC, 3000}, {EINVAL, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        TearDown();
        peer.~Peer();
        new (&peer) Peer();
        SetUp();
        Bytes old(10, 'x');
        dir->write("COPYDISP.EPS", old);
        answers_screen(peer, image_with(2));
        dosfile_fail_next(DOSFILE_OP_WRITE, c.err, c.after);
        run("E", {KEY_F1, KEY_ENTER, kbd_code_for_char('O')});
        EXPECT_EQ(dir->read("COPYDISP.EPS"), old);
        EXPECT_EQ(dir->names(), (std::vector<std::string>{"COPYDISP.EPS"}));
        EXPECT_EQ(status_text(before_escape(), 0, 21, 15), "Disk is Full   ");
    }
}

// A write error is a critical error: the Cancel-only dialog, then "Disk error".
TEST_F(CopyDisplayTest, WriteErrorOffersCancelAndLeavesNoFile) {
    answers_screen(peer, image_with(6));
    dosfile_fail_next(DOSFILE_OP_WRITE, EIO, 700);
    hx_on_wait(3, [](const HxScreen& s) {
        EXPECT_GE(s.find(" Cancel the operation. "), 0);
        EXPECT_LT(s.find(" Retry the operation."), 0);
    });
    run("T", {KEY_F1, KEY_ENTER, KEY_ENTER});
    EXPECT_TRUE(dir->names().empty());
    EXPECT_EQ(status_text(before_escape(), 0, 21, 15), "Disk error     ");
}

// The line goes away after a copy: the next F1 checks the port as entering
// the screen does, and with the device missing shows the unavailable-port
// box (device and reason) instead of a copy.
TEST_F(CopyDisplayTest, ALineGoneAwayShowsTheUnavailablePortBoxAtTheNextCopy) {
    const std::string device = dir->path() + "/ttyUSB";
    std::snprintf(hx_settings().com_device[1], DEVICE_PATH_MAX, "%s", device.c_str());
    answers_screen(peer, image_with(4));
    peer.hang_up_when_done = true;
    run("T", {KEY_F1, KEY_ENTER, KEY_F1, KEY_ENTER});   // the last Enter closes the box
    const HxScreen& box = hx_at(hx_keys_taken() - 2);
    EXPECT_GE(box.find("COM PORT #1 is unavailable."), 0);
    EXPECT_GE(box.find("ttyUSB: no such device"), 0);
    const HxScreen& s = before_escape();
    EXPECT_EQ(status_text(s, 0, 21, 15), "Done           ");
    EXPECT_EQ(status_text(s, 1, 4, 30), std::string(30, ' '));   // no copy was tried
}

TEST_F(CopyDisplayTest, EscapeAtTheNamePromptSkips) {
    answers_screen(peer, image_with(4));
    run("T", {KEY_F1, KEY_ESC});
    EXPECT_TRUE(dir->names().empty());
    EXPECT_EQ(status_text(before_escape(), 0, 21, 15), "Skipped        ");
}

}  // namespace
