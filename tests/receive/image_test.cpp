// The calculator image, its framed picture and the TIFF and EPS bytes, read
// back independently and by the outside tools when they are installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/eps_writer.h"
#include "core/lcd_image.h"
#include "core/tiff_writer.h"
#include "support/missing_tool.h"

namespace {

// A calculator image with every byte value and an irregular pattern.
std::vector<uint8_t> patterned_lcd() {
    std::vector<uint8_t> lcd(LCD_BYTES);
    uint32_t s = 12345;
    // The first 256 bytes count from 0 to 255, so each byte value occurs at least once. The rest
    // take bits 16 to 23 of a linear congruential generator whose 32-bit arithmetic wraps. The
    // fixed seed gives the same image in each run, so a failing pixel can be reproduced.
    for (int i = 0; i < LCD_BYTES; ++i) {
        s = s * 1103515245u + 12345u;
        lcd[i] = i < 256 ? static_cast<uint8_t>(i) : static_cast<uint8_t>(s >> 16);
    }
    return lcd;
}

// Bytes are combined one at a time, so the result depends neither on the host's byte order nor on
// the alignment of p. le32 puts the low half first: 0xBA 0 0 0 reads as 186.
uint32_t le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t le32(const uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }

std::string temp_dir() {
    // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
    // literal. An empty result means failure; callers assert on it before they build paths from
    // it.
    char tmpl[] = "/tmp/zevo_image_XXXXXX";
    const char* dir = mkdtemp(tmpl);
    return dir ? dir : "";
}

void write_bytes(const std::string& path, const uint8_t* data, size_t n) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // The ASSERT macros return from the enclosing function, which is why this helper gives back
    // void. A failure here ends the helper and marks the test failed, but the calling test goes
    // on.
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(data, 1, n, f), n);
    std::fclose(f);
}

// Runs a shell command; gives its standard output and exit status.
std::string run(const std::string& cmd, int* status) {
    std::string out;
    // Standard error is merged into the pipe, so a caller that searches the text for "Warning" or
    // "Error" also sees what a tool prints there.
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    *status = pclose(p);
    return out;
}

bool have_tool(const char* name) {
    int status;
    // The shell's own lookup exits with 0 when the name resolves to a command; the text it prints
    // is dropped.
    run(std::string("command -v ") + name, &status);
    return status == 0;
}

// Reads a binary PGM (P5) file, skipping comment lines; empty on failure.
std::vector<uint8_t> read_pgm(const std::string& path, int* w, int* h, int* maxval) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    int fields[3] = {0, 0, 0};
    // From here on, c is the character already read but not yet handled. A wrong magic number
    // turns it into EOF, which skips the header loop and makes the result empty.
    int c = std::fgetc(f) == 'P' && std::fgetc(f) == '5' ? std::fgetc(f) : EOF;
    for (int i = 0; i < 3 && c != EOF;) {
        if (c == '#') {
            while (c != '\n' && c != EOF) c = std::fgetc(f);
        } else if (c >= '0' && c <= '9') {
            // Digits build the number from the left, 1, 14, 144, and the loop stops on the first
            // character after it. The continue leaves that character in c to be examined in turn,
            // since reading on would lose a '#' that starts a comment. After the third number c
            // holds the single separator, so the file stands at the first pixel byte.
            while (c >= '0' && c <= '9') {
                fields[i] = fields[i] * 10 + (c - '0');
                c = std::fgetc(f);
            }
            ++i;
            continue;
        }
        c = std::fgetc(f);
    }
    *w = fields[0];
    *h = fields[1];
    *maxval = fields[2];
    std::vector<uint8_t> px(static_cast<size_t>(*w) * *h);
    // EOF in c means the header broke off. A zero width or height, or fewer pixel bytes than width
    // times height, fails as well, so a non-empty result is a complete picture.
    bool ok = c != EOF && !px.empty() && std::fread(px.data(), 1, px.size(), f) == px.size();
    std::fclose(f);
    if (!ok) px.clear();
    return px;
}

// True when pixel (x, y) of the TIFF's picture is black (its bit is 0).
bool tiff_black(const uint8_t* file, int x, int y) {
    // A row is 18 bytes for 144 pixels, leftmost pixel in the highest bit. Pixel (6, 2) is bit 1
    // of byte 36 after the header.
    return ((file[TIFF_HEADER_BYTES + y * 18 + x / 8] >> (7 - x % 8)) & 1) == 0;
}

TEST(TiffFile, CalculatorPixelsSitInsideTheFrame) {
    std::vector<uint8_t> lcd = patterned_lcd();
    uint8_t file[TIFF_FILE_BYTES];
    tiff_build(lcd.data(), file);
    for (int y = 0; y < 72; ++y) {
        for (int x = 0; x < 144; ++x) {
            bool want;
            // The 128 x 64 image is shifted by (8, 4). The frame runs along rows 2 and 68 and
            // columns 6 and 136, so one white line (row 3, column 7) separates it from the image
            // at the top and left, while at the bottom and right it touches the image directly.
            bool in_lcd = x >= 8 && x < 136 && y >= 4 && y < 68;
            if (in_lcd)
                want = lcd_image_pixel(lcd.data(), x - 8, y - 4);
            else if (y == 2 || y == 68)
                want = x >= 6 && x <= 136;
            else if (y >= 3 && y <= 67)
                want = x == 6 || x == 136;
            else
                want = false;
            ASSERT_EQ(tiff_black(file, x, y), want) << "pixel " << x << "," << y;
        }
    }
}

TEST(TiffFile, BlankScreenIsHeaderAndFramedRows) {
    std::vector<uint8_t> lcd(LCD_BYTES, 0);
    uint8_t file[TIFF_FILE_BYTES];
    tiff_build(lcd.data(), file);
    const uint8_t* rows = file + TIFF_HEADER_BYTES;
    for (int y = 4; y < 68; ++y) {
        const uint8_t* r = rows + y * 18;
        // 0xFD has only bit 1 clear, which is column 6; 0x7F in byte 17 has only bit 7 clear,
        // which is column 17 * 8 = 136. These are the two sides of the frame.
        EXPECT_EQ(r[0], 0xFD) << y;
        for (int i = 1; i < 17; ++i) EXPECT_EQ(r[i], 0xFF) << y;
        EXPECT_EQ(r[17], 0x7F) << y;
    }
    for (int y : {2, 68}) {
        // On the horizontal edges the black run starts at column 6, so 0xFC clears the two lowest
        // bits for columns 6 and 7, the bytes after it are 0x00, and the run ends with column 136
        // in the last byte.
        EXPECT_EQ(rows[y * 18], 0xFC);
        EXPECT_EQ(rows[y * 18 + 1], 0x00);
        EXPECT_EQ(rows[y * 18 + 17], 0x7F);
    }
    EXPECT_EQ(rows[71 * 18 + 17], 0xFF);
}

// The directory read back by a small independent reader.
TEST(TiffFile, DirectoryHoldsTheThirteenTags) {
    std::vector<uint8_t> lcd = patterned_lcd();
    uint8_t f[TIFF_FILE_BYTES];
    tiff_build(lcd.data(), f);
    ASSERT_EQ(f[0], 'I');
    ASSERT_EQ(f[1], 'I');
    EXPECT_EQ(le16(f + 2), 42u);
    uint32_t ifd = le32(f + 4);
    // The directory follows the 8-byte file header. Two count bytes and 13 entries of 12 bytes end
    // at 8 + 2 + 156 = 166, where the offset of the next directory stands. Two 8-byte rationals at
    // 170 and 178 follow, and the picture starts at 186 with 72 * 18 = 1296 bytes.
    ASSERT_EQ(ifd, 8u);
    ASSERT_EQ(le16(f + ifd), 13u);
    struct Want { uint32_t tag, type, value; };
    const Want want[] = {{255, 3, 1},   {256, 3, 144}, {257, 3, 72},   {258, 3, 1},  {259, 3, 1},
                         {262, 3, 1},   {263, 3, 1},   {273, 4, 186},  {277, 3, 1},  {279, 3, 1296},
                         {282, 5, 170}, {283, 5, 178}, {284, 3, 1}};
    for (int i = 0; i < 13; ++i) {
        const uint8_t* e = f + ifd + 2 + 12 * i;
        EXPECT_EQ(le16(e), want[i].tag);
        EXPECT_EQ(le16(e + 2), want[i].type) << want[i].tag;
        EXPECT_EQ(le32(e + 4), 1u) << want[i].tag;
        // A SHORT sits in the first two bytes of the four-byte value field, and the other two must
        // be zero. A RATIONAL does not fit there, so for tags 282 and 283 the field holds the file
        // offset of the numerator and denominator checked below.
        uint32_t v = want[i].type == 3 ? le16(e + 8) : le32(e + 8);
        EXPECT_EQ(v, want[i].value) << want[i].tag;
        if (want[i].type == 3) {
            EXPECT_EQ(le16(e + 10), 0u);
        }
    }
    EXPECT_EQ(le32(f + 166), 0u);
    EXPECT_EQ(le32(f + 170), 55u);
    EXPECT_EQ(le32(f + 174), 1u);
    EXPECT_EQ(le32(f + 178), 46u);
    EXPECT_EQ(le32(f + 182), 1u);
}

TEST(TiffFile, OutsideReaderSeesOneBitImageWithoutWarnings) {
    REQUIRE_TOOL(have_tool("tiffinfo") && have_tool("tiffdump"), "tiffinfo/tiffdump (libtiff-tools)");
    std::string dir = temp_dir();
    ASSERT_FALSE(dir.empty());
    std::vector<uint8_t> lcd = patterned_lcd();
    uint8_t f[TIFF_FILE_BYTES];
    tiff_build(lcd.data(), f);
    std::string path = dir + "/COPYDISP.TIF";
    write_bytes(path, f, sizeof f);
    int status;
    // With -d the tool decodes the picture data as well as the tags, so a wrong strip offset or
    // length can show up as a message in the output.
    std::string info = run("tiffinfo -d " + path, &status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Image Width: 144 Image Length: 72"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 1"), std::string::npos) << info;
    EXPECT_NE(info.find("min-is-black"), std::string::npos) << info;
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    EXPECT_EQ(info.find("Error"), std::string::npos) << info;
    std::string dump = run("tiffdump " + path, &status);
    EXPECT_EQ(status, 0) << dump;
    // One line per directory entry: "Name (tag) TYPE (code) 1<value>".
    const char* const entries[] = {"(255) SHORT (3) 1<1>",    "(256) SHORT (3) 1<144>", "(257) SHORT (3) 1<72>",
                                   "(258) SHORT (3) 1<1>",    "(259) SHORT (3) 1<1>",   "(262) SHORT (3) 1<1>",
                                   "(263) SHORT (3) 1<1>",    "(273) LONG (4) 1<186>",  "(277) SHORT (3) 1<1>",
                                   "(279) SHORT (3) 1<1296>", "(282) RATIONAL (5) 1<55>",
                                   "(283) RATIONAL (5) 1<46>", "(284) SHORT (3) 1<1>"};
    for (const char* entry : entries) EXPECT_NE(dump.find(entry), std::string::npos) << entry << "\n" << dump;
    // The search above finds the expected entries but would miss an extra one; counting the ") 1<"
    // that each entry prints shows there are exactly 13.
    size_t tag_lines = 0;
    for (size_t at = dump.find(") 1<"); at != std::string::npos; at = dump.find(") 1<", at + 1)) ++tag_lines;
    EXPECT_EQ(tag_lines, 13u) << dump;
    EXPECT_NE(dump.find("next 0"), std::string::npos) << dump;
    std::filesystem::remove_all(dir);
}

// Single-digit month, day, hour and minute make the zero padding visible: the expected text is
// 03/07/24 09:05.
const EpsStamp kStamp = {3, 7, 2024, 9, 5};

TEST(EpsFile, TitleDateTimeAndHexLines) {
    std::vector<uint8_t> lcd = patterned_lcd();
    std::vector<uint8_t> f(EPS_FILE_BYTES);
    eps_build("COPYDISP.EPS", &kStamp, lcd.data(), f.data());
    std::string text(f.begin(), f.end());
    EXPECT_EQ(text.substr(0, 25), "%!PS-Adobe-2.0 EPSF-2.0\r\n");
    EXPECT_NE(text.find("%%Title: COPYDISP.EPS\r\n"), std::string::npos);
    EXPECT_NE(text.find("%%CreationDate: 03/07/24 09:05\r\n"), std::string::npos);
    // The 21 characters before EPS_HEAD_BYTES are the operator's line and an empty line, so the
    // hex digits start exactly at that offset.
    EXPECT_EQ(text.substr(EPS_HEAD_BYTES - 21), std::string("      ScreenImage\r\n\r\n") + text.substr(EPS_HEAD_BYTES));
    // 64 lines of 16 " hh", lower-case digits, every value with two digits.
    size_t at = EPS_HEAD_BYTES;
    for (int line = 0; line < 64; ++line) {
        for (int i = 0; i < 16; ++i) {
            char want[4];
            std::snprintf(want, sizeof want, " %02x", lcd[line * 16 + i]);
            // This asserts rather than expects, because after one wrong width the later offsets
            // would all be shifted and report false differences.
            ASSERT_EQ(text.substr(at, 3), want) << "byte " << line * 16 + i;
            at += 3;
        }
        ASSERT_EQ(text.substr(at, 2), "\r\n");
        at += 2;
    }
    EXPECT_EQ(text.substr(at, 13), "\r\n   grestore");
    EXPECT_EQ(text.substr(text.size() - 12), "% showpage\r\n");
    // Byte 5 of the pattern has the value 5, so it must come out as " 05" and not as a lone digit.
    EXPECT_EQ(text.substr(EPS_HEAD_BYTES + 5 * 3, 3), " 05");
}

// The lines whose tabs and trailing blanks are easy to lose, each whole
// between its CR LF and the next.
TEST(EpsFile, FixedTextKeepsItsTabsAndTrailingBlanks) {
    std::vector<uint8_t> lcd(LCD_BYTES, 0);
    std::vector<uint8_t> f(EPS_FILE_BYTES);
    eps_build("", &kStamp, lcd.data(), f.data());
    std::string text(f.begin(), f.end());
    const char* const lines[] = {
        "%%Title:             ",
        "   /ScreenImage \t\t     % Image is 128 pixels per row, 64 rows.",
        "   %\t     POSTSCRIPT printer, remove the PERCENT SIGN preceeding",
        "   %\t     the following SHOWPAGE directive.",
        "      concatprocs                          ",
        "   ",
    };
    for (const char* line : lines) EXPECT_NE(text.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line;
    // EPS_TITLE_AT is the offset of the name itself, directly behind the nine characters of the
    // tag and its blank.
    EXPECT_EQ(text.substr(EPS_TITLE_AT - 9, 9), "%%Title: ");
}

TEST(EpsFile, ShortNameIsPaddedToTwelve) {
    std::vector<uint8_t> lcd(LCD_BYTES, 0);
    std::vector<uint8_t> f(EPS_FILE_BYTES);
    eps_build("A.EPS", &kStamp, lcd.data(), f.data());
    std::string text(f.begin(), f.end());
    // Five characters get seven blanks. The padding keeps the file at its fixed size, and with it
    // the offsets of the parts that follow the title.
    EXPECT_NE(text.find("%%Title: A.EPS       \r\n"), std::string::npos);
    EXPECT_EQ(text.size(), 5502u);
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

// Ghostscript draws the file; the centre of every calculator pixel must be
// black exactly where the image is dark.
TEST(EpsFile, GhostscriptRendersTheCalculatorPixels) {
    REQUIRE_TOOL(have_tool("gs"), "gs (ghostscript)");
    std::string dir = temp_dir();
    ASSERT_FALSE(dir.empty());
    std::vector<uint8_t> lcd = patterned_lcd();
    std::vector<uint8_t> f(EPS_FILE_BYTES);
    eps_build("COPYDISP.EPS", &kStamp, lcd.data(), f.data());
    write_bytes(dir + "/COPYDISP.EPS", f.data(), f.size());
    // 288 dpi is four device pixels to a point, so a calculator pixel covers about 5.2 x 6.25 of
    // them and a sample at its centre stays clear of the neighbours.
    const int dpi = 288;
    int status;
    // -dEPSCrop makes the page the size of the bounding box, which the coordinates below are
    // relative to; pgmraw writes the binary P5 form that read_pgm expects.
    std::string out = run("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=pgmraw -r" + std::to_string(dpi) +
                              " -sOutputFile=" + dir + "/out.pgm " + dir + "/COPYDISP.EPS",
                          &status);
    ASSERT_EQ(status, 0) << out;
    int w = 0, h = 0, maxval = 0;
    std::vector<uint8_t> px = read_pgm(dir + "/out.pgm", &w, &h, &maxval);
    ASSERT_FALSE(px.empty());
    // The bounding box starts at (20, 20); the image is scaled to 167 x 100
    // points at (21, 21), its first row at the top.
    int wrong = 0;
    for (int y = 0; y < LCD_ROWS; ++y) {
        for (int x = 0; x < LCD_COLS; ++x) {
            double px_pt = 21 + 167.0 * (x + 0.5) / 128 - 20;
            // PostScript counts upwards and the PGM rows downwards, so the height is subtracted
            // from 122, the top of the cropped page. Pixel (0, 0) lies about 1.65 points from the
            // left and 1.78 from the top, which is device pixel (6, 7).
            double py_pt = 122 - (21 + 100.0 * (64 - (y + 0.5)) / 64);
            int dx = static_cast<int>(px_pt * dpi / 72), dy = static_cast<int>(py_pt * dpi / 72);
            ASSERT_LT(dx, w);
            ASSERT_LT(dy, h);
            // Gray 0 is black in a PGM, so values below half the maximum count as dark.
            // Differences are summed up to give one figure instead of a failure for each pixel.
            bool black = px[static_cast<size_t>(dy) * w + dx] < maxval / 2;
            if (black != lcd_image_pixel(lcd.data(), x, y)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
