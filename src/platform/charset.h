// charset.h: the calculator's character set as the terminal shows it.
//
// Principles of operation: every text of the program is a string of
// calculator character codes (0x1A the raised minus, 0x1B the small E,
// 0xC1 theta, 0xD8..0xDD the double frame, ...). Nothing sends such a byte
// to the terminal as it is: the presenter looks each code up here and
// writes the Unicode character that looks like the calculator's glyph, or,
// when the locale cannot show Unicode, a plain ASCII stand-in. Blank codes
// (0x00, 0x20, 0xD6, 0xE7..0xFF) are a space either way, so no control
// byte ever reaches the terminal.
#pragma once
#include <cstddef>
#include <cstdint>

// The Unicode code point shown for a calculator code.
uint32_t charset_unicode(uint8_t code);
// The printable ASCII character (0x20..0x7E) shown when Unicode is off.
char charset_ascii(uint8_t code);
// The UTF-8 form of charset_unicode, NUL-terminated (at most 4 bytes).
const char* charset_utf8(uint8_t code);

// Whether the presenter may use Unicode (set by the terminal from the locale).
void charset_set_unicode(bool on);
bool charset_unicode_on();

// Converts n calculator codes to UTF-8 (Unicode or ASCII forms as selected
// by unicode) into out, NUL-terminated and cut at a whole character; gives
// the number of bytes written without the NUL.
size_t charset_to_utf8(const uint8_t* codes, size_t n, char* out, size_t size, bool unicode = true);
