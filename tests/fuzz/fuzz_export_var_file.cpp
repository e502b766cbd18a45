// Arbitrary bytes as the data section of a variable file (with a right
// signature, length and checksum, so the entry checks and the renderer are
// what is exercised), exported from a scratch directory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/export.h"
#include "core/varfile.h"

static char g_dir[] = "/tmp/zevo_fuzz_export_XXXXXX";

static void fuzz_remove_dir() {
    std::remove("IN.47N");
    std::remove("OUT.TXT");
    if (chdir("/") == 0) rmdir(g_dir);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!mkdtemp(g_dir) || chdir(g_dir) != 0) std::abort();
    std::atexit(fuzz_remove_dir);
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
    FILE* f = std::fopen("IN.47N", "wb");
    if (!f) std::abort();
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    char output[EXPORT_NAME_SIZE] = "OUT.TXT";
    export_var_file(CoreContext{}, "IN.47N", output);
    std::remove("OUT.TXT");
    return 0;
}
