// listing_test.cpp: every layout of the printed listings decoded back to
// text, the wrapping rules, files and groups, malformed data and printer
// failures.
#include "printing_fixture.h"

#include "core/printer_image.h"
#include "screens/screen_frontend.h"
#include "core/printer.h"

namespace {

// Takes the character first and the count second, the reverse of the std::string constructor.
std::string repeat(char c, size_t n) { return std::string(n, c); }

}  // namespace

TEST_F(ListingTest, EveryLayoutPrintsAsTheCalculatorShowsIt) {
    // The name column and the opening quote take 10 characters, so 65 more fill the line to 75 and
    // push the closing quote onto a line of its own behind nine blanks.
    std::string s65 = repeat('S', 65);
    // Dimensions are stored as columns, then rows: the complex matrix {1, 2} prints two rows of
    // one element. An empty list still prints its name and braces, but an empty vector leaves just
    // a blank line. The plain program opens with a 0 byte and breaks lines at 0xD6, while the
    // tokenized one starts directly with a token. An empty program still prints one colon.
    std::vector<LayoutCase> cases = {
        {"real", 0, "A", real_of("1.5"), {"A         1.5", ""}},
        {"real constant", 8, "K", real_of("-3"), {"K         " NEG "3", ""}},
        {"exponent", 0, "E", real_of("6.022E23"), {"E         6.022" EXP "23", ""}},
        {"complex", 1, "Z", reals({"1", "-2"}), {"Z         (1," NEG "2)", ""}},
        {"complex constant", 9, "ZK", reals({".5", "0"}), {"ZK        (.5,0)", ""}},
        {"list", 4, "L1", word_bytes(3) + reals({"1", "2.5", "-3"}), {"L1        { 1 2.5 " NEG "3 }", ""}},
        {"empty list", 4, "L", word_bytes(0), {"L         { }", ""}},
        {"complex list", 5, "C", word_bytes(1) + reals({"1", "-2"}), {"C         { (1," NEG "2) }", ""}},
        {"vector", 2, "V", Bytes{1, 2} + reals({"1", "2"}), {"V         [ 1 2 ]", ""}},
        {"empty vector", 2, "V", Bytes{1, 0}, {""}},
        {"complex vector", 3, "W", Bytes{1, 1} + reals({"3", "4"}), {"W         [ (3,4) ]", ""}},
        {"matrix", 6, "A", Bytes{2, 2} + reals({"1", "2", "3", "4"}), {"A         [[ 1 2 ]", "           [ 3 4 ]]", ""}},
        {"1 x 1 matrix", 6, "M", Bytes{1, 1} + reals({"5"}), {"M         [[ 5 ]]", ""}},
        {"complex matrix", 7, "N", Bytes{1, 2} + reals({"1", "1", "2", "-2"}),
         {"N         [[ (1,1) ]", "           [ (2," NEG "2) ]]", ""}},
        {"string", 12, "S", counted(text_of("HELLO")), {"S        \"HELLO\"", ""}},
        {"empty string", 12, "S", counted({}), {"S        \"\"", ""}},
        {"string of 65", 12, "S", counted(text_of(s65)), {"S        \"" + s65, "         \"", ""}},
        {"equation", 10, "Y1", counted({0xAA, 0x33, 'x'}), {"Y1      = sin x", ""}},
        {"plain program", 18, "P1", counted(Bytes{0x00} + text_of("ABC\xD6" "DEF")), {" PROGRAM: P1", ":ABC", ":DEF", ""}},
        {"tokenized program", 18, "P2", counted({0xD8, 0x33, 'A', 0x6F, 0xD9}), {" PROGRAM: P2", ":If A", ":Then", ""}},
        {"empty program", 18, "E", counted({}), {" PROGRAM: E", ":", ""}},
        {"name of 8", 0, "ABCDEFGH", real_of("7"), {"ABCDEFGH  7", ""}},
    };
    // Both printer types must decode to the same text, whatever bytes each of them is sent.
    for (int type : {0, 1}) {
        printer.type = static_cast<int16_t>(type);
        expect_layouts(this, cases);
    }
}

TEST_F(ListingTest, ElementsWrapAtTheirLimits) {
    const char* n8 = "12345678";   // an item of 9 characters
    // The matrix case in numbers: "[[" or "[" ends at column 12, five items of 9 bring the row to
    // 57, "1234" to 62 and the last item to 71. That is within 72, so the first row stays whole,
    // but over 70, so the last element of the matrix moves to a new line.
    std::vector<LayoutCase> cases = {
        // 11 + 7 x 9 = 74 fills the line: the next item starts a new line behind 12 blanks.
        {"line full at 74", 4, "L", word_bytes(9) + reals({n8, n8, n8, n8, n8, n8, n8, n8, n8}),
         {"L         { 12345678 12345678 12345678 12345678 12345678 12345678 12345678",
          "             12345678 12345678 }", ""}},
        // The last item would end at 74 > 72: it moves on, so " }" fits.
        {"last item over 72", 4, "L", word_bytes(7) + reals({n8, n8, n8, n8, n8, n8, n8}),
         {"L         { 12345678 12345678 12345678 12345678 12345678 12345678", "             12345678 }", ""}},
        // The last item ending exactly at 72 stays.
        {"last item at 72", 4, "L", word_bytes(7) + reals({n8, n8, n8, n8, n8, "1234567", "7654321"}),
         {"L         { 12345678 12345678 12345678 12345678 12345678 1234567 7654321 }", ""}},
        // A matrix row may end at 72, but its very last element only at 70.
        {"matrix 72 and 70", 6, "L", Bytes{7, 2} + reals({n8, n8, n8, n8, n8, "1234", n8, n8, n8, n8, n8, n8, "1234", n8}),
         {"L         [[ 12345678 12345678 12345678 12345678 12345678 1234 12345678 ]",
          "           [ 12345678 12345678 12345678 12345678 12345678 1234", "             12345678 ]]", ""}},
    };
    expect_layouts(this, cases);
}

TEST_F(ListingTest, LongTextWrapsBehindItsIndentation) {
    // With the leading colon, 74 letters make exactly the 75 characters of a full line. One letter
    // more would have to wrap.
    std::string a74 = repeat('A', 74);
    // The indentation depends on what is printed: a program statement continues behind one blank,
    // an equation behind the ten characters of its name column and equals sign. So the equation
    // shows 65 digits on its first line and the other 35 on the second.
    std::vector<LayoutCase> cases = {
        {"statement over 74", 18, "P", counted(Bytes{0x00} + text_of(repeat('A', 80))),
         {" PROGRAM: P", ":" + a74, " AAAAAA", ""}},
        // Text ending exactly at a wrap leaves a line of indentation alone.
        {"statement of 74", 18, "P", counted(Bytes{0x00} + text_of(a74)), {" PROGRAM: P", ":" + a74, " ", ""}},
        // A line end right after a wrap prints no empty line.
        {"line end after a wrap", 18, "P", counted(Bytes{0x00} + text_of(a74 + "\xD6" "B")), {" PROGRAM: P", ":" + a74, ":B", ""}},
        {"equation", 10, "P", counted(Bytes{0x44} + text_of(repeat('1', 100)) + Bytes{0x00}),
         {"P       = " + repeat('1', 65), repeat(' ', 10) + repeat('1', 35), ""}},
    };
    expect_layouts(this, cases);
}

// A 63-row picture with a pattern.
static Bytes picture_rows() {
    // 63 rows of 16 bytes. The cast keeps the low eight bits, so i = 7 gives 270 and is stored as
    // 14. As 37 is odd, the values repeat only after 256 bytes, or 16 rows, and a picture shifted
    // by a byte or a few rows gives different dots.
    Bytes rows(63 * 16);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 37 + 11);
    return rows;
}

TEST_F(ListingTest, PicturesAndScreenImagesPrintAsFramedImages) {
    Bytes pic = picture_rows();
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        recording_printer_install();
        printer.type = static_cast<int16_t>(type);
        printer.lines_on_page = 0;
        ASSERT_EQ(print_entry(fx_entry(17, "PIC", counted(pic)), KIND_PICTURE), RES_OK);
        expect_lines(lines(), {"PIC     ", "<image>", ""});
        // The expected dots are built from the source bytes after the listing has run, then
        // compared with the recorded ones. lines() shows merely "<image>", so the content of the
        // picture is proved here alone.
        printer_image_build(pic.data(), 0, &image);
        std::vector<PrintedItem> items = printed_items(g_recording.bytes, type);
        // The name line, the image and the closing line; the image must be the middle one for
        // items[1] to be valid below.
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[1].dots, print_image_dots(image));
        EXPECT_EQ(printer.lines_on_page, 14);   // 12 reserved, the name line and the image's line feed

        recording_printer_install();
        // A screen image is 1024 bytes with no length word in front, where a picture is wrapped in
        // counted().
        Bytes lcd(1024, 0x81);
        // The entry is named PRTSCRN, yet the listing is headed "PrtScrn", without the padding to
        // eight characters that the picture's name gets.
        ASSERT_EQ(print_entry(fx_entry(20, "PRTSCRN", lcd), KIND_LCD), RES_OK);
        expect_lines(lines(), {"PrtScrn", "<image>", ""});
        items = printed_items(g_recording.bytes, type);
        printer_image_build(lcd.data(), 1, &image);
        EXPECT_EQ(items[1].dots, print_image_dots(image));
    }
}

TEST_F(ListingTest, APictureThatWouldNotFitStartsANewPage) {
    printer.type = 1;
    // The two sides of the limit: with the 12 reserved lines, 42 makes 54 and still fits, while 43
    // makes 55 and forces a new page.
    struct Case {
        int16_t before;
        bool new_page;
    } cases[] = {{43, true}, {42, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        recording_printer_install();
        printer.lines_on_page = c.before;
        ASSERT_EQ(print_entry(fx_entry(17, "P", counted(picture_rows())), KIND_PICTURE), RES_OK);
        std::vector<std::string> l = lines();
        ASSERT_FALSE(l.empty());
        // A page change shows as a form feed ahead of everything else, so the name is never left
        // behind on the old page.
        EXPECT_EQ(l[0] == "\f", c.new_page);
        // After a form feed the count starts again from 0 and ends at 14. Otherwise the 14 lines
        // are added to what was there, as in 42 + 14 = 56.
        EXPECT_EQ(printer.lines_on_page, c.new_page ? 14 : c.before + 14);
    }
}

TEST_F(ListingTest, FilesPrintTheirFirstVariableAndGroupsAllOfThem) {
    FxDir dir;
    Bytes a = fx_entry(0, "A", real_of("1"));
    Bytes l = fx_entry(4, "L", word_bytes(1) + reals({"2"}));
    // This file holds two variables on purpose: the second must be ignored when printed as a file,
    // while the group with the same two entries prints both.
    dir.write("A.47N", fx_file(a + l));
    dir.write("G.47G", fx_group({a, l}));

    ASSERT_EQ(listing_print_file(cx(), "A.47N", KIND_REAL, buffer), RES_OK);
    expect_lines(lines(), {"A         1", ""});

    recording_printer_install();
    ASSERT_EQ(listing_print_file(cx(), "G.47G", KIND_GROUP, buffer), RES_OK);
    expect_lines(lines(), {"A         1", "", "L         { 2 }", ""});
}

TEST_F(ListingTest, FilesThatCannotBePrinted) {
    FxDir dir;
    dir.write("BAD.47N", fx_break(fx_single(0, "X", real_of("1")), FX_BAD_CHECKSUM));
    // One printable variable and a backup entry: the unprintable member makes the whole group
    // return RES_INVALID_FILE.
    dir.write("B.47G", fx_group({fx_entry(0, "A", real_of("1")), fx_backup_entry({{1, 2, 3}})}));
    struct Case {
        const char* name;
        FileKind kind;
        int16_t result;
    } cases[] = {{"NONE.47N", KIND_REAL, RES_CANNOT_OPEN}, {"BAD.47N", KIND_REAL, RES_INVALID_FILE},
                 {"B.47G", KIND_GROUP, RES_INVALID_FILE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recording_printer_install();
        EXPECT_EQ(listing_print_file(cx(), c.name, c.kind, buffer), c.result);
        EXPECT_FALSE(printer.needs_init);   // not a printer failure
        // The abort watcher must be disarmed on the failing paths as well, since an armed watcher
        // swallows the keys meant for the rest of the program.
        EXPECT_EQ(g_abort_armed, 0);
    }
}

TEST_F(ListingTest, UnprintableTypesFromMemoryPrintNothing) {
    // The data is a valid real each time, so the type alone causes the refusal. It must come
    // before the first byte is sent, or the recording wouldn't be empty.
    for (uint8_t type : {11, 19, 21, 22, 28, 29, 200}) {
        SCOPED_TRACE(static_cast<int>(type));
        recording_printer_install();
        EXPECT_EQ(print_entry(fx_entry(type, "X", real_of("1")), 0), RES_INVALID_FILE);
        EXPECT_TRUE(g_recording.bytes.empty());
        EXPECT_EQ(g_abort_armed, 0);
    }
}

TEST_F(ListingTest, DataShorterThanItsCountsIsRefusedBeforePrinting) {
    // Each variable is cut at every length short of what its layout reads,
    // and placed at the very end of the DataBuffer so that any read past
    // the data would leave the buffer.
    struct Case {
        // The payloads hold exactly what each layout reads, with no spare bytes, because a cut
        // inside spare bytes would still leave a printable variable.
        uint8_t type;
        Bytes data;
    } cases[] = {
        {0, real_of("1")},
        {1, reals({"1", "2"})},
        {4, word_bytes(3) + reals({"1", "2", "3"})},
        {3, Bytes{1, 2} + reals({"1", "2", "3", "4"})},
        {6, Bytes{2, 2} + reals({"1", "2", "3", "4"})},
        {12, counted(text_of("HELLO"))},
        {10, counted({0xAA, 0x33, 'x'})},
        {18, counted(Bytes{0x00} + text_of("ABC"))},
        {17, counted(picture_rows())},
        {20, Bytes(1024, 0)},
    };
    for (const Case& c : cases) expect_refused_when_cut(this, c.type, c.data);
    // An entry whose length word reaches past the end of the buffer.
    Bytes entry = fx_entry(0, "X", real_of("1"));
    // The real takes the last 10 bytes and its length word the two before them, so the word starts
    // at size - 12. Raised this way, it claims far more than the 10 bytes that remain.
    entry[entry.size() - 12] = 0xFF;   // the second copy of D
    // The entry is placed against the end of the buffer, so believing the false length would mean
    // reading beyond it.
    EXPECT_EQ(print_entry(entry, KIND_REAL, DATA_BUFFER_SIZE - entry.size()), RES_INVALID_FILE);
}

TEST_F(ListingTest, TheJobInitialisesThePrinterFirstWhenAsked) {
    // A pending initialisation is carried out by the next job, ahead of its text, and the flag
    // drops once that has worked.
    printer.needs_init = true;
    ASSERT_EQ(print_entry(fx_entry(0, "A", real_of("1")), KIND_REAL), RES_OK);
    std::vector<PrintedItem> items = printed_items(g_recording.bytes, 0);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].kind, PRINTED_INIT);
    EXPECT_FALSE(printer.needs_init);

    recording_printer_install();
    printer.needs_init = true;
    // Not one byte is accepted, so the initialisation itself fails. The flag has to stay up, or
    // the next job would print on a printer that was never initialised.
    g_recording.fail_after = 0;
    EXPECT_EQ(print_entry(fx_entry(0, "A", real_of("1")), KIND_REAL), RES_PRINTER);
    EXPECT_TRUE(printer.needs_init);
}

TEST_F(ListingTest, PrinterFailuresEndTheJob) {
    // Forty zero elements of ten bytes each. The listing has to send more than 500 bytes, or the
    // last case would finish before its failure point.
    Bytes list = fx_entry(4, "L", word_bytes(40) + Bytes(400, 0));
    for (int32_t fail_after : {0, 100, 500}) {
        SCOPED_TRACE(fail_after);
        recording_printer_install();
        g_recording.fail_after = static_cast<size_t>(fail_after);
        g_recording.fail_status = PRN_SELECTED | PRN_OUT_OF_PAPER;
        EXPECT_EQ(print_entry(list, KIND_LIST), RES_PRINTER);
        // The recording stops exactly at the failure point: nothing more gets through after the
        // printer has refused a byte, neither the rest of the list nor a closing line feed.
        EXPECT_EQ(g_recording.bytes.size(), static_cast<size_t>(fail_after));
        EXPECT_TRUE(printer.needs_init);
        EXPECT_EQ(g_abort_armed, 0);
        // Lowered again so that the next round has no initialisation pending and its own failure
        // must raise the flag.
        printer.needs_init = false;
    }
    // Escape while the printer is off line is the user abort.
    recording_printer_install();
    // The printer never comes on line, so only the scripted key can end the wait.
    g_recording.online_at_ms = UINT64_MAX;
    // The time is counted from the present clock reading, so Escape arrives 3000 ms into the job,
    // while it is waiting for the printer.
    kbd_script_push(KEY_ESC, clock_now_ms() + 3000);
    // The result tells a user's abort from a printer failure, but both leave the printer to be
    // initialised again and the watcher disarmed.
    EXPECT_EQ(print_entry(list, KIND_LIST), RES_ABORT);
    EXPECT_TRUE(printer.needs_init);
    EXPECT_EQ(g_abort_armed, 0);
}
