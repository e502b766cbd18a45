// Arbitrary bytes as the text of an ASCII import (the first three bytes
// choose the structure, number kind and matrix size): the reading loop must
// stay inside the DataBuffer, and every variable it finishes must be a
// well-formed entry of the size it reports whose counts cover its values
// (so that the export reads it back whole).
#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "core/import.h"
#include "core/result.h"
#include "core/varfile.h"

struct FuzzText {
    const uint8_t* data;
    size_t size, pos;
};

static int fuzz_next(void* ctx) {
    auto* t = static_cast<FuzzText*>(ctx);
    if (t->pos == t->size) return IMPORT_END;
    return t->data[t->pos++];
}

static DataBuffer built;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    ImportShape shape{static_cast<int16_t>(data[0] % 3), static_cast<int16_t>(data[1] % 2), 0, 0};
    // Matrices that the size check lets through: ROWS x COLS (doubled for
    // complex) of at most 2800 values.
    shape.rows = static_cast<int16_t>(1 + data[2] % 56);
    shape.cols = static_cast<int16_t>(1 + (data[2] >> 2) % 25);
    FuzzText text{data + 3, size - 3, 0};
    ImportSource source{fuzz_next, &text};
    ImportOutcome out{};
    import_build("FUZZ", &shape, &source, &out, built);
    if (out.result != RES_OK) return 0;
    if (out.values > import_limit(&shape)) __builtin_trap();
    if (var_check_entries(built, out.entry_length) != RES_OK) __builtin_trap();
    if (var_word(built + 2) != 2 + 10 * out.values) __builtin_trap();
    if (export_check(built, out.entry_length) != RES_OK) __builtin_trap();
    return 0;
}
