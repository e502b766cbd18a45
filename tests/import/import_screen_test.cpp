// The Import screen driven headless over a scratch data directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/calcreal.h"
#include "screens/import_prompts.h"
#include "core/result.h"
#include "platform/dosfile.h"
#include "platform/keyboard.h"
#include "screens/screens.h"
#include "support/harness.h"
#include "support/varfile_fixture.h"
#include "ui/screen.h"
#include "core/naming.h"
#include "core/varfile.h"
#include "screens/screen_frontend.h"
#include "screens/naming_dialogs.h"

namespace {

class ImportScreenTest : public HxTest {
protected:
    FxDir dir;
    void SetUp() override {
        HxTest::SetUp();
        import_prompts_reset_choices();
        naming_dialogs_reset();
    }
    void text_file(const char* name, const std::string& text) { dir.write(name, Bytes(text.begin(), text.end())); }
};

// The type byte and the values of a stored single-variable file, as ASCII
// number texts; the file must pass the reader's checks.
struct Stored {
    int type = -1;
    int size0 = -1, size1 = -1;
    std::vector<std::string> values;
};
Stored stored(const char* name) {
    Stored s;
    static DataBuffer buffer;
    if (varfile_read(screens_context(), name, buffer) != RES_OK) return s;
    const uint8_t* e = buffer + VF_DATA;
    uint16_t d = var_word(e + 2);
    s.type = e[4];
    const uint8_t* data = e + 6 + e[5] + 2;
    s.size0 = data[0];
    s.size1 = data[1];
    const uint8_t* p = data + 2;
    CalcText text;
    for (int i = 0; i < (d - 2) / CALC_REAL_SIZE; ++i) s.values.push_back(calcreal_read_text(&p, text));
    return s;
}

using Texts = std::vector<std::string>;

TEST_F(ImportScreenTest, ListOfRealsIsStored) {
    text_file("MYDATA.TXT", "1 2 3\n");
    hx_key(KEY_ENTER);             // key 0: LIST (remembered)
    hx_key(KEY_ENTER);             // key 1: REAL
    hx_text("mydata.txt\r");       // keys 2..12
    hx_key(KEY_ESC);               // key 13 leaves
    EXPECT_EQ(screens_run_import(), 0);
    const HxScreen& menu = hx_at(0);
    EXPECT_EQ(menu.text(20, 1, 22), "Import ASCII Data File");
    EXPECT_EQ(menu.text(62, 3, 8), "ESC-Exit");
    EXPECT_EQ(menu.text(22, 15, 35), "Import an ASCII Delimited text file");
    EXPECT_EQ(menu.text(24, 16, 33), " Convert to a LIST file.         ");
    EXPECT_EQ(menu.attr(24, 16), LIGHTGRAY << 4 | BLACK);   // the remembered item is highlighted
    EXPECT_EQ(menu.attr(38, 17), LIGHTGRAY << 4 | BLACK);   // the hot V of the next item
    EXPECT_EQ(menu.attr(37, 17), BLACK << 4 | LIGHTGRAY);
    EXPECT_EQ(hx_at(1).text(22, 15, 28), "The Import data is stored as");
    EXPECT_EQ(hx_at(2).text(24, 15, 32), "Please enter the filename in the");
    const HxScreen& done = hx_at(13);
    EXPECT_EQ(done.text(25, 6, 23), "Name     Type    Status");
    EXPECT_EQ(done.text(25, 7, 32), "MYDATA   LIST    Done           ");
    Stored s = stored("MYDATA.47L");
    EXPECT_EQ(s.type, 4);
    EXPECT_EQ(s.size0, 3);
    EXPECT_EQ(s.values, (Texts{"1", "2", "3"}));
    EXPECT_FALSE(hx_ran_dry());
}

// While the variable is stored its row says so; a name clash holds the
// import at that moment, and Escape there skips it.
TEST_F(ImportScreenTest, TheRowSaysStoringWhileTheVariableIsStored) {
    text_file("MYDATA.TXT", "1 2 3\n");
    dir.write("MYDATA.47L", fx_single(4, "MYDATA", fx_data(4, 9)));
    hx_key(KEY_ENTER);             // key 0: LIST
    hx_key(KEY_ENTER);             // key 1: REAL
    hx_text("mydata.txt\r");       // keys 2..12
    hx_key(KEY_ESC);               // key 13: the file-exists dialog
    hx_key(KEY_ESC);               // key 14 leaves
    EXPECT_EQ(screens_run_import(), 0);
    EXPECT_EQ(hx_at(13).text(25, 7, 32), "MYDATA   LIST    Storing        ");
    EXPECT_EQ(hx_at(14).text(25, 7, 32), "MYDATA   LIST    Skipped        ");
    EXPECT_FALSE(hx_ran_dry());
}

TEST_F(ImportScreenTest, ComplexMatrixWithPadding) {
    text_file("M.TXT", "(1,2) (3,4)\n(5,6)\n");
    hx_text("MC");               // MATRIX, COMPLEX
    hx_text("2\r");              // ROWS
    hx_text("2\r");              // COLS
    hx_text("M.TXT\r");
    hx_key(KEY_ESC);
    screens_run_import();
    Stored s = stored("M.47M");
    EXPECT_EQ(s.type, 7);
    EXPECT_EQ(s.size0, 2);
    EXPECT_EQ(s.size1, 2);
    EXPECT_EQ(s.values, (Texts{"1", "2", "3", "4", "5", "6", "0", "0"}));
    EXPECT_FALSE(hx_ran_dry());
}

TEST_F(ImportScreenTest, SyntaxErrorStoresNothing) {
    text_file("BAD.TXT", "1 2\n3 x\n");
    hx_text("VR");
    hx_text("BAD.TXT\r");
    hx_key(KEY_ENTER);           // key 10 closes the message
    hx_key(KEY_ESC);
    screens_run_import();
    const HxScreen& box = hx_at(10);
    EXPECT_EQ(box.text(23, 15, 34), "Syntax error reading input file on");
    EXPECT_EQ(box.text(23, 16, 8), "line 2. ");
    EXPECT_EQ(hx_at(11).text(25, 7, 32), "BAD      IMPRT   Syntax error   ");
    EXPECT_FALSE(dir.exists("BAD.47V"));
    EXPECT_FALSE(hx_ran_dry());
}

TEST_F(ImportScreenTest, EmptyVectorAndMissingFile) {
    text_file("E.TXT", "// only a comment\n");
    hx_text("VR");
    hx_text("E.TXT\r");
    hx_key(KEY_ENTER);
    hx_key(KEY_ESC);
    screens_run_import();
    EXPECT_EQ(hx_at(8).text(23, 15, 36), "Invalid number of elements read from");
    EXPECT_NE(hx_at(9).find("Dimension error"), -1);
    EXPECT_FALSE(dir.exists("E.47V"));

    hx_text("LR");
    hx_text("NONE.TXT\r");
    hx_key(KEY_ESC);   // key 21
    screens_run_import();
    EXPECT_EQ(hx_at(21).text(25, 7, 33), "NONE     IMPRT   Cannot open file");
    // Below the row, on the window's free rows: the file and why it did not open.
    EXPECT_EQ(hx_at(21).text(22, 9, 37), "NONE.TXT: No such file or directory  ");
    EXPECT_EQ(hx_at(21).text(22, 10, 37), std::string(37, ' '));

    ASSERT_EQ(::mkdir("D.TXT", 0755), 0);
    hx_text("LR");
    hx_text("D.TXT\r");
    hx_key(KEY_ESC);   // key 30
    screens_run_import();
    EXPECT_EQ(hx_at(30).text(25, 7, 33), "D        IMPRT   Cannot open file");
    EXPECT_EQ(hx_at(30).text(22, 9, 37), "D.TXT: a directory" + std::string(19, ' '));
    ::rmdir("D.TXT");
}

// A read that fails half-way shows the disk-error dialog and stores nothing.
TEST_F(ImportScreenTest, FailedReadStoresNothing) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "12 ";
    text_file("BIG.TXT", text);
    hx_text("LR");
    hx_text("BIG.TXT\r");     // keys 2..9
    hx_key(KEY_ENTER);        // key 10: Cancel in the disk-error dialog
    hx_key(KEY_ESC);          // key 11
    dosfile_fail_next(DOSFILE_OP_READ, EIO, 700);
    screens_run_import();
    dosfile_fail_clear();
    EXPECT_NE(hx_at(10).find("Disk Read Error."), -1);
    EXPECT_EQ(hx_at(11).text(25, 7, 32), "BIG      IMPRT   Disk error     ");
    EXPECT_FALSE(dir.exists("BIG.47L"));
    EXPECT_FALSE(hx_ran_dry());
}

TEST_F(ImportScreenTest, MatrixSizeChecks) {
    hx_text("MR");
    hx_text("0\r");           // key 2: ROWS 0
    hx_key(KEY_ENTER);        // key 4 closes the message
    hx_text("60\r");          // keys 5..7: ROWS 60 typed after the 0 kept: 060
    hx_text("47\r");          // keys 8..10: COLS 47, 2820 values
    hx_key(KEY_ENTER);        // key 11: go on from the too-large box
    hx_key(KEY_ESC);          // key 12: Escape at ROWS again: back to the kind menu
    hx_key(KEY_ESC);          // key 13: Escape there: back to the structure menu
    hx_text("X");             // key 14: EXIT
    EXPECT_EQ(screens_run_import(), 0);
    EXPECT_EQ(hx_at(4).text(23, 15, 35), "Invalid number of elements entered.");
    EXPECT_EQ(hx_at(5).text(24, 15, 34), "Please enter the number of ROWS in");
    EXPECT_EQ(hx_at(5).text(37, 19, 3), " 00");   // offered again as it was typed
    EXPECT_EQ(hx_at(8).text(24, 15, 34), "Please enter the number of COLS in");
    EXPECT_EQ(hx_at(11).text(22, 15, 25), "Matrix size is too large.");
    EXPECT_EQ(hx_at(12).text(24, 15, 34), "Please enter the number of ROWS in");
    EXPECT_EQ(hx_at(13).text(22, 15, 28), "The Import data is stored as");
    EXPECT_EQ(hx_at(14).text(22, 15, 35), "Import an ASCII Delimited text file");
    EXPECT_FALSE(hx_ran_dry());
    EXPECT_EQ(hx_keys_left(), 0u);
}

// Up and Down wrap round the items; Escape in a later question goes back
// one question; both menus open on what was chosen last (Escape at the
// number kind leaves EXIT remembered).
TEST_F(ImportScreenTest, ArrowsWrapAndEscapeStepsBack) {
    const uint8_t bar = LIGHTGRAY << 4 | BLACK;
    hx_key(KEY_UP);               // key 0: LIST -> EXIT
    hx_key(KEY_UP);               // key 1: EXIT -> MATRIX
    hx_key(KEY_ENTER);            // key 2
    hx_key(KEY_DOWN);             // key 3: REAL -> COMPLEX
    hx_key(KEY_DOWN);             // key 4: -> EXIT
    hx_key(KEY_DOWN);             // key 5: -> REAL
    hx_key(KEY_ENTER);            // key 6
    hx_text("2\r2\r");            // keys 7..10: ROWS and COLS
    hx_key(KEY_ESC);              // key 11: at the file name: back to ROWS
    hx_key(KEY_ESC);              // key 12: at ROWS: back to the number kind
    hx_key(KEY_ESC);              // key 13: at the number kind: back to the structure
    hx_text("X");                 // key 14
    EXPECT_EQ(screens_run_import(), 0);
    EXPECT_EQ(hx_at(1).attr(24, 19), bar);   // EXIT, reached upwards from LIST
    EXPECT_EQ(hx_at(2).attr(24, 18), bar);   // MATRIX
    EXPECT_EQ(hx_at(2).attr(24, 16), BLACK << 4 | LIGHTGRAY);
    EXPECT_EQ(hx_at(6).attr(24, 17), bar);   // REAL again, reached downwards from EXIT
    EXPECT_EQ(hx_at(11).text(24, 15, 32), "Please enter the filename in the");
    EXPECT_EQ(hx_at(12).text(24, 15, 34), "Please enter the number of ROWS in");
    EXPECT_EQ(hx_at(13).text(22, 15, 28), "The Import data is stored as");
    EXPECT_EQ(hx_at(14).attr(24, 18), bar);  // MATRIX remembered

    hx_text("LX");                // keys 15, 16
    screens_run_import();
    EXPECT_EQ(hx_at(16).text(22, 15, 28), "The Import data is stored as");
    EXPECT_EQ(hx_at(16).attr(24, 19), bar);  // EXIT remembered from the Escape
    EXPECT_FALSE(hx_ran_dry());
    EXPECT_EQ(hx_keys_left(), 0u);
}

TEST_F(ImportScreenTest, FiftySixByFiftyFitsOnlyForReals) {
    std::string text;
    for (int i = 0; i < 2800; ++i) text += "7 ";
    text_file("BIG.TXT", text);
    hx_text("MR56\r50\rBIG.TXT\r");
    hx_key(KEY_ESC);
    screens_run_import();
    Stored s = stored("BIG.47M");
    EXPECT_EQ(s.values.size(), 2800u);

    hx_text("MC56\r50\r");    // keys 17..24
    hx_key(KEY_ESC);          // key 25 leaves from the too-large box
    screens_run_import();
    EXPECT_NE(hx_at(25).find("Matrix size is too large."), -1);
    EXPECT_FALSE(hx_ran_dry());
}

}  // namespace
