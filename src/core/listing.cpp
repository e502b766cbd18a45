// listing.cpp: listing_print_file and listing_print_entry, the line buffer and the layouts of numbers,
// lists, vectors, matrices, strings, equations, programs and images.
//
// A file is read whole into the DataBuffer (read_var_file checks it) and
// its entries are printed from memory; a variable from memory is printed
// where it lies. Each entry is taken apart by its own header and length
// words, and before anything of a variable is printed its layout's reading
// is measured against its data length, so a malformed count or length never
// makes the listing read past the entry. Any printer failure ends the job
// at once through the failure exit: the printer is marked for
// initialisation, and the result tells a user abort from a printer error.
#include "core/listing.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/calcreal.h"
#include "core/render_buffer.h"
#include "core/tokens.h"
#include "core/listing_line.h"
#include "core/printer.h"
#include "core/printer_image.h"
#include "platform/keyboard.h"

uint8_t g_listing_line[LISTING_LINE_SIZE];
int g_listing_len = 0;

// One element item: blank, parenthesis, two numbers of 19, comma, parenthesis.
static char g_item[48];

static constexpr int WRAP_INDENT = 12;
static constexpr int LIMIT_ELEMENT = 74;    // an element that is not the last
static constexpr int LIMIT_LAST = 72;       // the last of a list or vector, the last of a matrix row
static constexpr int LIMIT_MATRIX_END = 70; // the very last element of a matrix
static_assert(PICTURE_DATA_BYTES == 63 * PRINT_SOURCE_ROW_BYTES);
static constexpr int SCREEN_BYTES = 64 * PRINT_SOURCE_ROW_BYTES;    // 1024

void listing_start(const char* text) {
    g_listing_len = 0;
    listing_append(text);
}

void listing_append_bytes(const uint8_t* bytes, int length) {
    for (int i = 0; i < length && g_listing_len < LISTING_LINE_SIZE; ++i) g_listing_line[g_listing_len++] = bytes[i];
}

void listing_append(const char* text) {
    listing_append_bytes(reinterpret_cast<const uint8_t*>(text), static_cast<int>(std::strlen(text)));
}

void listing_put_name(const uint8_t* name, int length) {
    if (length > VAR_NAME_MAX) length = VAR_NAME_MAX;
    for (int i = 0; i < length; ++i) g_listing_line[i] = name[i];
    if (g_listing_len < length) g_listing_len = length;
}

void listing_pad_to(int col) {
    while (g_listing_len < col && g_listing_len < LISTING_LINE_SIZE) g_listing_line[g_listing_len++] = ' ';
}

int16_t listing_print() {
    int n = g_listing_len < LISTING_WIDTH ? g_listing_len : LISTING_WIDTH;
    return print_text_line(g_listing_line, n) == 0 ? RES_OK : RES_PRINTER;
}

int16_t listing_print_text(const char* text) {
    listing_start(text);
    return listing_print();
}

int16_t listing_blank_line() { return print_line_feed() == 0 ? RES_OK : RES_PRINTER; }

int16_t print_wrapped_text(uint16_t count, int start_col) {
    if (start_col < 0) start_col = 0;
    if (start_col >= LISTING_WIDTH) start_col = LISTING_WIDTH - 1;
    int col = start_col;
    bool wrapped = false;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t c = render_char(i);
        if (c == CALC_LINE_END) {
            g_listing_len = col;
            if (!wrapped && listing_print() != RES_OK) return RES_PRINTER;
            g_listing_line[0] = ':';
            col = start_col;
            wrapped = false;
            continue;
        }
        g_listing_line[col++] = c;
        wrapped = false;
        if (col == LISTING_WIDTH) {
            g_listing_len = col;
            if (listing_print() != RES_OK) return RES_PRINTER;
            std::memset(g_listing_line, ' ', static_cast<size_t>(start_col));
            col = start_col;
            wrapped = true;
        }
    }
    g_listing_len = col;
    return listing_print();
}

// Builds the item of one element into g_item: " x" or " (re,im)".
static void listing_item(const uint8_t* element, bool complex) {
    if (!complex) {
        std::snprintf(g_item, sizeof g_item, " %s", format_calc_real(element));
        return;
    }
    char real[CALC_TEXT_MAX + 1];
    std::snprintf(real, sizeof real, "%s", format_calc_real(element));
    std::snprintf(g_item, sizeof g_item, " (%s,%s)", real, format_calc_real(element + CALC_REAL_SIZE));
}

// Appends the item, printing the line first and going on behind 12 blanks
// when the line would grow beyond limit.
static int16_t listing_add_item(int limit) {
    int n = static_cast<int>(std::strlen(g_item));
    if (g_listing_len + n > limit) {
        if (listing_print() != RES_OK) return RES_PRINTER;
        listing_start("");
        listing_pad_to(WRAP_INDENT);
    }
    listing_append(g_item);
    return RES_OK;
}

// Elements are 10 bytes for the real and 20 for the complex code of a pair.
static int element_size(uint8_t type) { return (type & 1) ? 2 * CALC_REAL_SIZE : CALC_REAL_SIZE; }

static int16_t layout_number(const ListingVar* v) {
    bool complex = v->type == 1 || v->type == 9;
    listing_start(complex ? "          (" : "          ");
    listing_put_name(v->name, v->name_length);
    if (!complex) {
        listing_append(format_calc_real(v->data));
        return listing_print();
    }
    listing_append(format_calc_real(v->data));
    listing_append(",");
    listing_append(format_calc_real(v->data + CALC_REAL_SIZE));
    listing_append(")");
    return listing_print();
}

// A list (braces) or a vector (brackets) of n elements from elements on.
static int16_t layout_sequence(const ListingVar* v, const uint8_t* elements, int n, bool list) {
    if (n == 0 && !list) return RES_OK;   // an empty vector prints only its blank line
    listing_start(list ? "          {" : "          [");
    listing_put_name(v->name, v->name_length);
    bool complex = v->type & 1;
    for (int i = 0; i < n; ++i) {
        listing_item(elements + i * element_size(v->type), complex);
        if (listing_add_item(i == n - 1 ? LIMIT_LAST : LIMIT_ELEMENT) != RES_OK) return RES_PRINTER;
    }
    listing_append(list ? " }" : " ]");
    return listing_print();
}

static int16_t layout_matrix(const ListingVar* v) {
    int cols = v->data[0], rows = v->data[1];
    if (cols == 0 || rows == 0) return RES_OK;
    const uint8_t* element = v->data + 2;
    bool complex = v->type & 1;
    for (int r = 0; r < rows; ++r) {
        bool last_row = r == rows - 1;
        if (r == 0) {
            listing_start("          [[");
            listing_put_name(v->name, v->name_length);
        } else {
            listing_start("           [");
        }
        for (int c = 0; c < cols; ++c, element += element_size(v->type)) {
            int limit = LIMIT_ELEMENT;
            if (c == cols - 1) limit = last_row ? LIMIT_MATRIX_END : LIMIT_LAST;
            listing_item(element, complex);
            if (listing_add_item(limit) != RES_OK) return RES_PRINTER;
        }
        listing_append(last_row ? " ]]" : " ]");
        if (listing_print() != RES_OK) return RES_PRINTER;
    }
    return RES_OK;
}

static int16_t layout_string(const ListingVar* v) {
    uint16_t length = var_word(v->data);
    listing_start("         \"");
    listing_put_name(v->name, v->name_length);
    for (uint16_t i = 0; i < length; ++i) {
        listing_append_bytes(v->data + 2 + i, 1);
        if (g_listing_len == LISTING_WIDTH) {
            if (listing_print() != RES_OK) return RES_PRINTER;
            listing_start("         ");
        }
    }
    listing_append("\"");
    return listing_print();
}

static int16_t layout_equation(const ListingVar* v) {
    uint16_t length = var_word(v->data);
    listing_start("        = ");
    listing_put_name(v->name, v->name_length);
    uint16_t count = detokenize(v->data + 2, v->data + 2 + length);
    return print_wrapped_text(count, 10);
}

static int16_t layout_program(const ListingVar* v) {
    uint16_t length = var_word(v->data);
    listing_start(" PROGRAM: ");
    listing_append_bytes(v->name, v->name_length);
    if (listing_print() != RES_OK) return RES_PRINTER;
    uint16_t count = 0;
    if (length > 0 && v->data[2] == 0x00) {
        count = copy_plain_text(v->data + 3, static_cast<uint16_t>(length - 1));
    } else if (length > 0) {
        count = detokenize(v->data + 2, v->data + 2 + length);
    }
    g_listing_line[0] = ':';
    g_listing_len = 1;
    return print_wrapped_text(count, 1);
}

// Prints the framed image now in the PrintImage, small; RES_OK or RES_PRINTER.
static int16_t layout_image_print() { return print_image(0, printer_type()) == 0 ? RES_OK : RES_PRINTER; }

static int16_t layout_picture(const ListingVar* v) {
    // The page check: a picture needs 14 lines (its name, 12 for the image, the line feed).
    if (g_lines_on_page + 14 > 56) {
        if (print_page_end() != 0) return RES_PRINTER;
        g_lines_on_page = 0;
    }
    g_lines_on_page = static_cast<int16_t>(g_lines_on_page + 12);
    listing_start("");
    listing_put_name(v->name, v->name_length);
    listing_pad_to(VAR_NAME_MAX);
    if (listing_print() != RES_OK) return RES_PRINTER;
    build_print_image(v->data + 2, 0);
    return layout_image_print();
}

static int16_t layout_screen(const ListingVar* v) {
    if (listing_print_text("PrtScrn") != RES_OK) return RES_PRINTER;
    build_print_image(v->data, 1);
    return layout_image_print();
}

// True for the VarTypes that have a listing.
static bool listing_printable(uint8_t type) {
    return type <= 27 && type != 11 && type != 19 && type != 21 && type != 22;
}

// The number of data bytes the layout of the variable reads, or -1 when its
// counts say more than any data can hold.
static long listing_extent(const ListingVar* v) {
    const uint8_t* d = v->data;
    switch (v->type) {
    case 0: case 8: return CALC_REAL_SIZE;
    case 1: case 9: return 2 * CALC_REAL_SIZE;
    case 2: case 3: case 4: case 5: case 6: case 7: case 10: case 12: case 17: case 18:
        return var_data_need(v->type, d, v->length);
    case 20: return SCREEN_BYTES;
    default: return listing_graph_extent(v);
    }
}

// Prints one variable by its layout, with its closing blank line.
static int16_t listing_print_var(const ListingVar* v) {
    int16_t r;
    switch (v->type) {
    case 0: case 1: case 8: case 9: r = layout_number(v); break;
    case 2: case 3: r = layout_sequence(v, v->data + 2, v->data[1], false); break;
    case 4: case 5: r = layout_sequence(v, v->data + 2, var_word(v->data), true); break;
    case 6: case 7: r = layout_matrix(v); break;
    case 10: r = layout_equation(v); break;
    case 12: r = layout_string(v); break;
    case 18: r = layout_program(v); break;
    case 17: return layout_picture(v);   // the image ends with its own line feed
    case 20: return layout_screen(v);
    case 13: case 14: case 15: case 16: return listing_print_gdb(v);
    default: return listing_print_range(v);
    }
    if (r != RES_OK) return r;
    return listing_blank_line();
}

// Takes the entry at *at apart (bounded by end) into var and moves *at to
// the byte after it; RES_OK or RES_INVALID_FILE.
static int16_t listing_entry(const uint8_t** at, const uint8_t* end, bool fixed_name, ListingVar* var) {
    const uint8_t* p = *at;
    if (end - p < 6) return RES_INVALID_FILE;
    uint16_t header = var_word(p);
    if (header < 4 || end - p < 4L + header) return RES_INVALID_FILE;
    int name_length = p[5];
    if (name_length > header - 4) return RES_INVALID_FILE;
    var->type = p[4];
    var->name = p + 6;
    var->name_length = name_length > VAR_NAME_MAX ? VAR_NAME_MAX : name_length;
    var->length = var_word(p + 2 + header);
    var->data = p + 4 + header;
    var->fixed_name = fixed_name;
    if (end - var->data < var->length) return RES_INVALID_FILE;
    if (!listing_printable(var->type)) return RES_INVALID_FILE;
    long extent = listing_extent(var);
    if (extent < 0 || extent > var->length) return RES_INVALID_FILE;
    *at = var->data + var->length;
    return RES_OK;
}

// The failure exit of a job: the printer is marked for initialisation.
static int16_t listing_failed() {
    g_printer_needs_init = 1;
    int16_t result = g_user_abort ? RES_ABORT : RES_PRINTER;
    abort_disarm();
    return result;
}

// Prints the variables from *at to end: all of them (group), or the first.
static int16_t listing_print_vars(const uint8_t** at, const uint8_t* end, bool group, bool fixed_name) {
    abort_arm();
    if (g_printer_needs_init) {
        if (printer_init() != 0) return listing_failed();
        g_printer_needs_init = 0;
    }
    for (;;) {
        ListingVar var;
        int16_t r = listing_entry(at, end, fixed_name, &var);
        if (r != RES_OK) {
            abort_disarm();
            return r;
        }
        if (listing_print_var(&var) != RES_OK) return listing_failed();
        if (!group || *at >= end) break;
    }
    abort_disarm();
    return RES_OK;
}

int16_t listing_print_file(const CoreContext& cx, const char* name, FileKind kind, DataBuffer& buffer) {
    int16_t r = read_var_file(cx, name, buffer);
    if (r != RES_OK) return r;
    const uint8_t* at = buffer + VF_DATA;
    const uint8_t* end = at + var_word(buffer + VF_LENGTH);
    bool group = kind == KIND_GROUP;
    return listing_print_vars(&at, end, group, group);
}

int16_t listing_print_entry(const uint8_t** at, const uint8_t* end) {
    const uint8_t* here = *at;
    int16_t r = listing_print_vars(&here, end, false, true);
    if (r == RES_OK) *at = here;
    return r;
}
