// Arbitrary bytes as the data section of a variable file (with a right
// signature, length and checksum, so the entry checks and the renderer are
// what is exercised), exported in a scratch directory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/export.h"
#include "core/varfile.h"
#include "core/frontend.h"
#include "fuzz_scratch.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_scratch_init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > DATA_BUFFER_SIZE - VAR_FILE_OVERHEAD) return 0;
    std::vector<uint8_t> file(SIGNATURE_BLOCK, SIGNATURE_BLOCK + SIGNATURE_SIZE);
    file.resize(VF_DATA, 0);
    var_put_word(file.data() + VF_LENGTH, static_cast<uint16_t>(size));
    file.insert(file.end(), data, data + size);
    uint8_t sum[2];
    var_put_word(sum, var_sum(data, size));
    file.insert(file.end(), sum, sum + 2);
    fuzz_scratch_enter();
    fuzz_write_file("IN.47N", file.data(), file.size());
    char output[EXPORT_NAME_SIZE] = "OUT.TXT";
    static DataBuffer buffer;
    export_var_file(CoreContext{}, "IN.47N", output, buffer);   // no questions: a fresh directory has no conflicts
    fuzz_scratch_leave();
    return 0;
}
