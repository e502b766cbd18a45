// text_round_trip.h: a whole variable file through export and import, as
// the commands run them, in the process.
//
// The file is converted by export_convert into JSON or PNG and that text
// imported by import_variable into the current directory (a FxDir); the
// file stored there is read and removed again, so that the caller can
// compare it with the file it started from, byte for byte.
#pragma once
#include <string>

#include "core/export.h"
#include "core/import.h"
#include "support/varfile_fixture.h"

struct TextRoundTrip {
    std::string text;     // what the export wrote
    Bytes file;           // the file the import stored (empty when it failed)
    std::string why;      // why not, when a step failed
};

// Exports file (its kind by its first type) in format (EXPORT_FORMAT_JSON
// or EXPORT_FORMAT_PNG) and spelling, and imports the text under request
// (its format set here; a PNG's name is the variable's own when the
// request has none).
TextRoundTrip text_round_trip(const Bytes& file, ExportFormat format, TextmapSpelling spelling = TEXTMAP_GLYPHS,
                              ImportRequest request = {});

// Imports text as request says into the current directory: the file stored.
TextRoundTrip text_round_trip_import(const std::string& text, ImportRequest request);
