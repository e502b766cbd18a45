// Any 10 bytes as a calculator real: the text is short, and unless it is
// "NAN" its ASCII form is a number the parser takes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/calcreal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < CALC_REAL_SIZE) return 0;
    uint8_t value[CALC_REAL_SIZE];
    std::memcpy(value, data, CALC_REAL_SIZE);
    CalcText formatted;
    const char* text = calcreal_format(value, formatted);
    size_t len = std::strlen(text);
    if (len == 0 || len > CALC_TEXT_MAX) __builtin_trap();
    char ascii[CALC_TEXT_MAX + 1];
    std::memcpy(ascii, text, len + 1);
    calcreal_text_to_ascii(ascii);
    CalcReal back;
    if (std::strcmp(ascii, "NAN") != 0 && calcreal_parse(ascii, &back) != 0) __builtin_trap();
    if (std::memcmp(value, data, CALC_REAL_SIZE) != 0) __builtin_trap();
    return 0;
}
