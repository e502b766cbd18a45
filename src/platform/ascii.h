// ascii.h: letter case and hexadecimal digits in ASCII, the only case that DOS names, typed names
// and the program's key codes know. Bytes outside a..z (the calculator's
// own characters among them) are never changed.
#pragma once
#include <cstdint>

// The byte with a..z in capitals.
constexpr uint8_t ascii_upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - ('a' - 'A')) : c; }
constexpr char ascii_upper(char c) { return static_cast<char>(ascii_upper(static_cast<uint8_t>(c))); }

// The value of a hexadecimal digit (0-9, A-F, a-f), or -1.
constexpr int ascii_hex_digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}
