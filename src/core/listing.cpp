// listing.cpp: listing_print_file and listing_print_entry, the line buffer and the layouts of numbers,
// lists, vectors, matrices, strings, equations, programs and images.
//
// A file is read whole into the DataBuffer (varfile_read checks it) and
// its entries are printed from memory; a variable from memory is printed
// where it lies. Each entry is taken apart by its own header and length
// words, and before anything of a variable is printed its layout's reading
// is measured against its data length, so a malformed count or length never
// makes the listing read past the entry. Any printer failure ends the job
// at once through the failure exit: the printer is marked for
// initialisation, and the result tells a user abort from a printer error.
#include "core/listing.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/calcreal.h"
#include "core/tokens.h"
#include "core/listing_line.h"
#include "core/printer.h"
#include "core/printer_image.h"
#include "platform/keyboard.h"

static constexpr int WRAP_INDENT = 12;
static constexpr int LIMIT_ELEMENT = 74;    // an element that is not the last
static constexpr int LIMIT_LAST = 72;       // the last of a list or vector, the last of a matrix row
static constexpr int LIMIT_MATRIX_END = 70; // the very last element of a matrix
static_assert(PICTURE_DATA_BYTES == 63 * PRINT_SOURCE_ROW_BYTES);
static constexpr int SCREEN_BYTES = 64 * PRINT_SOURCE_ROW_BYTES;    // 1024

void listing_start(ListingLine& l, const char* text) {
    l.len = 0;
    listing_append(l, text);
}

void listing_append_bytes(ListingLine& l, const uint8_t* bytes, int length) {
    for (int i = 0; i < length && l.len < LISTING_LINE_SIZE; ++i) l.text[l.len++] = bytes[i];
}

void listing_append(ListingLine& l, const char* text) {
    listing_append_bytes(l, reinterpret_cast<const uint8_t*>(text), static_cast<int>(std::strlen(text)));
}

void listing_put_name(ListingLine& l, const uint8_t* name, int length) {
    if (length > VAR_NAME_MAX) length = VAR_NAME_MAX;
    for (int i = 0; i < length; ++i) l.text[i] = name[i];
    if (l.len < length) l.len = length;
}

void listing_pad_to(ListingLine& l, int col) {
    while (l.len < col && l.len < LISTING_LINE_SIZE) l.text[l.len++] = ' ';
}

int16_t listing_print(ListingLine& l) {
    int n = l.len < LISTING_WIDTH ? l.len : LISTING_WIDTH;
    return printer_text_line(*l.printer, l.text, n) == 0 ? RES_OK : RES_PRINTER;
}

int16_t listing_print_text(ListingLine& l, const char* text) {
    listing_start(l, text);
    return listing_print(l);
}

int16_t listing_blank_line(ListingLine& l) { return printer_line_feed(*l.printer) == 0 ? RES_OK : RES_PRINTER; }

int16_t listing_print_wrapped(ListingLine& l, uint16_t count, int start_col) {
    if (start_col < 0) start_col = 0;
    if (start_col >= LISTING_WIDTH) start_col = LISTING_WIDTH - 1;
    int col = start_col;
    bool wrapped = false;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t c = i < LISTING_TEXT_MAX ? l.long_text[i] : 0;
        if (c == CALC_LINE_END) {
            l.len = col;
            if (!wrapped && listing_print(l) != RES_OK) return RES_PRINTER;
            l.text[0] = ':';
            col = start_col;
            wrapped = false;
            continue;
        }
        l.text[col++] = c;
        wrapped = false;
        if (col == LISTING_WIDTH) {
            l.len = col;
            if (listing_print(l) != RES_OK) return RES_PRINTER;
            std::memset(l.text, ' ', static_cast<size_t>(start_col));
            col = start_col;
            wrapped = true;
        }
    }
    l.len = col;
    return listing_print(l);
}

// Builds the item of one element into l.item: " x" or " (re,im)".
static void listing_item(ListingLine& l, const uint8_t* element, bool complex) {
    CalcText real;
    if (!complex) {
        std::snprintf(l.item, sizeof l.item, " %s", calcreal_format(element, real));
        return;
    }
    CalcText imaginary;
    std::snprintf(l.item, sizeof l.item, " (%s,%s)", calcreal_format(element, real),
                  calcreal_format(element + CALC_REAL_SIZE, imaginary));
}

// Appends the item, printing the line first and going on behind 12 blanks
// when the line would grow beyond limit.
static int16_t listing_add_item(ListingLine& l, int limit) {
    int n = static_cast<int>(std::strlen(l.item));
    if (l.len + n > limit) {
        if (listing_print(l) != RES_OK) return RES_PRINTER;
        listing_start(l, "");
        listing_pad_to(l, WRAP_INDENT);
    }
    listing_append(l, l.item);
    return RES_OK;
}

// Elements are 10 bytes for the real and 20 for the complex code of a pair.
static int element_size(uint8_t type) { return (type & 1) ? 2 * CALC_REAL_SIZE : CALC_REAL_SIZE; }

static int16_t layout_number(const ListingVar* v) {
    ListingLine& l = *v->out;
    bool complex = v->type == 1 || v->type == 9;
    listing_start(l, complex ? "          (" : "          ");
    listing_put_name(l, v->name, v->name_length);
    CalcText text;
    if (!complex) {
        listing_append(l, calcreal_format(v->data, text));
        return listing_print(l);
    }
    listing_append(l, calcreal_format(v->data, text));
    listing_append(l, ",");
    listing_append(l, calcreal_format(v->data + CALC_REAL_SIZE, text));
    listing_append(l, ")");
    return listing_print(l);
}

// A list (braces) or a vector (brackets) of n elements from elements on.
static int16_t layout_sequence(const ListingVar* v, const uint8_t* elements, int n, bool list) {
    ListingLine& l = *v->out;
    if (n == 0 && !list) return RES_OK;   // an empty vector prints only its blank line
    listing_start(l, list ? "          {" : "          [");
    listing_put_name(l, v->name, v->name_length);
    bool complex = v->type & 1;
    for (int i = 0; i < n; ++i) {
        listing_item(l, elements + i * element_size(v->type), complex);
        if (listing_add_item(l, i == n - 1 ? LIMIT_LAST : LIMIT_ELEMENT) != RES_OK) return RES_PRINTER;
    }
    listing_append(l, list ? " }" : " ]");
    return listing_print(l);
}

static int16_t layout_matrix(const ListingVar* v) {
    ListingLine& l = *v->out;
    int cols = v->data[0], rows = v->data[1];
    if (cols == 0 || rows == 0) return RES_OK;
    const uint8_t* element = v->data + 2;
    bool complex = v->type & 1;
    for (int r = 0; r < rows; ++r) {
        bool last_row = r == rows - 1;
        if (r == 0) {
            listing_start(l, "          [[");
            listing_put_name(l, v->name, v->name_length);
        } else {
            listing_start(l, "           [");
        }
        for (int c = 0; c < cols; ++c, element += element_size(v->type)) {
            int limit = LIMIT_ELEMENT;
            if (c == cols - 1) limit = last_row ? LIMIT_MATRIX_END : LIMIT_LAST;
            listing_item(l, element, complex);
            if (listing_add_item(l, limit) != RES_OK) return RES_PRINTER;
        }
        listing_append(l, last_row ? " ]]" : " ]");
        if (listing_print(l) != RES_OK) return RES_PRINTER;
    }
    return RES_OK;
}

static int16_t layout_string(const ListingVar* v) {
    ListingLine& l = *v->out;
    uint16_t length = var_word(v->data);
    listing_start(l, "         \"");
    listing_put_name(l, v->name, v->name_length);
    for (uint16_t i = 0; i < length; ++i) {
        listing_append_bytes(l, v->data + 2 + i, 1);
        if (l.len == LISTING_WIDTH) {
            if (listing_print(l) != RES_OK) return RES_PRINTER;
            listing_start(l, "         ");
        }
    }
    listing_append(l, "\"");
    return listing_print(l);
}

static int16_t layout_equation(const ListingVar* v) {
    ListingLine& l = *v->out;
    uint16_t length = var_word(v->data);
    listing_start(l, "        = ");
    listing_put_name(l, v->name, v->name_length);
    auto count = static_cast<uint16_t>(tokens_detokenize(v->data + 2, v->data + 2 + length, l.long_text, sizeof l.long_text));
    return listing_print_wrapped(l, count, 10);
}

static int16_t layout_program(const ListingVar* v) {
    ListingLine& l = *v->out;
    uint16_t length = var_word(v->data);
    listing_start(l, " PROGRAM: ");
    listing_append_bytes(l, v->name, v->name_length);
    if (listing_print(l) != RES_OK) return RES_PRINTER;
    uint16_t count = 0;
    if (length > 0 && v->data[2] == 0x00) {
        count = static_cast<uint16_t>(std::min<size_t>(length - 1u, sizeof l.long_text));
        std::memcpy(l.long_text, v->data + 3, count);
    } else if (length > 0) {
        count = static_cast<uint16_t>(tokens_detokenize(v->data + 2, v->data + 2 + length, l.long_text, sizeof l.long_text));
    }
    l.text[0] = ':';
    l.len = 1;
    return listing_print_wrapped(l, count, 1);
}

// Prints the framed image now in the PrintImage, small; RES_OK or RES_PRINTER.
static int16_t layout_image_print(ListingLine& l) {
    return printer_image_print(*l.printer, l.image, 0) == 0 ? RES_OK : RES_PRINTER;
}

static int16_t layout_picture(const ListingVar* v) {
    ListingLine& l = *v->out;
    // The page check: a picture needs 14 lines (its name, 12 for the image, the line feed).
    if (l.printer->lines_on_page + 14 > 56) {
        if (printer_page_end(*l.printer) != 0) return RES_PRINTER;
        l.printer->lines_on_page = 0;
    }
    l.printer->lines_on_page = static_cast<int16_t>(l.printer->lines_on_page + 12);
    listing_start(l, "");
    listing_put_name(l, v->name, v->name_length);
    listing_pad_to(l, VAR_NAME_MAX);
    if (listing_print(l) != RES_OK) return RES_PRINTER;
    printer_image_build(v->data + 2, 0, &l.image);
    return layout_image_print(l);
}

static int16_t layout_screen(const ListingVar* v) {
    ListingLine& l = *v->out;
    if (listing_print_text(l, "PrtScrn") != RES_OK) return RES_PRINTER;
    printer_image_build(v->data, 1, &l.image);
    return layout_image_print(l);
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
    ListingLine& l = *v->out;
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
    return listing_blank_line(l);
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
static int16_t listing_failed(Printer& printer) {
    printer.needs_init = true;
    int16_t result = g_user_abort ? RES_ABORT : RES_PRINTER;
    kbd_abort_disarm();
    return result;
}

// Prints the variables from *at to end on printer: all of them (group), or the first.
static int16_t listing_print_vars(Printer& printer, const uint8_t** at, const uint8_t* end, bool group,
                                  bool fixed_name) {
    kbd_abort_arm();
    if (printer_init_if_needed(printer) != 0) return listing_failed(printer);
    ListingLine line{};
    line.printer = &printer;
    for (;;) {
        ListingVar var;
        int16_t r = listing_entry(at, end, fixed_name, &var);
        if (r != RES_OK) {
            kbd_abort_disarm();
            return r;
        }
        var.out = &line;
        if (listing_print_var(&var) != RES_OK) return listing_failed(printer);
        if (!group || *at >= end) break;
    }
    kbd_abort_disarm();
    return RES_OK;
}

int16_t listing_print_file(const CoreContext& cx, const char* name, FileKind kind, DataBuffer& buffer) {
    int16_t r = varfile_read(cx, name, buffer);
    if (r != RES_OK) return r;
    if (!cx.printer) return RES_PRINTER;   // nothing to print on
    const uint8_t* at = buffer + VF_DATA;
    const uint8_t* end = at + var_word(buffer + VF_LENGTH);
    bool group = kind == KIND_GROUP;
    return listing_print_vars(*cx.printer, &at, end, group, group);
}

int16_t listing_print_entry(Printer& printer, const uint8_t** at, const uint8_t* end) {
    const uint8_t* here = *at;
    int16_t r = listing_print_vars(printer, &here, end, false, true);
    if (r == RES_OK) *at = here;
    return r;
}
