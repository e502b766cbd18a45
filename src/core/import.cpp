// import.cpp: the reading loop of the ASCII import and its text file.
//
// The loop keeps a line number, a comment state (0 nothing, 1 one "/"
// seen, 2 inside a comment), the characters of the number being read and
// the count of values stored. The variable grows in the caller's buffer:
// its header first (the length fields filled at the end), then the size
// fields, then the values in file order.
#include "core/import.h"

#include <cstring>

#include "core/calcreal.h"
#include "core/result.h"
#include "platform/crit_error.h"
#include "platform/dosfile.h"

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
    int32_t line, column;   // of the character read last
    int32_t token_column;   // where the number being read began
    bool complex;
    bool rest_left;
    char token[IMPORT_TOKEN_MAX + 1];   // the number being read; after a take, the number taken
    int last_len;                       // the characters of the number taken last
    ImportOutcome* out;     // gets the place of a syntax error
};

// The n characters of text as an outcome keeps them: their start, then
// "..." when they do not fit.
static void import_keep_text(char (&kept)[40], const char* text, size_t n) {
    size_t keep = n < sizeof kept - 4 ? n : sizeof kept - 4;
    std::memcpy(kept, text, keep);
    std::strcpy(kept + keep, keep < n ? "..." : "");
}

// A syntax error at column with the text found there; gives RES_SYNTAX.
static int16_t import_syntax(ImportRead* r, int32_t column, const char* found, size_t n, const char* expected) {
    r->out->column = column;
    import_keep_text(r->out->found, found, n);
    r->out->expected = expected;
    return RES_SYNTAX;
}

static const char* const IMPORT_NUMBER_EXPECTED = "a number the calculator holds (at most 9.9999999999999E999)";

// Converts the collected number and appends it; gives false when it is not
// a number.
static bool import_take_token(ImportRead* r) {
    r->token[r->token_len] = '\0';
    size_t len = static_cast<size_t>(r->token_len);
    r->token_len = 0;
    r->last_len = static_cast<int>(len);
    CalcReal value;
    if (calcreal_parse(r->token, &value) != 0) {
        import_syntax(r, r->token_column, r->token, len, IMPORT_NUMBER_EXPECTED);
        return false;
    }
    if (r->complex) value.bytes[0] |= 0x01;
    std::memcpy(r->values + CALC_REAL_SIZE * r->count, value.bytes, CALC_REAL_SIZE);
    ++r->count;
    return true;
}

// After the limit: whether the source holds anything but separators and
// comments (read only as far as the first such character).
static bool import_more_after(ImportSource* source, int comment) {
    for (;;) {
        int c = source->next(source->ctx);
        if (c < 0) return false;
        if (c == '/') {
            comment = comment == 0 ? 1 : 2;
            continue;
        }
        if (c == '\n') {
            comment = 0;
            continue;
        }
        if (comment == 2) continue;
        comment = 0;
        if (!import_is_separator(c)) return true;
    }
}

// Reads the source until its end, the limit or an error; gives RES_OK,
// RES_SYNTAX or RES_DISK_ERROR.
static int16_t import_read_values(ImportRead* r, ImportSource* source) {
    int comment = 0;
    for (;;) {
        int c = source->next(source->ctx);
        if (c == IMPORT_READ_FAILED) return RES_DISK_ERROR;
        if (c == IMPORT_END) break;
        ++r->column;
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
                if (r->count == r->limit) {
                    r->rest_left = import_more_after(source, comment);
                    return RES_OK;
                }
            }
            if (c == '\n') {
                ++r->line;
                r->column = 0;
            }
            continue;
        }
        char ch = static_cast<char>(c);
        if (!import_is_number_char(c))
            return import_syntax(r, r->column, &ch, 1, "a number, a separator (blank, comma, bracket...) or a // comment");
        if (r->token_len == IMPORT_TOKEN_MAX)
            return import_syntax(r, r->token_column, r->token, IMPORT_TOKEN_MAX, "a number of at most 1000 characters");
        if (r->token_len == 0) r->token_column = r->column;
        r->token[r->token_len++] = ch;
    }
    // A number at the very end of the text counts like any other.
    if (r->token_len > 0 && !import_take_token(r)) return RES_SYNTAX;
    return RES_OK;
}

void import_build(const char* name, const ImportShape* shape, ImportSource* source, ImportOutcome* out,
                  uint8_t* entry) {
    int n = static_cast<int>(std::strlen(name));
    var_put_word(entry, static_cast<uint16_t>(n + 4));
    var_put_word(entry + 2, 0);
    uint8_t type = shape->structure == IMPORT_LIST ? 4 : shape->structure == IMPORT_VECTOR ? 2 : 6;
    bool complex = shape->kind == IMPORT_COMPLEX;
    entry[4] = static_cast<uint8_t>(type + (complex ? 1 : 0));
    entry[5] = static_cast<uint8_t>(n);
    std::memcpy(entry + 6, name, n);
    uint8_t* data = entry + 6 + n + 2;

    *out = ImportOutcome{};
    ImportRead r{data + 2, import_limit(shape), 0, 0, 1, 0, 0, complex, false, {}, 0, out};
    out->result = import_read_values(&r, source);
    out->line = r.line;
    out->values = 0;
    out->entry_length = 0;
    out->rest_left = r.rest_left;
    if (out->result != RES_OK) return;

    out->numbers = static_cast<uint16_t>(r.count);
    if (complex && r.count % 2) {   // half a complex number is dropped
        import_keep_text(out->dropped, r.token, static_cast<size_t>(r.last_len));
        --r.count;
    }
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
    file->raw = false;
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
    if (file->raw) {
        if (c < 0) file->ended = true;
        return c;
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

