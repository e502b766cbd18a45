// export.h: a variable file as a file other programs read: the ASCII text
// layout, program text, CSV, JSON or PNG.
//
// Principles of operation: export_variable is the one export job of both
// front ends. It takes a variable file already read whole (and the file's
// kind, since a group is known by its extension alone), chooses the format
// (the one asked for, or the kind's own: the ASCII layout for numbers,
// strings and ranges, the program text for programs and equations, PNG
// for pictures and screen images), converts the first variable into the
// output's chunks in
// memory and only then hands them to the front end's output, which stores
// them with one write each. So a variable that cannot be exported in the
// format asked (a kind that is not exported, a group or backup, a value no
// number stands for) writes nothing at all, and the reason comes back.
//
// The ASCII layout (export_render): the text starts with an empty line and
// a header line "//" + the variable's name, then the value the way the
// calculator shows it: numbers in decimal (plain ASCII: "-" and "E"),
// vectors and matrices in brackets, lists in braces, strings in quotes,
// range variables as labelled lines. Every line ends with CR LF. The
// renderer first checks that every count and length of the variable lies
// inside the data, so it never reads outside what was loaded.
//
// export_var_file is the Export screen's: a file of the data directory in
// the ASCII layout into a new text file there, under a name the front end
// may change.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/textmap.h"
#include "core/varfile.h"

constexpr int EXPORT_NAME_SIZE = 13;   // a typed name of 12 characters and its NUL
constexpr int EXPORT_SCALE_MAX = 16;   // PNG pixels a picture pixel, each way

// One write of the renderer: gives RES_OK, or the result code that ends the
// export (RES_DISK_FULL for a short write, RES_DISK_ERROR for a failed one).
using ExportWrite = int16_t (*)(void* ctx, const uint8_t* data, uint16_t count);

// Checks that the first variable of the data section is of a kind that the
// ASCII layout renders and that its counts and lengths lie inside the
// section; gives RES_OK or RES_INVALID_FILE.
int16_t export_check(const uint8_t* section, uint16_t length);

// Checks the first variable of the data section (as export_check) and writes its export text
// through write. Gives RES_OK, RES_INVALID_FILE (a kind that is not exported,
// or counts or lengths that run past the data; nothing is written then) or
// the first failing write's code.
int16_t export_render(const uint8_t* section, uint16_t length, ExportWrite write, void* ctx);

enum ExportFormat {
    EXPORT_FORMAT_OWN,    // the kind's own format
    EXPORT_FORMAT_TEXT,   // the ASCII layout, or the program text
    EXPORT_FORMAT_CSV,
    EXPORT_FORMAT_JSON,
    EXPORT_FORMAT_PNG,
};

enum ExportNewline { EXPORT_NEWLINE_OWN, EXPORT_NEWLINE_LF, EXPORT_NEWLINE_CRLF };

struct ExportOptions {
    ExportFormat format = EXPORT_FORMAT_OWN;
    TextmapSpelling spelling = TEXTMAP_GLYPHS;   // program text, CSV and JSON text
    ExportNewline newline = EXPORT_NEWLINE_OWN;  // the layout and CSV: CR LF; program text: LF
    int scale = 1;                               // PNG, 1 to EXPORT_SCALE_MAX
};

// What the front end stores the export into.
class ExportOutput {
public:
    virtual ~ExportOutput() = default;
    // Stores the chunks, each with one write, as the output file. Gives
    // RES_OK, RES_SKIPPED (the front end chose not to write; nothing
    // failed) or the result code that ended it (after telling the front end).
    virtual int16_t store(const CoreContext& cx, const std::vector<std::string>& chunks) = 0;
};

// What an export found out.
struct ExportReport {
    FileKind kind = -1;          // the variable's (a group's for a group file)
    std::string name;            // the variable's name in calculator characters
    ExportFormat format = EXPORT_FORMAT_OWN;   // the format written
    std::string reason;          // why nothing was written, when it was refused
    bool not_a_variable_file = false;   // refused as neither a valid variable file nor a screen image
    bool not_taken = false;      // refused as a kind that is not exported, or not in the format asked
    bool utf8 = false;           // the chunks are UTF-8 text (a program's text, CSV, JSON), not
                                 // calculator codes (the ASCII layout) or data (PNG)
};

// Converts the variable file image (length bytes, a whole file as read)
// into chunks; file_kind is the file's kind as its extension gives it. A
// TIFF file of a screen image as this program writes it (receive, screen,
// CopyDisplay) is taken too: its 128 x 64 pixels as a PNG. Gives RES_OK,
// or RES_INVALID_FILE with report->reason.
int16_t export_convert(const uint8_t* image, size_t length, FileKind file_kind, const ExportOptions& options,
                       std::vector<std::string>* chunks, ExportReport* report);

// The export job: converts as export_convert does and stores the chunks
// through output. Gives export_convert's refusal or the output's result.
int16_t export_variable(const CoreContext& cx, const uint8_t* image, size_t length, FileKind file_kind,
                        const ExportOptions& options, ExportOutput* output, ExportReport* report);

// Exports the variable file input of the data directory (read into buffer)
// in the ASCII layout to the text file output (a 13-byte buffer, changed
// when the front end renames the output). Gives RES_OK (also when the
// front end skipped or cancelled), RES_CANNOT_OPEN, RES_INVALID_FILE,
// RES_DISK_FULL or RES_DISK_ERROR. output_error, when given, gets why the
// output could not be stored, as StoreJob::error (store.h); it is left 0
// when the failure was the input's.
int16_t export_var_file(const CoreContext& cx, const char* input, char* output, DataBuffer& buffer,
                        int* output_error = nullptr);
