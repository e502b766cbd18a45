// import.cpp: the reading loop of the ASCII import and its text file.
//
// The loop keeps a line number, a comment state (0 nothing, 1 one "/"
// seen, 2 inside a comment), the characters of the number being read (in
// the render buffer) and the count of values stored. The variable grows in
// the DataBuffer: its header first (the length fields filled at the end),
// then the size fields, then the values in file order.
#include "core/import.h"

#include <cstring>

#include "core/calcreal.h"
#include "core/render_buffer.h"
#include "core/activity.h"
#include "core/result.h"
#include "platform/crit_error.h"
#include "platform/dosfile.h"
#include "core/filelist.h"
#include "core/varfile.h"

static constexpr uint8_t CTRL_Z = 0x1A;

// A matrix element the file did not provide.
static const uint8_t FILLER[CALC_REAL_SIZE] = {0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0};

int import_limit(const ImportShape* shape) {
    bool complex = shape->kind == IMPORT_COMPLEX;
    if (shape->structure == IMPORT_LIST) return IMPORT_VALUES_MAX;
    if (shape->structure == IMPORT_VECTOR) return complex ? 2 * IMPORT_DIM_MAX : IMPORT_DIM_MAX;
    int values = shape->rows * shape->cols * (complex ? 2 : 1);
    return values > IMPORT_VALUES_MAX ? IMPORT_VALUES_MAX : values;
}

// The characters that end a number (and otherwise are skipped).
static bool import_is_separator(int c) {
    switch (c) {
    case 0x09: case 0x0A: case 0x0C: case 0x0D: case 0x1A: case ' ': case '"': case '$': case '\'':
    case '(': case ')': case ',': case '/': case '[': case '\\': case ']': case '{': case '}':
        return true;
    default:
        return false;
    }
}

// The characters a number is made of.
static bool import_is_number_char(int c) {
    return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E' || c == 'e';
}

void import_var_name(const char* typed, char* out) {
    int n = 0;
    if (typed[0] == '.') {
        std::strcpy(out, ".");
        return;
    }
    while (n < 8 && typed[n] && typed[n] != '.') {
        out[n] = typed[n];
        ++n;
    }
    out[n] = '\0';
}

// The reading loop's state.
struct ImportRead {
    uint8_t* values;   // where the first value goes
    int limit, count;
    int token_len;
    int32_t line;
    bool complex;
};

// Converts the collected number and appends it; gives false when it is not
// a number.
static bool import_take_token(ImportRead* r) {
    g_render_buffer[r->token_len] = '\0';
    r->token_len = 0;
    CalcReal value;
    if (parse_calc_real(reinterpret_cast<const char*>(g_render_buffer), &value) != 0) return false;
    if (r->complex) value.bytes[0] |= 0x01;
    std::memcpy(r->values + CALC_REAL_SIZE * r->count, value.bytes, CALC_REAL_SIZE);
    ++r->count;
    return true;
}

// Reads the source until its end, the limit or an error; gives RES_OK,
// RES_SYNTAX or RES_DISK_ERROR.
static int16_t import_read_values(ImportRead* r, ImportSource* source) {
    int comment = 0;
    for (;;) {
        int c = source->next(source->ctx);
        if (c == IMPORT_READ_FAILED) return RES_DISK_ERROR;
        if (c == IMPORT_END) break;
        if (c == '/') {
            comment = comment == 0 ? 1 : 2;
        } else if (c == '\n') {
            comment = 0;
        } else if (comment == 1) {
            comment = 0;
        }
        if (comment == 2) continue;
        if (import_is_separator(c)) {
            if (r->token_len > 0) {
                if (!import_take_token(r)) return RES_SYNTAX;
                if (r->count == r->limit) return RES_OK;
            }
            if (c == '\n') ++r->line;
            continue;
        }
        if (!import_is_number_char(c) || r->token_len == IMPORT_TOKEN_MAX) return RES_SYNTAX;
        g_render_buffer[r->token_len++] = static_cast<uint8_t>(c);
    }
    // A number at the very end of the text counts like any other.
    if (r->token_len > 0 && !import_take_token(r)) return RES_SYNTAX;
    return RES_OK;
}

void import_build(const char* name, const ImportShape* shape, ImportSource* source, ImportOutcome* out) {
    uint8_t* entry = g_data_buffer;
    int n = static_cast<int>(std::strlen(name));
    var_put_word(entry, static_cast<uint16_t>(n + 4));
    var_put_word(entry + 2, 0);
    uint8_t type = shape->structure == IMPORT_LIST ? 4 : shape->structure == IMPORT_VECTOR ? 2 : 6;
    bool complex = shape->kind == IMPORT_COMPLEX;
    entry[4] = static_cast<uint8_t>(type + (complex ? 1 : 0));
    entry[5] = static_cast<uint8_t>(n);
    std::memcpy(entry + 6, name, n);
    uint8_t* data = entry + 6 + n + 2;

    ImportRead r{data + 2, import_limit(shape), 0, 0, 1, complex};
    out->result = import_read_values(&r, source);
    out->line = r.line;
    out->values = 0;
    out->entry_length = 0;
    if (out->result != RES_OK) return;

    if (complex && r.count % 2) --r.count;   // half a complex number is dropped
    if (r.count == 0 && shape->structure != IMPORT_LIST) {
        out->result = RES_DIMENSION;
        return;
    }
    if (shape->structure == IMPORT_MATRIX) {
        for (; r.count < r.limit; ++r.count) std::memcpy(r.values + CALC_REAL_SIZE * r.count, FILLER, CALC_REAL_SIZE);
    }
    int elements = complex ? r.count / 2 : r.count;
    if (shape->structure == IMPORT_LIST) {
        var_put_word(data, static_cast<uint16_t>(elements));
    } else if (shape->structure == IMPORT_VECTOR) {
        data[0] = 0x01;
        data[1] = static_cast<uint8_t>(elements);
    } else {
        data[0] = static_cast<uint8_t>(shape->cols);
        data[1] = static_cast<uint8_t>(shape->rows);
    }
    uint16_t d = static_cast<uint16_t>(2 + CALC_REAL_SIZE * r.count);
    var_put_word(entry + 2, d);
    var_put_word(entry + 6 + n, d);
    out->values = static_cast<uint16_t>(r.count);
    out->entry_length = static_cast<uint16_t>(n + 4 + d + 4);
}

int16_t import_file_open(const CoreContext& cx, ImportFile* file, const char* name) {
    file->cx = cx;
    file->length = file->pos = 0;
    file->has_held = false;
    file->ended = false;
    for (;;) {
        file->handle = dosfile_open(name, DOSFILE_READ);
        if (file->handle >= 0) return RES_OK;
        if (!g_crit_flag) return RES_CANNOT_OPEN;
        if (!frontend_disk_error(cx, frontend_disk_error_of(name), false)) return RES_DISK_ERROR;
    }
}

void import_file_close(ImportFile* file) {
    if (file->handle >= 0) dosfile_close(file->handle);
    file->handle = -1;
}

// The next byte of the file as it is on disk.
static int import_file_raw(ImportFile* file) {
    if (file->pos == file->length) {
        long got = dosfile_read(file->handle, file->buffer, sizeof file->buffer);
        if (got < 0) {
            if (g_crit_flag) frontend_disk_error(file->cx, frontend_disk_error_of(nullptr), true);
            return IMPORT_READ_FAILED;
        }
        if (got == 0) return IMPORT_END;
        file->length = static_cast<int>(got);
        file->pos = 0;
    }
    return file->buffer[file->pos++];
}

int import_file_next(void* ctx) {
    auto* file = static_cast<ImportFile*>(ctx);
    if (file->ended) return IMPORT_END;
    int c;
    if (file->has_held) {
        file->has_held = false;
        c = file->held;
    } else {
        c = import_file_raw(file);
    }
    if (c == CTRL_Z) c = IMPORT_END;
    if (c == '\r') {
        // CR LF is one line end; a CR alone stays a CR.
        int next = import_file_raw(file);
        if (next == '\n') return '\n';
        file->held = next;
        file->has_held = true;
        return '\r';
    }
    if (c < 0) file->ended = true;
    return c;
}

int16_t import_text_file(const CoreContext& cx, const char* text_name, const ImportShape* shape,
                         ImportOutcome* out) {
    *out = ImportOutcome{};
    ImportFile file;
    int16_t opened = import_file_open(cx, &file, text_name);
    if (opened != RES_OK) return out->result = opened;
    ImportSource source{import_file_next, &file};
    // The variable's name is row 0's, which the caller set.
    StatusRow* row = job_rows_at(cx, 0);
    import_build(row ? row->name : "", shape, &source, out);
    import_file_close(&file);
    if (out->result != RES_OK) return out->result;

    static const FileKind kinds[] = {KIND_LIST, KIND_VECTOR, KIND_MATRIX};
    if (!row) return RES_CANNOT_OPEN;   // no row names the variable
    row->kind = kinds[shape->structure];
    row->size = out->entry_length;
    frontend_row_status(cx, 0, activity_word(ACTIVITY_STORING));
    char file_name[FILE_NAME_SIZE];
    job_rows_file_name(*row, file_name, sizeof file_name);
    return varfile_save(cx, file_name, g_data_buffer, out->entry_length, row->kind, 0);
}
