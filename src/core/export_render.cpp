// export_render.cpp: the layouts of the ASCII export.
//
// The renderer's state lives for one export, in an ExportRender that
// export_render holds: the read position in the variable's data, the
// sink, the first failing result, and one line buffer in which each header,
// line or chunk is assembled before its one write. The number reader
// advances the read position by 10 bytes a value.
//
// Before anything is written, export_entry_of checks the sizes that the
// variable's header and counts claim against the data the entry holds, so
// the layouts below read only bytes that were loaded.
#include "core/calcreal.h"
#include "core/export.h"
#include "core/numvar.h"
#include "core/range_labels.h"
#include "core/result.h"
#include "core/varfile.h"

static constexpr int LINE_SIZE = 192;    // a wrapped line is at most 60 + one item + its end
static constexpr int WRAP_WIDTH = 60;
static constexpr int STRING_CHUNK = 61;

namespace {
// The state of one export.
struct ExportRender {
    const uint8_t* pos;   // the read position
    ExportWrite write;
    void* ctx;
    int16_t result;
    char line[LINE_SIZE];
    int line_len;
    const uint8_t* name;  // the name of the entry being exported
    int name_len;
};
}  // namespace

// Append to the line buffer (never past its end).
static void export_add(ExportRender* r, const char* text) {
    while (*text && r->line_len < LINE_SIZE) r->line[r->line_len++] = *text++;
}

// Appends the value at the reading position as ASCII text and moves past it.
static void export_add_value(ExportRender* r) {
    CalcText text;
    export_add(r, calcreal_read_text(&r->pos, text));
}

static void export_add_bytes(ExportRender* r, const uint8_t* bytes, int n) {
    for (int i = 0; i < n && r->line_len < LINE_SIZE; ++i) r->line[r->line_len++] = static_cast<char>(bytes[i]);
}

static void export_add_blanks(ExportRender* r, int n) {
    for (int i = 0; i < n && r->line_len < LINE_SIZE; ++i) r->line[r->line_len++] = ' ';
}

// Writes the line buffer as one write and empties it; after a failure
// nothing more is written.
static void export_flush(ExportRender* r) {
    if (r->result == RES_OK && r->line_len > 0)
        r->result = r->write(r->ctx, reinterpret_cast<const uint8_t*>(r->line), static_cast<uint16_t>(r->line_len));
    r->line_len = 0;
}

// The start of every export text: an empty line and "//" with the name.
static void export_add_header(ExportRender* r) {
    export_add(r, "\r\n//");
    export_add_bytes(r, r->name, r->name_len);
}

// Appends one element item: " 1.5" for a real, " (1.5,-2)" for a complex.
static void export_add_item(ExportRender* r, bool complex) {
    if (!complex) {
        export_add(r, " ");
        export_add_value(r);
        return;
    }
    export_add(r, " (");
    export_add_value(r);
    export_add(r, ",");
    export_add_value(r);
    export_add(r, ")");
}

// Real and complex numbers and constants: the value on one line after
// eleven blanks, a complex one as "(re, im)".
static void export_scalar(ExportRender* r, bool complex) {
    export_add_header(r);
    export_add(r, "\r\n");
    export_add_blanks(r, 11);
    if (complex) {
        export_add(r, "(");
        export_add_value(r);
        export_add(r, ", ");
        export_add_value(r);
        export_add(r, ")");
    } else {
        export_add_value(r);
    }
    export_add(r, "\r\n");
    export_flush(r);
}

// Writes n element items after what the line buffer holds, ending a line
// once it passes 60 characters and the last line with close. Continuation
// lines start with indent blanks, which count in the width when
// indent_counts (lists) and are written with the line before otherwise
// (vectors).
static void export_items(ExportRender* r, int n, bool complex, int indent, bool indent_counts, const char* close) {
    if (n == 0) {
        export_add(r, close);
        export_flush(r);
    }
    for (int i = 0; i < n; ++i) {
        export_add_item(r, complex);
        if (i == n - 1) {
            export_add(r, close);
            export_flush(r);
            break;
        }
        if (r->line_len <= WRAP_WIDTH) continue;
        export_add(r, "\r\n");
        if (!indent_counts) export_add_blanks(r, indent);
        export_flush(r);
        if (indent_counts) export_add_blanks(r, indent);
    }
}

// Vectors: the items follow the opening bracket; the width test counts the
// items alone, continuation lines start with twelve blanks.
static void export_vector(ExportRender* r, bool complex) {
    int n = r->pos[1];
    r->pos += 2;
    export_add_header(r);
    export_add(r, "\r\n");
    export_add_blanks(r, 11);
    export_add(r, "[");
    export_flush(r);
    export_items(r, n, complex, 12, false, " ]\r\n");
}

// Lists: the width test counts the leading blanks and the brace too;
// continuation lines start with eleven blanks.
static void export_list(ExportRender* r, bool complex) {
    int n = var_word(r->pos);
    r->pos += 2;
    export_add_header(r);
    export_add(r, "\r\n");
    export_flush(r);
    export_add_blanks(r, 10);
    export_add(r, "{");
    export_items(r, n, complex, 11, true, " }\r\n");
}

// Matrices: one bracketed row after another; a row that passes the width
// goes on after twelve blanks, so a wrapped last element leaves the row's
// closing bracket alone on its line.
static void export_matrix(ExportRender* r, bool complex) {
    int cols = r->pos[0], rows = r->pos[1];
    r->pos += 2;
    export_add_header(r);
    export_add(r, "\r\n");
    export_flush(r);
    export_add_blanks(r, 10);
    export_add(r, "[[");
    if (rows == 0) {
        export_add(r, " ]]\r\n");
        export_flush(r);
    }
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < cols; ++c) {
            export_add_item(r, complex);
            if (r->line_len <= WRAP_WIDTH) continue;
            export_add(r, "\r\n");
            export_flush(r);
            export_add_blanks(r, 12);
        }
        if (row == rows - 1) {
            export_add(r, " ]]\r\n");
            export_flush(r);
            break;
        }
        export_add(r, " ]\r\n");
        export_flush(r);
        export_add_blanks(r, 11);
        export_add(r, "[");
    }
}

// Strings: chunks of 61 characters; continuation lines start with as many
// blanks as the name is long, plus eleven.
static void export_string(ExportRender* r) {
    int n = var_word(r->pos);
    r->pos += 2;
    export_add_header(r);
    export_add(r, "\r\n");
    export_add_blanks(r, 11);
    export_add(r, "\"");
    export_flush(r);
    if (n == 0) {
        export_add(r, "\"\r\n");
        export_flush(r);
    }
    int chunk = 0;
    for (int i = 0; i < n; ++i) {
        export_add_bytes(r, r->pos++, 1);
        ++chunk;
        bool last = i == n - 1;
        if (chunk < STRING_CHUNK && !last) continue;
        if (last) {
            export_add(r, "\"\r\n");
        } else {
            export_add(r, "\r\n");
            export_add_blanks(r, r->name_len + 11);
        }
        export_flush(r);
        chunk = 0;
    }
}

// Writes one labelled value of a range and its line end as one write: the
// label from column 9 padded to its width, theta spelled out.
static void export_range_line(ExportRender* r, int label) {
    const char* name = range_labels_name(label);
    export_add_blanks(r, 9);
    int width = 0;
    for (const char* c = name; *c; ++c, ++width) {
        char one[2] = {*c, 0};
        export_add(r, *c == '\xC1' ? "Theta" : one);
    }
    export_add_blanks(r, RANGE_LABEL_WIDTH - width);
    export_add_value(r);
    export_add(r, "\r\n");
    export_flush(r);
}

// Writes the range lines of group 1 (x and y), 2 (theta), 4 (t) or 8
// (difTol, tPlot) from consecutive values.
static void export_range_group(ExportRender* r, int group) {
    static const int8_t xy[] = {RANGE_X_MIN, RANGE_X_MAX, RANGE_X_SCL, RANGE_Y_MIN, RANGE_Y_MAX, RANGE_Y_SCL, -1};
    static const int8_t theta[] = {RANGE_THETA_MIN, RANGE_THETA_MAX, RANGE_THETA_STEP, -1};
    static const int8_t t[] = {RANGE_T_MIN, RANGE_T_MAX, RANGE_T_STEP, -1};
    static const int8_t difeq[] = {RANGE_DIF_TOL, RANGE_T_PLOT, -1};
    const int8_t* lines = group == 1 ? xy : group == 2 ? theta : group == 4 ? t : difeq;
    for (; *lines >= 0; ++lines) export_range_line(r, *lines);
}

// Range variables: a titled header, then their values as labelled lines in
// the groups of the type, then an empty line.
static void export_range(ExportRender* r, uint8_t type) {
    static const char* const TITLES[] = {" Standard Range", " Polar Range", " Parametric Range",
                                         " Diff. Equ. Range", " User Zoom Range"};
    r->pos += type == VT_RANGE_ZRCL ? 2 : 3;
    export_add_header(r);
    export_add(r, TITLES[type - VT_RANGE_FUNC]);
    export_add(r, "\r\n//       Ranges\r\n");
    export_flush(r);
    switch (type) {
    case VT_RANGE_FUNC:
        export_range_group(r, 1);
        break;
    case VT_RANGE_POLAR:
        export_range_group(r, 2);
        export_range_group(r, 1);
        break;
    case VT_RANGE_PARAM:
        export_range_group(r, 4);
        export_range_group(r, 1);
        break;
    case VT_RANGE_DIFEQ:
        export_range_group(r, 8);
        export_range_group(r, 4);
        export_range_group(r, 1);
        break;
    default:
        export_range_group(r, 2);
        export_range_line(r, RANGE_T_PLOT);
        export_range_group(r, 4);
        export_range_group(r, 1);
        break;
    }
    export_add(r, "\r\n");
    export_flush(r);
}

// The first entry, of a type the export renders, with its layout inside the section.
static bool export_entry_of(const uint8_t* section, uint16_t length, NumvarParts* e) {
    if (!numvar_entry_parts(section, length, e)) return false;
    return numvar_shape(e->type) != NUMVAR_NONE || (e->type >= VT_RANGE_FUNC && e->type <= VT_RANGE_ZRCL);
}

int16_t export_check(const uint8_t* section, uint16_t length) {
    NumvarParts e;
    return export_entry_of(section, length, &e) ? RES_OK : RES_INVALID_FILE;
}

int16_t export_render(const uint8_t* section, uint16_t length, ExportWrite write, void* ctx) {
    NumvarParts e;
    if (!export_entry_of(section, length, &e)) return RES_INVALID_FILE;
    uint8_t type = e.type;
    ExportRender render{e.data, write, ctx, RES_OK, {}, 0, e.name, e.name_len};
    ExportRender* r = &render;
    switch (type) {
    case 0: case 1: case 8: case 9:
        export_scalar(r, type % 2 != 0);
        break;
    case 2: case 3:
        export_vector(r, type == 3);
        break;
    case 4: case 5:
        export_list(r, type == 5);
        break;
    case 6: case 7:
        export_matrix(r, type == 7);
        break;
    case VT_STRING:
        export_string(r);
        break;
    default:
        export_range(r, type);
        break;
    }
    return r->result;
}
