// textmap.h: calculator characters as the text of a file a person edits,
// both ways: UTF-8 with the screen's glyphs, or plain ASCII with keyboard
// spellings.
//
// Principles of operation: a calculator text (a program, a string, a name)
// is a run of the calculator's character codes. Written out, every code
// becomes the glyph the screen shows for it (platform/charset.h), except
// the two codes whose sign is two glyphs, which are written as both: the
// inverse 0x11 as "⁻¹" and the small 10 0x1D as "₁₀" (the screen's one-cell
// forms "¹" and "⏨" are read too). With the ASCII spelling, every code that
// is not printable ASCII is written as a keyboard spelling instead: a
// backslash and a word of the spelling table ("\->" for the store arrow,
// "\pi", "\theta", "\x8A" for any code by its number).
//
// Reading takes glyphs and spellings alike, anywhere. The writer makes sure
// that what it writes reads back as the same codes, whatever they are:
//   - a code whose glyph another code also has (the blank codes, the grave
//     accent) is written by its spelling;
//   - a backslash that the reader would take for the start of a spelling
//     (because a spelling word or another backslash follows it) is written
//     doubled, "\\", which the reader takes as one backslash; any other
//     backslash is written as it is;
//   - the subscript 1 before a subscript 0 is spelled, so that the two never
//     read as the small 10.
// So a text read and written again comes back as written (in the writer's
// spelling), and codes written and read again come back byte for byte.
//
// Program texts are lines: the line-end code 0xD6 is a line end of the file
// ("\n", "\r\n" read too), and the text ends with one. Other texts (strings,
// names) have no line ends: a line end in them is an error.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum TextmapSpelling { TEXTMAP_GLYPHS, TEXTMAP_ASCII };

// One row of the keyboard-spelling table (for the docs and the help).
struct TextmapSpellingRow {
    uint8_t code;
    const char* word;    // after the backslash
    const char* glyph;   // UTF-8
};
extern const TextmapSpellingRow g_textmap_spellings[];
extern const int TEXTMAP_SPELLING_COUNT;

// Appends the text of n codes to out. With lines, 0xD6 ends a line and a
// last line end follows the text.
void textmap_write(const uint8_t* codes, size_t n, TextmapSpelling spelling, bool lines, std::string* out);

// Where a text could not be read.
struct TextmapError {
    size_t offset = 0;          // byte offset in the text of the first character not read
    size_t length = 0;          // its bytes
    const char* expected = "";  // what would have been taken there
};

// Reads n bytes of UTF-8 text into codes (appended). offsets, when given,
// gets for each code the byte offset of the text it came from, and one
// more: where the text of the last code ends. With lines,
// a line end gives 0xD6 and one last line end is dropped, and a byte-order
// mark at the start is skipped. Gives true, or false with *error (codes then
// hold what was read before it).
bool textmap_read(const char* text, size_t n, bool lines, std::vector<uint8_t>* codes,
                  std::vector<uint32_t>* offsets, TextmapError* error);

// A text of the system that the page shows (a path, a device, a printer
// target: the user's own text, UTF-8 as a rule, though a Linux path may
// hold any bytes) as calculator codes, one cell a character: each
// character as the code whose glyph it is; a character the set has no
// glyph for, a control character and a byte that starts no UTF-8
// character as one TEXTMAP_UNSHOWN (the shaded block). No spellings are
// read: a backslash is a backslash. out gets at most size - 1 codes and a
// NUL. Gives true when the whole text was shown, every character as
// itself: then the codes' glyphs (charset_to_utf8) are the text byte for byte.
constexpr uint8_t TEXTMAP_UNSHOWN = 0xD7;
bool textmap_shown_path(const char* text, char* out, size_t size);

// The line (from 1) and column (in characters, from 1) of a byte offset of a text.
void textmap_position(const char* text, size_t n, size_t offset, long* line, long* column);
