// text_round_trip.cpp: a whole variable file through export and import
// (see text_round_trip.h).
#include "support/text_round_trip.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "core/filelist.h"
#include "core/job_rows.h"
#include "core/kind.h"
#include "core/result.h"
#include "core/varfile.h"

namespace {

// Takes a variable file through export and import so that a test can compare both ends.
// text_round_trip joins the exported chunks into one string and hands it to
// text_round_trip_import, which feeds it to the importer one byte at a time through a cursor, then
// reads the stored file back from the current directory and deletes it. A failed export or import
// ends the trip early with the reason in why.
struct TextCursor {
    const std::string* text;
    size_t pos;
};

int text_round_trip_next(void* ctx) {
    auto* c = static_cast<TextCursor*>(ctx);
    if (c->pos >= c->text->size()) return IMPORT_END;
    // The cast keeps bytes from 0x80 up positive: 0xFF comes out as 255, not as a negative number
    // where char is signed.
    return static_cast<unsigned char>((*c->text)[c->pos++]);
}

}  // namespace

TextRoundTrip text_round_trip_import(const std::string& text, ImportRequest request) {
    TextRoundTrip out;
    out.text = text;
    TextCursor cursor{&text, 0};
    ImportSource source{text_round_trip_next, &cursor};
    JobRows rows{};
    ImportReport report;
    int16_t r = import_variable(CoreContext{nullptr, nullptr, &rows}, &source, request, &report);
    if (r != RES_OK) {
        out.why = std::string(result_word(r)) + ": " + report.expected + " at " + std::to_string(report.line) + ":" +
                  std::to_string(report.column);
        return out;
    }
    char name[FILE_NAME_SIZE];
    // The name is taken from the first job row rather than request.name, so the file is found
    // under the name recorded there.
    job_rows_file_name(rows.row[0], name, sizeof name);
    std::ifstream in(name, std::ios::binary);
    out.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ::unlink(name);
    return out;
}

TextRoundTrip text_round_trip(const Bytes& file, ExportFormat format, TextmapSpelling spelling, ImportRequest request) {
    ExportOptions options;
    options.format = format;
    options.spelling = spelling;
    std::vector<std::string> chunks;
    ExportReport exported;
    // The type byte is read only when the file reaches past it; a shorter one is refused without
    // calling export_convert.
    int16_t r = file.size() > VF_FIRST_TYPE
                    ? export_convert(file.data(), file.size(), kind_of_type(file[VF_FIRST_TYPE]), options, &chunks, &exported)
                    : int16_t{RES_INVALID_FILE};
    if (r != RES_OK) return TextRoundTrip{"", {}, "export: " + exported.reason};
    std::string text;
    for (const std::string& c : chunks) text += c;
    request.format = format == EXPORT_FORMAT_PNG ? IMPORT_FORMAT_PNG : IMPORT_FORMAT_JSON;
    if (format == EXPORT_FORMAT_PNG && request.name.empty()) request.name = exported.name;
    return text_round_trip_import(text, request);
}
