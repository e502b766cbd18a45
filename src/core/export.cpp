// export.cpp: the export job and the Export screen's file handling (see
// export.h).
//
// The screen's output goes through store_new_file (store.h) into a hidden
// temporary file in the data directory; only when every write went through
// does the temporary file take the output name, replacing an existing file
// in one step when the user chose OVERWRITE. A short write gives
// RES_DISK_FULL, a failed one RES_DISK_ERROR, and in both cases the
// temporary file is removed and an older file of that name stays as it was.
// The input is only read (varfile_read opens it read-only, so read-only
// files can be exported).

#include "core/export.h"

#include <cstring>

#include "core/lcd_image.h"
#include "core/numbers_csv.h"
#include "core/numbers_json.h"
#include "core/numvar.h"
#include "core/picture_png.h"
#include "core/program_text.h"
#include "core/result.h"
#include "core/store.h"
#include "core/tiff_writer.h"
#include "platform/crit_error.h"
#include "platform/dosfile.h"
#include "platform/keyboard.h"

// The kind's label without its padding blanks ("PRGM").
static std::string export_kind_word(FileKind kind) {
    std::string s = kind_label(kind);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

static int16_t export_refuse(ExportReport* report, const std::string& reason) {
    report->reason = reason;
    return RES_INVALID_FILE;
}

// A valid variable of a kind that is not exported, or not in the format asked.
static int16_t export_not_taken(ExportReport* report, const std::string& reason) {
    report->not_taken = true;
    return export_refuse(report, reason);
}

// The renderer's writes, kept as chunks.
static int16_t export_collect(void* ctx, const uint8_t* data, uint16_t count) {
    static_cast<std::vector<std::string>*>(ctx)->emplace_back(reinterpret_cast<const char*>(data), count);
    return RES_OK;
}

// Turns the CR LF line ends of the chunks into LF, or LF into CR LF.
static void export_line_ends(std::vector<std::string>* chunks, bool crlf) {
    for (std::string& c : *chunks) {
        std::string out;
        for (size_t i = 0; i < c.size(); ++i) {
            if (c[i] == '\r' && i + 1 < c.size() && c[i + 1] == '\n') continue;
            if (c[i] == '\n' && crlf) out += '\r';
            out += c[i];
        }
        c = out;
    }
}

// The ASCII layout of numbers, strings and ranges.
static int16_t export_layout(const uint8_t* section, uint16_t length, const ExportOptions& options,
                             std::vector<std::string>* chunks, ExportReport* report) {
    if (export_render(section, length, export_collect, chunks) != RES_OK)
        return export_refuse(report, "its counts run past its data");
    if (options.newline == EXPORT_NEWLINE_LF) export_line_ends(chunks, false);
    report->format = EXPORT_FORMAT_TEXT;
    return RES_OK;
}

// CSV or JSON of numbers and strings; JSON carries the file's comment field.
static int16_t export_numbers(const NumvarParts& parts, const char* comment, const ExportOptions& options,
                              std::vector<std::string>* chunks, ExportReport* report) {
    NumVar v;
    numvar_from_parts(parts, &v);
    std::string out, why;
    bool ok = options.format == EXPORT_FORMAT_CSV
                  ? numbers_csv_write(v, options.spelling, options.newline != EXPORT_NEWLINE_LF, &out, &why)
                  : numbers_json_write(v, options.spelling, &out, &why, comment);
    if (!ok) return export_refuse(report, why);
    chunks->push_back(out);
    report->format = options.format;
    report->utf8 = true;
    return RES_OK;
}

// A picture (with its file's comment field) or a screen image (none) as PNG.
static int16_t export_png(const uint8_t* bits, int rows, const char* comment, const ExportOptions& options,
                          std::vector<std::string>* chunks, ExportReport* report) {
    std::vector<uint8_t> png;
    if (picture_png_write(bits, rows, options.scale, &png, comment) != 0)
        return export_refuse(report, "the PNG could not be made");
    chunks->emplace_back(png.begin(), png.end());
    report->format = EXPORT_FORMAT_PNG;
    return RES_OK;
}

int16_t export_convert(const uint8_t* image, size_t length, FileKind file_kind, const ExportOptions& options,
                       std::vector<std::string>* chunks, ExportReport* report) {
    chunks->clear();
    *report = ExportReport{};
    report->kind = file_kind;
    if (var_check_image(image, length) != RES_OK) {
        uint8_t lcd[LCD_BYTES];
        if (!tiff_read_lcd(image, length, lcd)) {
            report->not_a_variable_file = true;
            return export_refuse(report, "not a valid variable file");
        }
        report->kind = KIND_LCD;
        if (options.format != EXPORT_FORMAT_OWN && options.format != EXPORT_FORMAT_PNG)
            return export_not_taken(report, "a screen image is exported as PNG only");
        return export_png(lcd, LCD_ROWS, nullptr, options, chunks, report);
    }
    if (file_kind == KIND_GROUP || file_kind == KIND_BACKUP)
        return export_not_taken(report, "a " + export_kind_word(file_kind) + " file is not exported");
    const char* comment = reinterpret_cast<const char*>(image + VF_COMMENT);
    const uint8_t* section = image + VF_DATA;
    uint16_t section_length = var_word(image + VF_LENGTH);
    NumvarParts parts;
    if (!numvar_entry_parts(section, section_length, &parts))
        return export_refuse(report, "its variable's header or counts run past its data");
    report->kind = kind_of_type(parts.type);
    report->name.assign(reinterpret_cast<const char*>(parts.name), static_cast<size_t>(parts.name_len));
    const std::string kind = export_kind_word(report->kind);
    const ExportFormat format = options.format;

    if (program_text_has(parts.type)) {
        if (format != EXPORT_FORMAT_OWN && format != EXPORT_FORMAT_TEXT)
            return export_not_taken(report, "a " + kind + " variable is exported as text only");
        std::string text;
        if (!program_text_write(parts.type, parts.data, parts.data_len, options.spelling, &text))
            return export_refuse(report, "its text would end past its data");
        chunks->push_back(text);
        if (options.newline == EXPORT_NEWLINE_CRLF) export_line_ends(chunks, true);
        report->format = EXPORT_FORMAT_TEXT;
        report->utf8 = true;
        return RES_OK;
    }
    if (numvar_shape(parts.type) != NUMVAR_NONE) {
        if (format == EXPORT_FORMAT_OWN || format == EXPORT_FORMAT_TEXT)
            return export_layout(section, section_length, options, chunks, report);
        if (format == EXPORT_FORMAT_CSV || format == EXPORT_FORMAT_JSON)
            return export_numbers(parts, comment, options, chunks, report);
        return export_not_taken(report, "a " + kind + " variable is exported as text, CSV or JSON");
    }
    if (parts.type == VT_PICTURE) {
        if (format != EXPORT_FORMAT_OWN && format != EXPORT_FORMAT_PNG)
            return export_not_taken(report, "a " + kind + " variable is exported as PNG only");
        if (parts.data_len < 2 + PICTURE_BYTES) return export_refuse(report, "its picture is shorter than 1008 bytes");
        return export_png(parts.data + 2, PICTURE_ROWS, comment, options, chunks, report);
    }
    if (kind_is_range(report->kind)) {
        if (format != EXPORT_FORMAT_OWN && format != EXPORT_FORMAT_TEXT)
            return export_not_taken(report, "a " + kind + " variable is exported as text only");
        return export_layout(section, section_length, options, chunks, report);
    }
    return export_not_taken(report, "a " + kind + " variable is not exported");
}

int16_t export_variable(const CoreContext& cx, const uint8_t* image, size_t length, FileKind file_kind,
                        const ExportOptions& options, ExportOutput* output, ExportReport* report) {
    std::vector<std::string> chunks;
    int16_t r = export_convert(image, length, file_kind, options, &chunks, report);
    if (r != RES_OK) return r;
    return output->store(cx, chunks);
}

namespace {

// The Export screen's output: a new text file of the data directory.
class ExportDirOutput : public ExportOutput {
public:
    ExportDirOutput(char* name, int* error) : name_(name), error_(error) {}
    int16_t store(const CoreContext& cx, const std::vector<std::string>& chunks) override {
        chunks_ = &chunks;
        return store_new_file(cx, StoreJob{name_, true, write, rename, this, error_});
    }

private:
    char* name_;
    int* error_;
    const std::vector<std::string>* chunks_ = nullptr;

    // Each chunk with one write into the temporary file; keys typed
    // meanwhile are swallowed, as while the export runs on the screen.
    static int16_t write(void* ctx, int handle) {
        const auto* self = static_cast<const ExportDirOutput*>(ctx);
        kbd_abort_arm();
        int16_t r = RES_OK;
        for (const std::string& c : *self->chunks_) {
            long got = dosfile_write(handle, c.data(), c.size());
            if (got == static_cast<long>(c.size())) continue;
            r = got < 0 && g_crit_flag ? RES_DISK_ERROR : RES_DISK_FULL;
            break;
        }
        kbd_abort_disarm();
        return r;
    }
    // The rename of the file-exists question: a text file's name of up to 12 characters.
    static int16_t rename(const CoreContext& cx, void* ctx) {
        char typed[NAME_ASK_SIZE];
        if (!frontend_new_name(cx, NAME_ASK_TEXT_FILE, nullptr, typed)) return RES_SKIPPED;
        std::memcpy(static_cast<ExportDirOutput*>(ctx)->name_, typed, std::strlen(typed) + 1);
        return RES_OK;
    }
};

}  // namespace

int16_t export_var_file(const CoreContext& cx, const char* input, char* output, DataBuffer& buffer,
                        int* output_error) {
    if (output_error) *output_error = 0;
    int16_t r = varfile_read(cx, input, buffer);
    if (r != RES_OK) return r;
    uint16_t length = var_word(buffer + VF_LENGTH);
    // The screen exports in the ASCII layout alone, and refuses what it
    // cannot render before any file is created.
    r = export_check(buffer + VF_DATA, length);
    if (r != RES_OK) return r;
    ExportOptions options;
    options.format = EXPORT_FORMAT_TEXT;
    ExportReport report;
    ExportDirOutput out(output, output_error);
    r = export_variable(cx, buffer, length + VAR_FILE_OVERHEAD, kind_of_type(buffer[VF_FIRST_TYPE]), options, &out,
                        &report);
    if (r == RES_SKIPPED) return RES_OK;   // the front end chose not to export: nothing failed
    return r;
}
