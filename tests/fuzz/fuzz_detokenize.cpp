// Arbitrary bytes as a token sequence: the detokenizer must stay inside its
// input and the output it is given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/tokens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exact-size copies, so that reading or writing one byte past either end is caught.
    std::vector<uint8_t> tokens(data, data + size);
    std::vector<uint8_t> out(size % 4096);
    size_t n = tokens_detokenize(tokens.data(), tokens.data() + tokens.size(), out.data(), out.size());
    if (n > out.size()) __builtin_trap();
    return 0;
}
