// The Receive screen driven headless against a scripted calculator: what is
// stored for each destination, what is refused, and that a failed transfer
// stores nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/eps_writer.h"
#include "core/tiff_writer.h"
#include "screen_fixture.h"
#include "ui/bell.h"
#include "screens/screens.h"
#include "support/printer_decode.h"
#include "ui/screen.h"
#include "core/varfile.h"
#include "screens/screen_frontend.h"

using namespace calc_peer;

namespace {

// The header sent and the entry expected in a file come from the same three fields, so the two
// cannot disagree. The length is cut to 16 bits, so data must stay under 65536 bytes.
struct Var {
    uint8_t type;
    std::string name;
    Bytes data;
    Bytes header() const { return var_header(type, name, static_cast<uint16_t>(data.size())); }
    Bytes entry() const { return var_entry(header(), data); }
};

const Var kReal = {0, "X", {0x00, 0x80, 0x10, 0x25, 0, 0, 0, 0, 0, 0}};
// The data opens with a two-byte count, low byte first: 0x02, 0x00 means two elements, and the 20
// bytes after it are ten for each. The string below has such a count too, of characters.
const Var kList = {4, "L1", {0x02, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}};
const Var kString = {12, "S", {0x02, 0x00, 'H', 'I'}};

Bytes backup_header() { return {0x20, 0x00, 0x1D, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}; }

// A test scripts the calculator's side in peer first and then calls run(), which attaches the
// peer, queues the keys and goes through the whole receive. The helpers at the end read rows of
// the results view afterwards.
struct ReceiveScreenTest : LinkScreenTest {
    void run(const char* menu_letter, std::initializer_list<uint16_t> keys) {
        peer.start_ms = 60000;   // the user presses the calculator's send key a minute later
        attach_peer();
        hx_text(menu_letter);
        for (uint16_t k : keys) hx_key(k);
        hx_key(KEY_ESC);   // leaves the results view
        EXPECT_EQ(screens_run_receive(), 0);
        // These three checks catch a key that was not asked for, a wait that found no key left,
        // and bytes sent to the calculator that differ from the script.
        EXPECT_EQ(hx_keys_left(), 0u);
        EXPECT_FALSE(hx_ran_dry());
        EXPECT_EQ(peer.pc_log, peer.pc_expected());
    }
    // A new start for the next case of a table: screen, calculator, directory.
    void fresh() {
        // TearDown() closes the port while the old peer is still alive. The peer is then destroyed
        // and built again in place, which drops its script and log. SetUp() comes last, so that
        // the framework's own TearDown() has a set-up to undo.
        TearDown();
        peer.~Peer();
        new (&peer) Peer();
        SetUp();
    }
    // hx_at(n) is the screen at the wait for key n, counted from 0. The last key run() queues is
    // the Escape that leaves the results view, so the last key taken shows that view.
    const HxScreen& results() { return hx_at(hx_keys_taken() - 1); }
    std::string status(int line) { return status_text(results(), line, 21, 15); }
    std::string name(int line) { return status_text(results(), line, 4, 8); }
    std::string kind(int line) { return status_text(results(), line, 13, 5); }
};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(ReceiveScreenTest, ThreeVariablesToAGroupFile) {
    for (const Var* v : {&kReal, &kList, &kString}) sends_variable(peer, v->header(), v->data);
    sends_eot(peer);
    run("G", {kbd_code_for_char('G'), kbd_code_for_char('R'), kbd_code_for_char('P'), KEY_ENTER});
    ASSERT_EQ(dir->names(), (std::vector<std::string>{"GRP.47G"}));
    Bytes file = dir->read("GRP.47G");
    EXPECT_EQ(var_check_image(file.data(), file.size()), 0);
    EXPECT_EQ(fx_section(file), concat({kReal.entry(), kList.entry(), kString.entry()}));
    EXPECT_EQ(fx_comment(file), "Grouped file dated 03/07/24, 09:05");
    const char* names[] = {"X       ", "L1      ", "S       "};
    const char* kinds[] = {"REAL ", "LIST ", "STRNG"};
    for (int line = 0; line < 3; ++line) {
        EXPECT_EQ(name(line), names[line]);
        EXPECT_EQ(kind(line), kinds[line]);
        EXPECT_EQ(status(line), "Done           ");
    }
    EXPECT_EQ(status_text(results(), 3, 0, 36), std::string(36, ' '));
    EXPECT_EQ(name(4), "GRP     ");
    EXPECT_EQ(kind(4), "GROUP");
    EXPECT_EQ(status(4), "Done           ");
}

TEST_F(ReceiveScreenTest, IndividualFilesAreByteExactAndRangesKeepTheirNames) {
    // Sent as xy, but the entry, the file and the row are expected to carry Func, with the 40 data
    // bytes as sent.
    const Var range = {23, "xy", Bytes(40, 0x11)};
    for (const Var* v : {&kReal, &range, &kString}) sends_variable(peer, v->header(), v->data);
    sends_eot(peer);
    run("F", {});
    ASSERT_EQ(dir->names(), (std::vector<std::string>{"FUNC.47R", "S.47S", "X.47N"}));
    const Var func = {23, "Func", range.data};
    struct Want {
        const char* file;
        Bytes entry;
    } wants[] = {{"X.47N", kReal.entry()}, {"FUNC.47R", func.entry()}, {"S.47S", kString.entry()}};
    for (const Want& w : wants) {
        SCOPED_TRACE(w.file);
        Bytes file = dir->read(w.file);
        EXPECT_EQ(var_check_image(file.data(), file.size()), 0);
        EXPECT_EQ(fx_section(file), w.entry);
    }
    EXPECT_EQ(name(1), "Func    ");
    EXPECT_EQ(kind(1), "RANGE");
    for (int line = 0; line < 3; ++line) EXPECT_EQ(status(line), "Done           ");
}

TEST_F(ReceiveScreenTest, ToThePrinterAsListings) {
    const Var a = {12, "A", {0x02, 0x00, 'H', 'I'}}, b = {12, "B", {0x02, 0x00, 'Y', 'O'}};
    sends_variable(peer, a.header(), a.data);
    sends_variable(peer, b.header(), b.data);
    sends_eot(peer);
    run("P", {});
    EXPECT_EQ(printed_lines(g_recording.bytes, 0),
              (std::vector<std::string>{"A        \"HI\"", "", "B        \"YO\"", ""}));
    EXPECT_TRUE(dir->names().empty());
    EXPECT_EQ(status(0), "Done           ");
    EXPECT_EQ(status(1), "Done           ");
}

// A job whose output the printer's spooler lost is no success.
TEST_F(ReceiveScreenTest, LostPrintJobShowsPrinterErrors) {
    sends_variable(peer, kString.header(), kString.data);
    sends_variable(peer, kReal.header(), kReal.data);
    sends_eot(peer);
    // The failure is reported when the job is closed, after both variables were printed into it.
    // One job carries both, so neither row may say Done.
    g_recording.close_result = -1;
    run("P", {});
    EXPECT_EQ(g_recording.jobs_closed, 1);
    EXPECT_EQ(status(0), "Printer error  ");
    EXPECT_EQ(status(1), "Printer error  ");
    EXPECT_TRUE(screens_printer().needs_init);
}

TEST_F(ReceiveScreenTest, BackupToIndividualFiles) {
    // The 700-byte block needs both bytes of its length word: 700 is 2 * 256 + 188, stored as
    // 0xBC, 0x02. With short blocks alone a lost high byte would not show.
    const Bytes blocks[] = {Bytes(30, 1), Bytes(700, 2), Bytes(5, 3)};
    const Bytes header = backup_header();
    // The header is accepted once, then three data packets follow, each with its own
    // acknowledgement. No end of transmission is scripted, so the receive has to finish after the
    // third block.
    peer.calc(packet(0x06, header));
    peer.pc(pc_ack());
    peer.pc(pc_cts());
    peer.calc(calc_ack());
    Bytes entry = {static_cast<uint8_t>(header.size()), 0};
    entry.insert(entry.end(), header.begin(), header.end());
    for (const Bytes& b : blocks) {
        peer.calc(packet(0x15, b));
        peer.pc(pc_ack());
        entry.push_back(static_cast<uint8_t>(b.size() & 0xFF));
        entry.push_back(static_cast<uint8_t>(b.size() >> 8));
        entry.insert(entry.end(), b.begin(), b.end());
    }
    run("F", {});
    ASSERT_EQ(dir->names(), (std::vector<std::string>{"BACKUP.47B"}));
    Bytes file = dir->read("BACKUP.47B");
    EXPECT_EQ(var_check_image(file.data(), file.size()), 0);
    EXPECT_EQ(fx_section(file), entry);
    EXPECT_EQ(name(0), "BACKUP  ");
    EXPECT_EQ(kind(0), "BCKUP");
    EXPECT_EQ(status(0), "Done           ");
}

TEST_F(ReceiveScreenTest, BackupIsRefusedForAGroupFileAndThePrinter) {
    for (const char* menu : {"G", "P"}) {
        SCOPED_TRACE(menu);
        fresh();
        peer.calc(packet(0x06, backup_header()));
        peer.pc(pc_ack());
        // The header packet is acknowledged first, and the refusal follows as a packet of its own,
        // which the calculator acknowledges. No data block is scripted after that.
        peer.pc(pc_refusal());
        peer.calc(calc_ack());
        run(menu, {});
        EXPECT_TRUE(dir->names().empty());
        EXPECT_TRUE(g_recording.bytes.empty());
        EXPECT_EQ(name(0), "BACKUP  ");
        EXPECT_EQ(status(0), "Not Accepted   ");
    }
}

// A print-screen image sent alone asks where it goes.
TEST_F(ReceiveScreenTest, PrintScreenImageToTiffEpsOrSkipped) {
    Bytes image(1024);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i % 251);
    Bytes tiff(TIFF_FILE_BYTES);
    tiff_build(image.data(), tiff.data());
    struct Case {
        char key;
        const char* file;
        const char* kind;
        const char* status;
    } cases[] = {{'T', "PRTSCRN.TIF", "TIFF ", "Done           "},
                 {'E', "PRTSCRN.EPS", "EPS  ", "Done           "},
                 {'S', nullptr, "LCD  ", "Skipped        "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        fresh();
        // No end of transmission is scripted after the image, so the receive has to end with the
        // image itself.
        sends_variable(peer, var_header(0x14, "PRTSCRN", 1024), image);
        hx_on_wait(1, [](const HxScreen& s) { EXPECT_GE(s.find("Save the PrtScrn data to:"), 0); });
        // The group destination is chosen, yet no group name is typed: the single key after the
        // menu letter answers the question about the image.
        run("G", {kbd_code_for_char(c.key)});
        if (c.file) {
            ASSERT_EQ(dir->names(), (std::vector<std::string>{c.file}));
            Bytes file = dir->read(c.file);
            if (c.key == 'T') {
                EXPECT_EQ(file, tiff);
            } else {
                // The hexadecimal block takes 3200 of these bytes: 64 lines of 16 * 3 + 2. What
                // surrounds it is checked by the total size alone.
                ASSERT_EQ(file.size(), 5502u);
                EXPECT_EQ(std::string(file.begin() + EPS_HEAD_BYTES, file.begin() + EPS_HEAD_BYTES + EPS_HEX_BYTES),
                          eps_hex_lines(image));
            }
        } else {
            EXPECT_TRUE(dir->names().empty());
        }
        EXPECT_EQ(name(0), "PRTSCRN ");
        EXPECT_EQ(kind(0), c.kind);
        EXPECT_EQ(status(0), c.status);
    }
}

// The print-screen question on its own: its lines and hot letters, its keys,
// the choice it opens on (the last one made), and no beep.
TEST_F(LinkScreenTest, PrtScrnQuestionKeysAndRememberedChoice) {
    const char* const lines[] = {" A TIFF File.                ", " An EPS File.                ",
                                 " SKIP, discard the data.     "};
    const int hot[] = {3, 4, 1};
    // The cases depend on their order, since each opens on the choice made in the one before. The
    // third opens on EPS, so its first Down reaches SKIP and its second wraps. Escape is
    // remembered as well: the last case opens on SKIP.
    struct Case {
        std::initializer_list<uint16_t> keys;
        int16_t want;
    } cases[] = {
        {{KEY_ENTER}, PRTSCRN_TIFF},                       // TIFF at the first use
        {{KEY_DOWN, KEY_ENTER}, PRTSCRN_EPS},
        {{KEY_DOWN, KEY_DOWN, KEY_ENTER}, PRTSCRN_TIFF},   // down from SKIP wraps to TIFF
        {{KEY_UP, KEY_ENTER}, PRTSCRN_SKIP},               // up from TIFF wraps to SKIP
        {{'e'}, PRTSCRN_EPS},
        {{KEY_ESC}, PRTSCRN_SKIP},
        {{'x', KEY_F1, 't'}, PRTSCRN_TIFF},                // other keys are ignored
    };
    // prtscrn_dialog_reset() in SetUp() puts the first opening on TIFF. The value is compared with
    // a row number below, so the PRTSCRN_ constants must follow the order of the lines.
    int16_t remembered = PRTSCRN_TIFF;
    int bells = bell_count();
    for (const Case& c : cases) {
        size_t first = hx_keys_taken();
        for (uint16_t k : c.keys) hx_key(k < 0x80 ? kbd_code_for_char(static_cast<char>(k)) : k);
        EXPECT_EQ(prtscrn_dialog(), c.want);
        const HxScreen& open = hx_at(first);
        EXPECT_EQ(open.text(24, 15, 25), "Save the PrtScrn data to:");
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(lines[i]);
            EXPECT_EQ(open.text(24, 17 + i, 29), lines[i]);
            bool lit = i == remembered;
            // The bar is read at the line's first column, which is no hot letter. Hot letters look
            // the same on lit and unlit rows and could not show where the bar is.
            EXPECT_EQ(open.attr(24, 17 + i), lit ? screen_attr(BLACK, LIGHTGRAY) : screen_attr(LIGHTGRAY, BLACK));
            EXPECT_EQ(open.attr(24 + hot[i], 17 + i), screen_attr(BLACK, LIGHTGRAY));
        }
        remembered = c.want;
    }
    EXPECT_EQ(bell_count(), bells);
    EXPECT_EQ(hx_page().find("Save the PrtScrn data to:"), -1);
    EXPECT_EQ(hx_keys_left(), 0u);
}

// A print-screen image behind another variable, renamed because its file
// exists: the new name belongs to the image's own row.
TEST_F(ReceiveScreenTest, RenamedPrintScreenImageKeepsTheOtherRows) {
    dir->write("PRTSCRN.TIF", Bytes(10, 'x'));
    sends_variable(peer, kReal.header(), kReal.data);
    sends_variable(peer, var_header(0x14, "PRTSCRN", 1024), Bytes(1024, 0));
    // T chooses the TIFF file, R answers the question about the existing file with a rename, and
    // SHOT with Enter is the new name.
    run("F", {kbd_code_for_char('T'), kbd_code_for_char('R'), kbd_code_for_char('S'), kbd_code_for_char('H'),
              kbd_code_for_char('O'), kbd_code_for_char('T'), KEY_ENTER});
    EXPECT_EQ(dir->names(), (std::vector<std::string>{"PRTSCRN.TIF", "SHOT.TIF", "X.47N"}));
    // The image came second, so its new name belongs in row 1. Put into row 0, it would overwrite
    // X.
    EXPECT_STREQ(screens_rows().row[0].name, "X");
    EXPECT_STREQ(screens_rows().row[1].name, "SHOT");
    EXPECT_EQ(name(1), "SHOT    ");
    EXPECT_EQ(status(1), "Done           ");
}

// A variable of a type no file can hold is taken and dropped, not refused
// (a refusal would end the calculator's whole sending): what comes after
// it is received and stored too, for every destination.
TEST_F(ReceiveScreenTest, TypeWithoutAFileKindIsDroppedAndTheRestStored) {
    const Var u1 = {12, "U1", {0x02, 0x00, 'O', 'N'}}, u2 = {11, "U2", {1, 2, 3, 4}},
              u3 = {12, "U3", {0x03, 0x00, 'T', 'W', 'O'}};
    struct Case {
        const char* menu;
        std::initializer_list<uint16_t> keys;
    } cases[] = {{"F", {}}, {"G", {kbd_code_for_char('B'), KEY_ENTER}}, {"P", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        fresh();
        // U2 is scripted as accepted, just like the two strings around it, so the log check in
        // run() fails if the program refuses it.
        for (const Var* v : {&u1, &u2, &u3}) sends_variable(peer, v->header(), v->data);
        sends_eot(peer);
        run(c.menu, c.keys);
        EXPECT_EQ(name(1), "U2      ");
        EXPECT_EQ(status(1), "Not Accepted   ");
        EXPECT_EQ(status(0), "Done           ");
        EXPECT_EQ(status(2), "Done           ");
        if (c.menu[0] == 'F') {
            ASSERT_EQ(dir->names(), (std::vector<std::string>{"U1.47S", "U3.47S"}));
            EXPECT_EQ(fx_section(dir->read("U1.47S")), u1.entry());
            EXPECT_EQ(fx_section(dir->read("U3.47S")), u3.entry());
        }
        if (c.menu[0] == 'G') {
            ASSERT_EQ(dir->names(), (std::vector<std::string>{"B.47G"}));
            EXPECT_EQ(fx_section(dir->read("B.47G")), concat({u1.entry(), u3.entry()}));
        }
        if (c.menu[0] == 'P') {
            EXPECT_TRUE(dir->names().empty());
            EXPECT_EQ(printed_lines(g_recording.bytes, 0),
                      (std::vector<std::string>{"U1       \"ON\"", "", "U3       \"TWO\"", ""}));
        }
    }
}

// The status table has room for 500 variables: the 501st is refused (the
// calculator stops there), a notice says so, and the 500 are stored.
TEST_F(ReceiveScreenTest, FiveHundredAndFirstVariableIsRefusedWithANotice) {
    Bytes entries;
    for (int i = 1; i <= 500; ++i) {
        const Var v = {0, "V" + std::to_string(i), kReal.data};
        sends_variable(peer, v.header(), v.data);
        Bytes e = v.entry();
        entries.insert(entries.end(), e.begin(), e.end());
    }
    // Just the header of V501 is scripted, with neither data nor an end of transmission: the
    // refusal has to end the receive.
    peer.calc(packet(0x06, var_header(0, "V501", 10)));
    peer.pc(pc_ack());
    peer.pc(pc_refusal());
    peer.calc(calc_ack());
    hx_on_wait(1, [](const HxScreen& s) { EXPECT_GE(s.find("Only 500 variables can be received"), 0); });
    // The first Enter closes the notice, which comes before the question for the group name.
    run("G", {KEY_ENTER, kbd_code_for_char('G'), kbd_code_for_char('R'), kbd_code_for_char('P'), KEY_ENTER});
    ASSERT_EQ(dir->names(), (std::vector<std::string>{"GRP.47G"}));
    EXPECT_EQ(fx_section(dir->read("GRP.47G")), entries);
    EXPECT_EQ(name(14), "V500    ");
    EXPECT_EQ(name(16), "GRP     ");
    EXPECT_EQ(status(16), "Done           ");
}

// A print-screen variable shorter than a screen is blank where it ends.
TEST_F(ReceiveScreenTest, ShortPrintScreenImageIsBlankBeyondItsData) {
    // The header announces 100 bytes, so bytes 100 to 1023 of the image must be written as zeros
    // and not as whatever a buffer held before.
    Bytes part(100, 0xFF), whole(1024, 0);
    std::fill(whole.begin(), whole.begin() + 100, 0xFF);
    Bytes tiff(TIFF_FILE_BYTES);
    tiff_build(whole.data(), tiff.data());
    sends_variable(peer, var_header(0x14, "PRTSCRN", 100), part);
    run("G", {kbd_code_for_char('T')});
    EXPECT_EQ(dir->read("PRTSCRN.TIF"), tiff);
}

TEST_F(ReceiveScreenTest, ChecksumErrorInTheSecondVariableStoresNothing) {
    sends_variable(peer, kReal.header(), kReal.data);
    sends_variable(peer, kList.header(), kList.data, 1);
    run("F", {});
    EXPECT_TRUE(dir->names().empty());
    // The first variable arrived whole but stays at Received, not Done: storing waits until the
    // entire transfer has succeeded.
    EXPECT_EQ(status(0), "Received       ");
    EXPECT_EQ(status(1), "Transmit error ");
    EXPECT_EQ(status_text(results(), 2, 0, 36), std::string(36, ' '));
}

// Leaving the pull-down still empties what the line held.
TEST_F(ReceiveScreenTest, EscapeInThePullDownEmptiesTheLine) {
    // Three bytes are on the line before the screen opens. run() does not fit here, because it
    // expects a results view and Escape leaves straight from the pull-down.
    peer.calc({0x85, 0x06, 0x07});
    attach_peer();
    hx_key(KEY_ESC);
    EXPECT_EQ(screens_run_receive(), 0);
    EXPECT_EQ(serial_waiting(port_link()), 0);
    EXPECT_TRUE(peer.pc_log.empty());
}

TEST_F(ReceiveScreenTest, EscapeInTheReadyBoxReceivesNothing) {
    attach_peer();
    hx_text("G");
    hx_key_armed(KEY_ESC, 1000);
    hx_text("A");     // ignored: only Escape closes the notice
    hx_key(KEY_ESC);
    EXPECT_EQ(screens_run_receive(), 0);
    EXPECT_EQ(hx_keys_left(), 0u);
    // Keys 2 and 3 are the A and the last Escape. The notice is still there at key 3, so A did not
    // close it.
    for (size_t n : {2u, 3u}) EXPECT_EQ(hx_at(n).text(25, 7, 23), "No files were received.") << n;
    EXPECT_TRUE(peer.pc_log.empty());
    EXPECT_LT(hx_page().find("No files were received."), 0);
}

// Names that could not name a file are settled before anything is written.
TEST_F(ReceiveScreenTest, UnusableNamesGoThroughTheNameDialog) {
    // The first name has ten characters, where a DOS file name has room for eight; the second
    // holds a slash, which separates directories.
    for (const char* bad : {"LONGNAME12", "A/B"}) {
        SCOPED_TRACE(bad);
        fresh();
        const Var v = {12, bad, {0x01, 0x00, 'Z'}};
        sends_variable(peer, v.header(), v.data);
        sends_variable(peer, kReal.header(), kReal.data);
        sends_eot(peer);
        hx_on_wait(1, [](const HxScreen& s) { EXPECT_GE(s.find("contains invalid"), 0); });
        run("F", {KEY_ENTER, kbd_code_for_char('O'), kbd_code_for_char('K'), KEY_ENTER});
        ASSERT_EQ(dir->names(), (std::vector<std::string>{"OK.47S", "X.47N"}));
        // The new name goes into the entry's header as well as the file name, while type and data
        // stay as sent.
        const Var renamed = {12, "OK", v.data};
        EXPECT_EQ(fx_section(dir->read("OK.47S")), renamed.entry());
        EXPECT_EQ(fx_section(dir->read("X.47N")), kReal.entry());
        EXPECT_EQ(name(0), "OK      ");
    }
}

}  // namespace
