// The readers of the text formats on arbitrary bytes: the first byte picks
// the reader (glyph text, a program's text with and without tokens, CSV of
// a type, JSON, a PNG picture), the rest is the text. What a reader takes
// must also come back: codes through their text, a number variable through
// its CSV or JSON, byte for byte.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/numbers_csv.h"
#include "core/numbers_json.h"
#include "core/picture_png.h"
#include "core/program_text.h"
#include "core/textmap.h"
#include "core/varfile.h"

static void fuzz_codes(const char* text, size_t n, bool lines) {
    std::vector<uint8_t> codes, back;
    std::vector<uint32_t> offsets;
    TextmapError e;
    if (!textmap_read(text, n, lines, &codes, &offsets, &e)) return;
    if (offsets.size() != codes.size() + 1) __builtin_trap();
    for (TextmapSpelling s : {TEXTMAP_GLYPHS, TEXTMAP_ASCII}) {
        std::string written;
        textmap_write(codes.data(), codes.size(), s, lines, &written);
        back.clear();
        if (!textmap_read(written.data(), written.size(), lines, &back, nullptr, &e) || back != codes) __builtin_trap();
    }
}

static void fuzz_numbers(const char* text, size_t n, bool json, uint8_t type) {
    NumVar v;
    TextFault f;
    std::string comment, comment_back;   // JSON: the file's comment field, when the object has one
    bool ok = json ? numbers_json_read(text, n, &v, &f, &comment) : numbers_csv_read(text, n, type, 0, 0, &v, &f);
    if (!ok) return;
    if (v.name.empty()) v.name = {'F'};
    std::vector<uint8_t> entry = numvar_entry(v);
    std::string again, why;
    NumVar back;
    bool matrix = numvar_shape(v.type) == NUMVAR_MATRIX;
    if (json ? !numbers_json_write(v, TEXTMAP_GLYPHS, &again, &why, comment.empty() ? nullptr : comment.data())
             : !numbers_csv_write(v, TEXTMAP_GLYPHS, true, &again, &why))
        return;   // a value no number stands for cannot come from a text
    ok = json ? numbers_json_read(again.data(), again.size(), &back, &f, &comment_back)
              : numbers_csv_read(again.data(), again.size(), v.type, matrix ? v.rows : 0, matrix ? v.cols : 0, &back, &f);
    if (!ok) __builtin_trap();
    back.name = v.name;
    if (numvar_entry(back) != entry || comment_back != comment) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    size_t n = size - 1;
    static const uint8_t csv_types[] = {0, 1, 8, 9, 2, 3, 4, 5, 6, 7, VT_STRING};
    std::vector<uint8_t> out;
    TextFault f;
    switch (data[0] % 8) {
    case 0: fuzz_codes(text, n, true); break;
    case 1: fuzz_codes(text, n, false); break;
    case 2: program_text_read(VT_PROGRAM, text, n, true, &out, &f); break;
    case 3: program_text_read(VT_EQUATION, text, n, true, &out, &f); break;
    case 4: fuzz_numbers(text, n, false, csv_types[(data[0] >> 3) % sizeof csv_types]); break;
    case 5: fuzz_numbers(text, n, true, 0); break;
    default: {
        uint8_t picture[PICTURE_BYTES];
        std::string why;
        std::optional<std::string> comment;
        picture_png_read(data + 1, n, picture, &why, &comment);
        break;
    }
    }
    return 0;
}
