// Arbitrary text to the number parser: whatever it accepts must format to a
// text that parses back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/calcreal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    CalcReal value;
    if (calcreal_parse(text.c_str(), &value) != 0) return 0;
    CalcText first;
    calcreal_format(value.bytes, first);
    calcreal_text_to_ascii(first);
    CalcReal again;
    if (calcreal_parse(first, &again) != 0) __builtin_trap();
    CalcText second;
    calcreal_format(again.bytes, second);
    calcreal_text_to_ascii(second);
    if (std::strcmp(first, second) != 0) __builtin_trap();
    return 0;
}
