// eps_writer.cpp: the fixed PostScript text and the hexadecimal image lines.
//
// The text is kept line by line as it is written, without its CR LF line
// ends; eps_build joins the lines, fills in title, date and time, and puts
// the image lines at their place. The tab characters belong to the text.
#include "core/eps_writer.h"

#include <cstring>

#include "core/lcd_image.h"
#include "core/lcd_image_file.h"
#include "platform/dosfile.h"

// Builds a complete EPS file in memory from a fixed PostScript template and the LCD image, then
// hands it on to be saved. eps_write takes the current time and calls eps_build, which joins the
// template lines, overwrites the date and time fields, and splits the text around the hexadecimal
// image data. The title is patched last, in the finished buffer. The fields and the split point
// are found by fixed byte offsets from the header, so changing the length of a template line means
// adjusting those constants too.
static const char* const g_eps_lines[] = {
    "%!PS-Adobe-2.0 EPSF-2.0",
    "%%BoundingBox: 20.0 20.0 189.0 122.0",
    "%%Creator: ZEVO47.EXE",
    "%%Title:             ",
    "%%CreationDate: 11/08/91 11:42",
    "%%EndComments",
    "",
    "% EPS file to print LCD of VX-47 Graphics Calculator",
    "",
    "save",
    "",
    "   % Define constants ------------------------------------------------",
    "",
    "   % Width & height of printed LCD. Scale these as necessary.",
    "   /wid  167 def             % Actual screen width  = 167 (58.83 mm)",
    "   /ht   100 def             % Actual screen height = 100 (35.15 mm)",
    "",
    "   /picstr 1 string def      % Blank string used by ScreenImage procedure.",
    "",
    "   % Define procedures -----------------------------------------------",
    "   /inch {72 mul} def",
    "",
    "   % Set position for lower-left corner of printout",
    "   /setposn { 21 21 translate} def",
    "",
    "   % Draw a border around the image.",
    "   /drawborder",
    "       { gsave",
    "            setposn",
    "            [1 0 0 1 -0.5 -0.5] concat",
    "            newpath",
    "               0          0               moveto",
    "               0          ht 1 add        rlineto",
    "               wid 1 add  0               rlineto",
    "               0          ht -1 exch sub  rlineto",
    "               closepath",
    "               0.48 setlinewidth   % 2/300 inch",
    "            stroke",
    "         grestore",
    "       } def",
    "",
    "   /concatprocs",
    "      { /proc2 exch cvlit def",
    "        /proc1 exch cvlit def",
    "   ",
    "        /newproc proc1 length proc2 length add",
    "         array def",
    "        newproc 0 proc1 putinterval",
    "        newproc proc1 length proc2 putinterval",
    "        newproc cvx",
    "      } def",
    "",
    "   /ScreenImage \t\t     % Image is 128 pixels per row, 64 rows.",
    "      { 128 64 1 [128 0 0 -64 0 64]",
    "          { currentfile picstr readhexstring pop }",
    "          image",
    "      } def",
    "",
    "   % ============================ Main Program ============================",
    "",
    "   drawborder",
    "",
    "   gsave",
    "      setposn",
    "      wid ht scale",
    "      % Set currenttransfer to print bit map in black on white.",
    "      {1 exch sub} currenttransfer     % Use {dup} and {1 exch sub} as inverses.",
    "      concatprocs                          ",
    "      settransfer",
    "",
    "      ScreenImage",
    "",
    "",
    "   grestore",
    "restore",
    "",
    "   %  NOTE:  If you are attempting to send this file directly to a",
    "   %\t     POSTSCRIPT printer, remove the PERCENT SIGN preceeding",
    "   %\t     the following SHOWPAGE directive.",
    "% showpage",
};

// Copies the text lines, each followed by CR LF, to out; gives the length.
static int eps_join_lines(char* out) {
    int n = 0;
    for (const char* line : g_eps_lines) {
        size_t len = std::strlen(line);
        // Copies without the terminating NUL, so the joined text is a counted block and not a C
        // string.
        std::memcpy(out + n, line, len);
        n += static_cast<int>(len);
        out[n++] = '\r';
        out[n++] = '\n';
    }
    return n;
}

// Writes a number as two decimal digits.
static void eps_two_digits(char* out, int value) {
    value %= 100;
    // The remainder keeps the sign of value in C++, so -5 becomes 95 here and both digits stay
    // within '0' to '9'. A year such as 1991 gives "91".
    if (value < 0) value += 100;
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
}

// Writes the 1024 image bytes as 64 lines of 16 " hh" and CR LF.
static void eps_hex_lines(const uint8_t* lcd, char* out) {
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < LCD_BYTES; ++i) {
        *out++ = ' ';
        *out++ = digits[lcd[i] >> 4];
        *out++ = digits[lcd[i] & 0x0F];
        // Sixteen bytes are one row of 128 pixels, so each text line holds one row: 16 * 3 + 2 =
        // 50 bytes, and 64 rows fill EPS_HEX_BYTES exactly.
        if (i % 16 == 15) {
            *out++ = '\r';
            *out++ = '\n';
        }
    }
}

void eps_build(const char* name, const EpsStamp* stamp, const uint8_t* lcd, uint8_t* out) {
    char text[EPS_TEXT_BYTES + 2];
    eps_join_lines(text);
    // Only the digits are overwritten. Month, day and year go to offsets 125, 128 and 131, leaving
    // the template's slashes between them; the colon of the time survives likewise.
    eps_two_digits(text + EPS_DATE_AT, stamp->month);
    eps_two_digits(text + EPS_DATE_AT + 3, stamp->day);
    eps_two_digits(text + EPS_DATE_AT + 6, stamp->year);
    eps_two_digits(text + EPS_TIME_AT, stamp->hour);
    eps_two_digits(text + EPS_TIME_AT + 3, stamp->minute);
    char* dst = reinterpret_cast<char*>(out);
    std::memcpy(dst, text, EPS_HEAD_BYTES);
    eps_hex_lines(lcd, dst + EPS_HEAD_BYTES);
    // The tail starts at 2085 + 3200 = 5285 and its 217 bytes end the file at 5502.
    std::memcpy(dst + EPS_HEAD_BYTES + EPS_HEX_BYTES, text + EPS_HEAD_BYTES, EPS_TEXT_BYTES - EPS_HEAD_BYTES);
    eps_set_title(out, name);
}

void eps_set_title(uint8_t* file, const char* name) {
    size_t len = std::strlen(name);
    // Always writes 12 bytes, so a shorter name leaves nothing of an earlier, longer one and no
    // later offset moves. "AB.eps" gets six blanks after it; a longer name is cut.
    for (size_t i = 0; i < 12; ++i) file[EPS_TITLE_AT + i] = static_cast<uint8_t>(i < len ? name[i] : ' ');
}

int16_t eps_write(const CoreContext& cx, char* name, const uint8_t* lcd, int status_row) {
    uint8_t file[EPS_FILE_BYTES];
    DosDateTime now;
    dosfile_now(&now);
    // The initializers are positional and must follow the field order of EpsStamp: month before
    // day, then year.
    EpsStamp stamp = {now.month, now.day, now.year, now.hour, now.minute};
    eps_build(name, &stamp, lcd, file);
    // eps_set_title goes along as a callback, since it can put a changed name into the built file
    // without building it again.
    return lcd_image_save(cx, name, ".eps", file, sizeof file, status_row, eps_set_title);
}
