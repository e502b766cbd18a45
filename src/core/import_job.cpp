// import_job.cpp: the import job of both front ends and the Import
// screen's file (see import.h).
//
// Every format but the ASCII import reads the whole text first (at most
// IMPORT_TEXT_MAX bytes), converts it in memory and checks the result
// against the variable's limits; only a variable made from the whole text
// is stored.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "core/activity.h"
#include "core/comment.h"
#include "core/filelist.h"
#include "core/import.h"
#include "core/numbers_csv.h"
#include "core/numbers_json.h"
#include "core/numvar.h"
#include "core/picture_png.h"
#include "core/program_text.h"
#include "core/result.h"
#include "core/textmap.h"
#include "platform/dosfile.h"

// The bytes at a fault, as a person reads them: UTF-8 text as it is (at most
// 24 characters, then "..." when there is more), any other byte and control
// character as \xHH.
static std::string import_shown(const std::string& text, size_t offset, size_t length) {
    std::string out;
    size_t end = std::min(text.size(), offset + length);
    int chars = 0;
    size_t i = offset;
    for (; i < end && chars < 24; ++chars) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        bool whole = n > 0 && i + n <= end;
        for (size_t k = 1; whole && k < n; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!whole || c < 0x20 || c == 0x7F) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            out += b;
            ++i;
            continue;
        }
        out.append(text, i, n);
        i += n;
    }
    if (i < end) out += "...";
    return out;
}

static int16_t import_fault(ImportReport* report, const std::string& text, const TextFault& fault) {
    report->faulted = true;
    textmap_position(text.data(), text.size(), fault.offset, &report->line, &report->column);
    size_t length = fault.length;
    if (length == 0) {
        // A place, not a piece: show the rest of its line.
        size_t eol = text.find_first_of("\r\n", fault.offset);
        length = (eol == std::string::npos ? text.size() : eol) - std::min(fault.offset, text.size());
    }
    report->found = import_shown(text, fault.offset, length);
    report->expected = fault.expected;
    return report->result = RES_SYNTAX;
}

static int16_t import_too_large(ImportReport* report, const std::string& limit) {
    report->expected = limit;
    return report->result = RES_TOO_LARGE;
}

// The whole text of the source, at most IMPORT_TEXT_MAX bytes.
static int16_t import_read_all(ImportSource* source, std::string* text, ImportReport* report) {
    for (;;) {
        int c = source->next(source->ctx);
        if (c == IMPORT_END) return RES_OK;
        if (c == IMPORT_READ_FAILED) return report->result = RES_DISK_ERROR;
        if (text->size() == IMPORT_TEXT_MAX) return import_too_large(report, "a text of at most 16 MiB (no variable holds more)");
        text->push_back(static_cast<char>(c));
    }
}

// A number or string variable of CSV or JSON (which may carry the comment field).
static int16_t import_numbers(const std::string& text, const ImportRequest& request, std::vector<uint8_t>* entry,
                              std::string* comment, ImportReport* report) {
    NumVar v;
    TextFault fault;
    bool ok = request.format == IMPORT_FORMAT_CSV
                  ? numbers_csv_read(text.data(), text.size(), request.type, request.rows, request.cols, &v, &fault)
                  : numbers_json_read(text.data(), text.size(), &v, &fault, comment);
    if (!ok) return import_fault(report, text, fault);
    if (request.format == IMPORT_FORMAT_JSON && request.type_given && kind_of_type(v.type) != kind_of_type(request.type)) {
        report->expected = std::string("a ") + numbers_json_kind(request.type) + " as --as says, not a " +
                           numbers_json_kind(v.type);
        return report->result = RES_INVALID_FILE;
    }
    if (!request.name.empty()) v.name.assign(request.name.begin(), request.name.end());
    std::string limit = numvar_limit(v);
    if (!limit.empty()) {
        // Too few values (none for a vector or matrix, a scalar's count
        // wrong) is a dimension error; too many passes the limit.
        size_t values = numvar_value_count(v);
        bool too_few = values == 0 || (numvar_shape(v.type) == NUMVAR_SCALAR && values < 2);
        if (!too_few || numvar_shape(v.type) == NUMVAR_LIST) return import_too_large(report, limit);
        report->expected = limit;
        return report->result = RES_DIMENSION;
    }
    *entry = numvar_entry(v);
    return RES_OK;
}

// A program or an equation of its text.
static int16_t import_program(const std::string& text, const ImportRequest& request, std::vector<uint8_t>* entry,
                              ImportReport* report) {
    std::vector<uint8_t> data;
    TextFault fault;
    if (!program_text_read(request.type, text.data(), text.size(), request.tokens, &data, &fault))
        return import_fault(report, text, fault);
    size_t n = request.name.size(), max = numvar_data_max(n);
    if (data.size() > max) {
        const char* what = request.type == VT_EQUATION ? "an equation" : "a program";
        return import_too_large(report, std::string(what) + " whose name has " + std::to_string(n) +
                                            (n == 1 ? " character" : " characters") + " holds at most " +
                                            std::to_string(max - 2) + " bytes (this text makes " +
                                            std::to_string(data.size() - 2) + ")");
    }
    *entry = numvar_entry_of(request.type, std::vector<uint8_t>(request.name.begin(), request.name.end()), data);
    return RES_OK;
}

// A picture of a PNG drawing: its length word, then the 1008 bytes; the
// PNG's Comment is the comment field unless the request gives one.
static int16_t import_picture(const std::string& png, const ImportRequest& request, std::vector<uint8_t>* entry,
                              std::string* comment, ImportReport* report) {
    std::vector<uint8_t> data(2 + PICTURE_BYTES);
    std::string why;
    std::optional<std::string> text;
    if (!picture_png_read(reinterpret_cast<const uint8_t*>(png.data()), png.size(), data.data() + 2, &why, &text)) {
        report->expected = why;
        return report->result = RES_INVALID_FILE;
    }
    char field[COMMENT_SIZE];
    if (text && !request.comment_given) {
        if (!comment_text_read(text->data(), text->size(), field, &why)) {
            report->expected = "its Comment text, " + why + " (a file comment)";
            return report->result = RES_INVALID_FILE;
        }
        comment->assign(field, COMMENT_SIZE);
    }
    var_put_word(data.data(), PICTURE_BYTES);
    *entry = numvar_entry_of(VT_PICTURE, std::vector<uint8_t>(request.name.begin(), request.name.end()), data);
    return RES_OK;
}

// The ASCII import into the entry.
static int16_t import_ascii(ImportSource* source, const ImportRequest& request, std::vector<uint8_t>* entry,
                            ImportReport* report, ImportOutcome* outcome) {
    std::vector<uint8_t> buffer(DATA_BUFFER_SIZE);
    import_build(request.name.c_str(), &request.shape, source, outcome, buffer.data());
    report->syntax_line = outcome->line;
    report->values = outcome->values;
    report->rest_left = outcome->rest_left;
    report->limit = import_limit(&request.shape);
    report->numbers = outcome->numbers;
    report->dropped = outcome->dropped;
    if (outcome->result == RES_SYNTAX) {
        report->faulted = true;
        report->line = outcome->line;
        report->column = outcome->column;
        report->found = import_shown(outcome->found, 0, std::strlen(outcome->found));
        report->expected = outcome->expected ? outcome->expected : "";
    }
    if (outcome->result != RES_OK) return report->result = outcome->result;
    entry->assign(buffer.begin(), buffer.begin() + outcome->entry_length);
    return RES_OK;
}

// Builds the variable's entry and gets the comment field the text carries
// ("" when none); gives RES_OK or the reason it was not made.
static int16_t import_entry(ImportSource* source, const ImportRequest& request, std::vector<uint8_t>* entry,
                            std::string* comment, ImportReport* report, ImportOutcome* outcome) {
    if (request.format == IMPORT_FORMAT_TEXT) return import_ascii(source, request, entry, report, outcome);
    std::string text;
    if (int16_t r = import_read_all(source, &text, report)) return r;
    if (request.format == IMPORT_FORMAT_PROGRAM) return import_program(text, request, entry, report);
    if (request.format == IMPORT_FORMAT_CSV || request.format == IMPORT_FORMAT_JSON)
        return import_numbers(text, request, entry, comment, report);
    if (request.format == IMPORT_FORMAT_PNG) return import_picture(text, request, entry, comment, report);
    report->expected = "a format that is imported";
    return report->result = RES_SYNTAX;
}

static int16_t import_run(const CoreContext& cx, ImportSource* source, const ImportRequest& request,
                          ImportReport* report, ImportOutcome* outcome) {
    *report = ImportReport{};
    std::vector<uint8_t> entry;
    std::string carried;
    if (int16_t r = import_entry(source, request, &entry, &carried, report, outcome)) return r;
    const char* comment = request.comment_given ? request.comment : carried.empty() ? nullptr : carried.data();
    report->kind = kind_of_type(entry[4]);
    report->name.assign(reinterpret_cast<const char*>(entry.data() + 6), entry[5]);
    StatusRow unrecorded{};
    StatusRow* row = job_rows_at(cx, 0);
    job_rows_set(cx, 0, RES_BLANK, report->kind, static_cast<uint16_t>(entry.size()), report->name.c_str());
    if (!row) {
        row = &unrecorded;
        *row = StatusRow{RES_BLANK, report->kind, static_cast<uint16_t>(entry.size()), {}};
        std::memcpy(row->name, report->name.data(), std::min(report->name.size(), sizeof row->name - 1));
    }
    frontend_row_status(cx, 0, activity_word(ACTIVITY_STORING));
    char file_name[FILE_NAME_SIZE];
    job_rows_file_name(*row, file_name, sizeof file_name);
    return report->result =
               varfile_save(cx, file_name, entry.data(), static_cast<uint16_t>(entry.size()), report->kind, 0, comment);
}

int16_t import_variable(const CoreContext& cx, ImportSource* source, const ImportRequest& request,
                        ImportReport* report) {
    ImportOutcome outcome{};
    return import_run(cx, source, request, report, &outcome);
}

int16_t import_text_file(const CoreContext& cx, const char* text_name, const ImportShape* shape,
                         ImportOutcome* out) {
    *out = ImportOutcome{};
    ImportFile file;
    int16_t opened = import_file_open(cx, &file, text_name);
    if (opened == RES_CANNOT_OPEN) out->open_error = dosfile_error();
    if (opened != RES_OK) return out->result = opened;
    ImportSource source{import_file_next, &file};
    // The variable's name is row 0's, which the caller set.
    const StatusRow* row = job_rows_at(cx, 0);
    ImportRequest request;
    request.shape = *shape;
    request.name = row ? row->name : "";
    ImportReport report;
    int16_t r = import_run(cx, &source, request, &report, out);
    import_file_close(&file);
    return out->result = r;
}
