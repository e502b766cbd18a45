// printer_test.cpp: the printer driver against a recording printer: the
// bytes of text lines, sequences and images on both printer families, the
// page count, waiting while off line, and failures.
#include "printing_fixture.h"

#include <algorithm>

#include "core/printer_image.h"
#include "core/printer_stream.h"
#include "core/printer.h"

// The tests share the fixture's printer, whose lines_on_page carries over from case to case;
// installing a new recording printer empties the recorded bytes and leaves that count alone, so a
// test that needs a known count sets it.
class PrinterTest : public PrintingTest {
protected:
    // The length is passed separately from the data, and the result is the driver's own: 0 for a
    // printed line, -1 for a failed or aborted one.
    int line(const std::string& text) {
        return printer_text_line(printer, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    }
};

static Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Stops at the first zero byte, so a sequence that contains 0x00 has to be joined from Bytes parts
// with cat, as the blank row below is.
static Bytes text_bytes(const char* s) { return Bytes(s, s + std::strlen(s)); }

// The commands of a stream, in order.
static std::vector<PrnCommand> commands(const Bytes& bytes) {
    std::vector<PrnCommand> out;
    PrnReader reader = printer_stream_reader(bytes.data(), bytes.size());
    PrnCommand cmd;
    while (printer_stream_next(&reader, &cmd)) out.push_back(cmd);
    return out;
}

TEST_F(PrinterTest, TextLineOfOneCharacterIsExactOnBothPrinters) {
    // "A" is 7E 90 90 90 7E: rows .###. #...# #...# ##### #...# #...# #...# and a blank row.
    Bytes lj_rows;
    // The font stores columns with the top dot in bit 7, while a LaserJet wants rows. Row 0 takes
    // bit 7 of 7E 90 90 90 7E, giving 0 1 1 1 0, which is 0x0E in the low five bits of the cell's
    // byte.
    for (uint8_t cell : {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11, 0x00}) {
        lj_rows = cat({lj_rows, text_bytes("\x1B*b1W"), {cell}, text_bytes("\x1B*rB")});
    }
    // Five of these follow the eight glyph rows. Each is 5 + 1 + 4 = 10 bytes here, which is the
    // fixed 50 in the LaserJet totals of the next test.
    Bytes blank_row = cat({text_bytes("\x1B*b1W"), {0x00}, text_bytes("\x1B*rB")});
    struct Case {
        int type;
        Bytes expected;
    } cases[] = {
        {0, {0x1B, 0x4B, 0x06, 0x00, 0x7E, 0x90, 0x90, 0x90, 0x7E, 0x00, 0x0D, 0x0A}},
        {1, cat({text_bytes("\x1B*t75R\x1B*r0A"), lj_rows, blank_row, blank_row, blank_row, blank_row, blank_row})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        recording_printer_install();
        printer.type = static_cast<int16_t>(c.type);
        printer.lines_on_page = 0;
        EXPECT_EQ(line("A"), 0);
        EXPECT_EQ(g_recording.bytes, c.expected);
        EXPECT_EQ(printer.lines_on_page, 1);
    }
}

TEST_F(PrinterTest, LineLengthsAreAnnouncedAsTheCountGives) {
    // An Epson character is six columns wide and the count goes low byte first: 75 * 6 = 450 =
    // 0x01C2, sent as C2 01. A LaserJet row takes one byte per character and spells the count in
    // decimal, so its head is 6 bytes for 75 or 10 characters and 5 bytes for 9.
    struct Case {
        int type, count;
        Bytes announce;   // the head of the line (Epson) or of each glyph row (LaserJet)
        size_t total;
    } cases[] = {
        {0, 75, {0x1B, 0x4B, 0xC2, 0x01}, 4 + 450 + 2},
        {0, 9, {0x1B, 0x4B, 0x36, 0x00}, 4 + 54 + 2},
        {1, 75, text_bytes("\x1B*b75W"), 11 + 8 * (6 + 75 + 4) + 50},
        {1, 10, text_bytes("\x1B*b10W"), 11 + 8 * (6 + 10 + 4) + 50},
        {1, 9, text_bytes("\x1B*b9W"), 11 + 8 * (5 + 9 + 4) + 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " count " << c.count);
        recording_printer_install();
        printer.type = static_cast<int16_t>(c.type);
        ASSERT_EQ(line(std::string(static_cast<size_t>(c.count), 'W')), 0);
        const Bytes& b = g_recording.bytes;
        EXPECT_EQ(b.size(), c.total);
        // A LaserJet line opens with the resolution and raster start sequences, 6 + 5 = 11 bytes,
        // before its first row; an Epson line starts with the announcement itself.
        size_t at = c.type == 0 ? 0 : 11;
        // Must stay an ASSERT: a recording that is too short would make the comparison below read
        // past its end.
        ASSERT_GE(b.size(), at + c.announce.size());
        EXPECT_TRUE(std::equal(c.announce.begin(), c.announce.end(), b.begin() + static_cast<long>(at)));
    }
}

TEST_F(PrinterTest, EveryPrintableCharacterReadsBackOnBothPrinters) {
    // 0x21 to 0x7E are 94 characters, sent as two lines of 47 and joined again for the comparison.
    std::string ascii;
    for (int c = 0x21; c <= 0x7E; ++c) ascii += static_cast<char>(c);
    // These codes include 0x1B, the escape byte itself: as text it has to come out as dots, or the
    // reader would take it for the start of a command.
    std::string special = "\x1A\x1B\x7F\xC1\x10\x1C\x80\x89\xBE\xC4\xD8\xDA\xD9";
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        recording_printer_install();
        printer.type = static_cast<int16_t>(type);
        ASSERT_EQ(line(ascii.substr(0, 47)), 0);
        ASSERT_EQ(line(ascii.substr(47)), 0);
        ASSERT_EQ(line(special), 0);
        std::vector<PrintedItem> items = printed_items(g_recording.bytes, type);
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].text + items[1].text, ascii);
        EXPECT_EQ(items[2].text, special) << calc_utf8(items[2].text);
        for (const PrintedItem& item : items) EXPECT_TRUE(item.matched);
    }
}

TEST_F(PrinterTest, InitialisationLineFeedAndPageEnd) {
    struct Case {
        int type;
        Bytes init, page_end;
    } cases[] = {{0, {0x1B, 0x32, 0x0D, 0x0A}, {}}, {1, {0x1B, 0x45}, {0x0C}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        recording_printer_install();
        printer.type = static_cast<int16_t>(c.type);
        // Starting above zero shows both an unwanted reset and an unwanted increment: the count
        // must stay 5 after the initialisation and go to 6 after the line feed.
        printer.lines_on_page = 5;
        EXPECT_EQ(printer_init(printer), 0);
        EXPECT_EQ(printer.lines_on_page, 5);   // not a counted line
        EXPECT_EQ(g_recording.bytes, c.init);

        recording_printer_install();
        EXPECT_EQ(printer_line_feed(printer), 0);
        EXPECT_EQ(g_recording.bytes, (Bytes{0x0D, 0x0A}));
        EXPECT_EQ(printer.lines_on_page, 6);

        recording_printer_install();
        // Ending the page sends the form feed, if the type has one, but leaves the count at 6. The
        // return to 0 belongs to the counted line that fills the page, as the next test shows.
        EXPECT_EQ(printer_page_end(printer), 0);
        EXPECT_EQ(g_recording.bytes, c.page_end);
        EXPECT_EQ(printer.lines_on_page, 6);
    }
}

TEST_F(PrinterTest, TheFiftySeventhLineEndsThePage) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        recording_printer_install();
        printer.type = static_cast<int16_t>(type);
        printer.lines_on_page = 0;
        // 55 text lines and one line feed make 56, as both are counted alike; the next line is the
        // 57th and takes the count to 0 on both printer types.
        for (int i = 0; i < 55; ++i) ASSERT_EQ(line("X"), 0);
        ASSERT_EQ(printer_line_feed(printer), 0);
        EXPECT_EQ(printer.lines_on_page, 56);
        ASSERT_EQ(line("X"), 0);
        EXPECT_EQ(printer.lines_on_page, 0);
        std::vector<std::string> lines = printed_lines(g_recording.bytes, type);
        // A form feed follows the 57th line on a LaserJet only.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "\f"), type == 1 ? 1 : 0);
        EXPECT_EQ(lines.back() == "\f", type == 1);
        // Checks the raw stream as well, so that nothing follows the form feed. An Epson stream
        // ends in the line's own CR LF.
        EXPECT_EQ(g_recording.bytes.back() == 0x0C, type == 1);
    }
}

TEST_F(PrinterTest, FailedAndAbortedLinesAreCountedAndStopAtOnce) {
    // Three bytes are taken and the fourth is refused, so the line breaks off inside its opening
    // sequence.
    g_recording.fail_after = 3;
    g_recording.fail_status = PRN_SELECTED | PRN_IO_ERROR;
    EXPECT_EQ(line("ABC"), -1);
    EXPECT_EQ(g_recording.bytes.size(), 3u);   // nothing after the failing byte
    EXPECT_EQ(printer.lines_on_page, 1);

    recording_printer_install();
    // Here the very first byte is refused. The line feed still counts, because paper position is
    // tracked by attempts and not by successes.
    g_recording.fail_after = 0;
    g_recording.fail_status = PRN_SELECTED | PRN_OUT_OF_PAPER;
    EXPECT_EQ(printer_line_feed(printer), -1);
    EXPECT_EQ(printer.lines_on_page, 2);

    recording_printer_install();
    // The abort is pending before the line starts, so no byte may go out, yet the line counts as
    // the third.
    kbd_abort_arm();
    kbd_abort_raise();
    EXPECT_EQ(line("ABC"), -1);
    EXPECT_TRUE(g_recording.bytes.empty());
    EXPECT_EQ(printer.lines_on_page, 3);
}

TEST_F(PrinterTest, AnOffLinePrinterIsWaitedForThroughTimeOuts) {
    // The armed abort is what lets the driver wait on after a time-out, since the user then has
    // Escape as a way out; the second half runs the same wait without it.
    kbd_abort_arm();
    g_recording.online_at_ms = 3 * PRINTER_TIMEOUT_MS + 500;   // three time-outs before it takes a byte
    EXPECT_EQ(line("OK"), 0);
    EXPECT_EQ(printed_lines(g_recording.bytes, 0), (std::vector<std::string>{"OK"}));
    EXPECT_GE(clock_now_ms(), g_recording.online_at_ms);

    // Outside a job that can be given up with Escape, one time-out fails the byte.
    kbd_abort_disarm();
    recording_printer_install();
    // Counted from the present time, because the first half has already moved the clock past its
    // own on-line time.
    g_recording.online_at_ms = clock_now_ms() + 3 * PRINTER_TIMEOUT_MS;
    uint64_t start = clock_now_ms();
    EXPECT_EQ(printer_line_feed(printer), -1);
    EXPECT_TRUE(g_recording.bytes.empty());
    // Exactly one time-out: the CR fails and the LF is not tried, which would have cost a second
    // one.
    EXPECT_EQ(clock_now_ms() - start, PRINTER_TIMEOUT_MS);
}

TEST_F(PrinterTest, EscapeWhileOffLineEndsTheLine) {
    // The printer never comes on line, so the key is the one thing that can end this wait early.
    g_recording.online_at_ms = UINT64_MAX;
    kbd_abort_arm();
    kbd_script_push(KEY_ESC, 50000);
    EXPECT_EQ(line("OK"), -1);
    EXPECT_TRUE(g_recording.bytes.empty());
    EXPECT_EQ(g_user_abort, 1);
    EXPECT_LT(clock_now_ms(), 50000 + PRINTER_TIMEOUT_MS);   // ended by the key, not by giving up
    EXPECT_EQ(printer.lines_on_page, 1);
}

// A calculator screen with a pattern on it: a diagonal, a box and a few dots.
static Bytes pattern_screen(int rows) {
    // A screen row is 16 bytes, 128 dots, with the leftmost dot in bit 7. For x = 10 the dot is in
    // byte 1 of the row under mask 0x80 >> 2 = 0x20. Callers must keep x below 128 and y below
    // rows, as nothing is checked.
    Bytes lcd(static_cast<size_t>(rows) * 16, 0);
    auto set = [&](int x, int y) { lcd[static_cast<size_t>(y * 16 + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
    // The diagonal moves two dots a row, ending at x = 126 for 64 rows, so it still fits the
    // width.
    for (int i = 0; i < rows; ++i) set(i * 2, i);
    for (int x = 10; x < 120; ++x) set(x, rows - 1);
    // The last column and the last row are filled so that a picture shifted or cut by one dot at
    // the right or bottom shows up.
    for (int y = 0; y < rows; ++y) set(127, y);
    set(0, 0);
    set(64, 31);
    return lcd;
}

TEST_F(PrinterTest, PrintImageFramesTheScreen) {
    for (int rows64 : {1, 0}) {
        SCOPED_TRACE(rows64);
        // With rows64 at 0 the source holds just 63 rows; the image keeps its 72 rows of 18 bytes
        // all the same.
        Bytes src = pattern_screen(rows64 ? 64 : 63);
        printer_image_build(src.data(), rows64, &image);
        const uint8_t* img = image.bytes;
        auto row = [&](int y) { return Bytes(img + y * 18, img + y * 18 + 18); };
        // A cleared bit is a dark dot here. 0xFC in byte 0 and 0x7F in byte 17 make the edge run
        // from column 6 to column 136; 0xFD and 0x7F darken those two columns alone, for the
        // sides.
        Bytes blank(18, 0xFF), edge(18, 0x00), sides(18, 0xFF);
        edge[0] = 0xFC;
        edge[17] = 0x7F;
        sides[0] = 0xFD;
        sides[17] = 0x7F;
        EXPECT_EQ(row(0), blank);
        EXPECT_EQ(row(1), blank);
        EXPECT_EQ(row(2), edge);
        EXPECT_EQ(row(3), sides);
        int source_rows = rows64 ? 64 : 63;
        for (int y = 0; y < source_rows; ++y) {
            Bytes expect = sides;
            // The screen is inverted and moved one byte to the right, so it fills columns 8 to
            // 135, inside the frame.
            for (int i = 0; i < 16; ++i) expect[static_cast<size_t>(1 + i)] = static_cast<uint8_t>(~src[static_cast<size_t>(y * 16 + i)]);
            ASSERT_EQ(row(4 + y), expect) << "screen row " << y;
        }
        if (!rows64) {
            // The row a 63-row screen lacks is left empty between the sides, so the lower edge
            // stays at row 68.
            EXPECT_EQ(row(67), sides);
        }
        EXPECT_EQ(row(68), edge);
        for (int y = 69; y < 72; ++y) EXPECT_EQ(row(y), blank);
    }
}

TEST_F(PrinterTest, ImagesReadBackDotForDotInBothSizesOnBothPrinters) {
    Bytes src = pattern_screen(64);
    printer_image_build(src.data(), 1, &image);
    // One set of dots serves all four runs: the large print and the small one must read back to
    // the same picture.
    std::vector<uint8_t> expected = print_image_dots(image);
    for (int type : {0, 1}) {
        for (int large : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " large " << large);
            recording_printer_install();
            printer.lines_on_page = 0;
            ASSERT_EQ(printer_image_print(typed(type), image, large), 0);
            std::vector<PrintedItem> items = printed_items(g_recording.bytes, type);
            ASSERT_EQ(items.size(), 2u);
            EXPECT_EQ(items[0].kind, PRINTED_IMAGE);
            EXPECT_EQ(items[0].large, large != 0);
            EXPECT_TRUE(items[0].consistent);
            EXPECT_EQ(items[0].dots, expected);
            EXPECT_EQ(items[1].kind, PRINTED_LINE_FEED);   // the closing, counted line feed
            EXPECT_EQ(printer.lines_on_page, 1);
        }
    }
}

TEST_F(PrinterTest, EpsonImagePassesOfABlankScreen) {
    Bytes blank(1024, 0);
    printer_image_build(blank.data(), 1, &image);
    // 72 rows make 18 passes of 4 rows, or 36 passes of 2 when large. The frame's last dark column
    // is 136, so 137 columns are sent at 3 dots each, 411, or at 6 each, 822. Large leaves out two
    // passes, rows 0 and 1 and rows 70 and 71, which hold no dots; each small pass touches the
    // frame.
    struct Case {
        int large;
        size_t passes, sent, n, margin;
    } cases[] = {{0, 18, 18, 411, 8}, {1, 36, 34, 822, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.large);
        recording_printer_install();
        ASSERT_EQ(printer_image_print(typed(0), image, c.large), 0);
        const Bytes& b = g_recording.bytes;
        ASSERT_GE(b.size(), 7u);
        // ESC A 8 sets the line spacing to the height of an eight-dot pass so the passes join; ESC
        // 2 at the end restores the normal spacing before the counted line feed.
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 3), (Bytes{0x1B, 0x41, 0x08}));
        EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{0x1B, 0x32, 0x0D, 0x0A}));
        size_t line_ends = 0, images = 0;
        std::vector<PrnCommand> cmds = commands(b);
        for (size_t i = 0; i < cmds.size(); ++i) {
            if (cmds[i].op == PRN_OP_LF) ++line_ends;
            if (cmds[i].op != PRN_OP_EPSON_IMAGE) continue;
            ++images;
            EXPECT_EQ(cmds[i].value, static_cast<int>(c.n));
            ASSERT_GE(i, c.margin);
            for (size_t k = 1; k <= c.margin; ++k) EXPECT_EQ(cmds[i - k].op, PRN_OP_SPACE);
            // The command before the spaces must be something else, which makes the margin exactly
            // this wide and not merely at least so.
            EXPECT_NE(cmds[i - c.margin - 1].op, PRN_OP_SPACE);
        }
        EXPECT_EQ(images, c.sent);
        EXPECT_EQ(line_ends, c.passes + 1);   // one per pass, and the counted line feed
        if (c.large) {
            // Rows 0 and 1 are blank: the first pass is a bare CR LF.
            EXPECT_EQ(Bytes(b.begin() + 3, b.begin() + 5), (Bytes{0x0D, 0x0A}));
        }
    }
}

TEST_F(PrinterTest, LaserJetImageRowsAreAlwaysFullLength) {
    Bytes blank(1024, 0);
    printer_image_build(blank.data(), 1, &image);
    for (int large : {0, 1}) {
        SCOPED_TRACE(large);
        recording_printer_install();
        ASSERT_EQ(printer_image_print(typed(1), image, large), 0);
        size_t rows = 0;
        for (const PrnCommand& cmd : commands(g_recording.bytes)) {
            if (cmd.op != PRN_OP_LJ_ROW) continue;
            ++rows;
            // Unlike the Epson passes, blank rows are neither shortened nor left out. The 72 image
            // rows are sent twice each, 144, or four times when large, 288.
            EXPECT_EQ(cmd.value, large ? 75 : 39);
            EXPECT_EQ(cmd.length, static_cast<size_t>(cmd.value));
        }
        EXPECT_EQ(rows, large ? 288u : 144u);
        const Bytes& b = g_recording.bytes;
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 11), text_bytes("\x1B*t75R\x1B*r0A"));
        EXPECT_EQ(Bytes(b.end() - 6, b.end()), cat({text_bytes("\x1B*rB"), {0x0D, 0x0A}}));
    }
}

TEST_F(PrinterTest, ImageFailuresStopAtOnce) {
    Bytes src = pattern_screen(64);
    printer_image_build(src.data(), 1, &image);
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        recording_printer_install();
        g_recording.fail_after = 500;
        g_recording.fail_status = PRN_SELECTED | PRN_OUT_OF_PAPER;
        // An image reports the failing status bits without PRN_SELECTED, where a text line gives a
        // plain -1.
        EXPECT_EQ(printer_image_print(typed(type), image, 0), PRN_OUT_OF_PAPER);
        EXPECT_EQ(g_recording.bytes.size(), 500u);

        // A printer that never takes a byte times out; no retry inside an image.
        recording_printer_install();
        g_recording.online_at_ms = UINT64_MAX;
        EXPECT_EQ(printer_image_print(typed(type), image, 0), PRN_TIMEOUT);
        EXPECT_TRUE(g_recording.bytes.empty());

        // Escape while it waits is the user abort.
        recording_printer_install();
        g_recording.online_at_ms = UINT64_MAX;
        kbd_abort_arm();
        kbd_script_reset();
        // The key has to fall within the first time-out, because an image is not retried and would
        // otherwise end as PRN_TIMEOUT.
        kbd_script_push(KEY_ESC, clock_now_ms() + 1000);
        EXPECT_EQ(printer_image_print(typed(type), image, 1), PRINT_IMAGE_ABORTED);
        // Disarmed again so that the next printer type starts its time-out case in the same state
        // as the first.
        kbd_abort_disarm();
    }
}
