// Arbitrary bytes as a token sequence: the detokenizer must stay inside its
// input and the render buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/render_buffer.h"
#include "core/tokens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that reading one byte past the end is caught.
    std::vector<uint8_t> tokens(data, data + size);
    uint16_t n = detokenize(tokens.data(), tokens.data() + tokens.size());
    if (n > RENDER_BUFFER_SIZE) __builtin_trap();
    return 0;
}
