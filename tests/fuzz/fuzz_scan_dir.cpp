// Arbitrary bytes as a data directory: the input is cut into files (each
// a 16-bit length, an extension choice and that many bytes) written into a
// scratch directory, which is then scanned for every selection code. The
// scan must end and list only files it was given, each once, with a kind
// of its selection and a name it can open again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/filelist.h"
#include "core/varfile.h"
#include "fuzz_scratch.h"

namespace {

const char* const kExtensions[] = {".47N", ".47C", ".47L", ".47V", ".47M", ".47K", ".47E", ".47S", ".47P",
                                   ".47I", ".47D", ".47R", ".47G", ".47B", ".TXT", ".47n"};
constexpr int kFilesMax = 8;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_scratch_init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_scratch_enter();
    int files = 0;
    size_t pos = 0;
    while (files < kFilesMax && size - pos >= 3) {
        size_t n = data[pos] | data[pos + 1] << 8;
        const char* ext = kExtensions[data[pos + 2] % 16];
        pos += 3;
        if (n > size - pos) n = size - pos;
        char name[16];
        std::snprintf(name, sizeof name, "F%d%s", files++, ext);
        fuzz_write_file(name, data + pos, n);
        pos += n;
    }
    for (int16_t code = 0; code <= SCAN_EXPORTABLE; ++code) {
        if (code > KIND_GROUP && code < SCAN_MATCHING) continue;
        static FileList list;
        int16_t found = filelist_scan(CoreContext{nullptr, nullptr, nullptr}, code, &list);
        if (found < 0 || found > files || found != list.count) __builtin_trap();
        for (int i = 0; i < found; ++i) {
            const FileEntry& e = list.entries[i];
            if (e.kind < 0 || e.kind >= KIND_COUNT) __builtin_trap();
            if (code <= KIND_GROUP && e.kind != code) __builtin_trap();
            if (code == SCAN_RANGES && !kind_is_range(e.kind)) __builtin_trap();
            if (std::memchr(e.name, 0, sizeof e.name) == nullptr) __builtin_trap();
            for (int j = 0; j < i; ++j)
                if (std::strcmp(list.entries[j].real, e.real) == 0) __builtin_trap();
            char real[DOSFILE_NAME_SIZE];
            if (filelist_file_name(e, real, sizeof real) != 0) __builtin_trap();
            if (std::strcmp(real, e.real) != 0) __builtin_trap();
        }
    }
    fuzz_scratch_leave();
    return 0;
}
