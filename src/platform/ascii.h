// ascii.h: letter case in ASCII, the only case that DOS names, typed names
// and the program's key codes know. Bytes outside a..z (the calculator's
// own characters among them) are never changed.
#pragma once
#include <cstdint>

// The byte with a..z in capitals.
constexpr uint8_t ascii_upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - ('a' - 'A')) : c; }
constexpr char ascii_upper(char c) { return static_cast<char>(ascii_upper(static_cast<uint8_t>(c))); }
