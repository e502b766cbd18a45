// listing_graph.cpp: the listings of graph databases (VarType 13 function,
// 14 polar, 15 parametric, 16 differential equation) and of the five range
// variables (23 to 27).
//
// Every label starts in column 9, so the variable's name in columns 0 to 7
// stands out on the left. A range line is 9 blanks, its label padded to 7
// characters, "= " and the number. A range block is a run of calculator
// reals; each layout knows where its values lie in the block and in which
// order they print. A graph database is: a word the listing does not print,
// the format byte, the range block (type 16: and two axis bytes), the
// equation count, and the equations: a number byte (bit 7: selected), token
// parts with their length words (two for parametric), and for type 16 an
// initial value whose first byte FFh means none.
#include <cstdio>
#include <cstring>

#include "core/calcreal.h"
#include "core/tokens.h"
#include "core/listing_line.h"
#include "core/range_labels.h"

// One value of a range block: its label (RangeLabel) and its offset in the block.
struct RangeValue {
    uint8_t label;
    uint8_t offset;
};

// The printed order of the block of each graph mode (0 function, 1 polar,
// 2 parametric, 3 differential equation), and of the ZRCL range.
static const RangeValue ORDER_FUNC[] = {{7, 0}, {8, 10}, {9, 20}, {10, 30}, {11, 40}, {12, 50}};
static const RangeValue ORDER_POL[] = {{0, 0},  {1, 10},  {2, 20},  {7, 30}, {8, 40},
                                       {9, 50}, {10, 60}, {11, 70}, {12, 80}};
static const RangeValue ORDER_PARAM[] = {{3, 0},  {4, 10},  {5, 20},  {7, 30}, {8, 40},
                                         {9, 50}, {10, 60}, {11, 70}, {12, 80}};
static const RangeValue ORDER_DIFEQ[] = {{3, 20}, {4, 30},  {5, 40},  {6, 10},   {7, 50}, {8, 60},
                                         {9, 70}, {10, 80}, {11, 90}, {12, 100}, {13, 0}};
static const RangeValue ORDER_ZRCL[] = {{0, 0},   {1, 10},  {2, 20},  {3, 40},  {4, 50},
                                        {5, 60},  {6, 30},  {7, 70},  {8, 80},  {9, 90},
                                        {10, 100}, {11, 110}, {12, 120}};

struct RangeOrder {
    const RangeValue* values;
    int count;
    int block_bytes;
};
static const RangeOrder MODE_ORDERS[4] = {{ORDER_FUNC, 6, 60}, {ORDER_POL, 9, 90}, {ORDER_PARAM, 9, 90},
                                          {ORDER_DIFEQ, 11, 110}};
static const RangeOrder ZRCL_ORDER = {ORDER_ZRCL, 13, 130};

static const char* const RANGE_NAMES[5] = {"Func", "Pol", "Param", "DifEq", "ZRCL"};
static const char* const MODE_TITLES[4] = {"Func", "Pol", "Param", "DifEq"};
static const char* const MODE_PREFIXES[4] = {"y", "r", "xt", "Q'"};

static constexpr uint8_t SELECTED_MARK = 0x7F;
static constexpr uint8_t NO_INITIAL_VALUE = 0xFF;

// Builds the range line of label index label for the value at value.
static void range_line(ListingLine& l, int label, const uint8_t* value) {
    listing_start(l, "         ");
    listing_append(l, range_labels_name(label));
    listing_pad_to(l, 9 + RANGE_LABEL_WIDTH);
    listing_append(l, "= ");
    CalcText text;
    listing_append(l, calcreal_format(value, text));
}

// Prints the range lines of a block in its printed order; the first line
// carries name when it is given.
static int16_t range_lines(ListingLine& l, const RangeOrder* order, const uint8_t* block, const char* name) {
    for (int i = 0; i < order->count; ++i) {
        range_line(l, order->values[i].label, block + order->values[i].offset);
        if (i == 0 && name) listing_put_name(l, reinterpret_cast<const uint8_t*>(name), static_cast<int>(std::strlen(name)));
        if (listing_print(l) != RES_OK) return RES_PRINTER;
    }
    return RES_OK;
}

// Where a range variable's values start, and their order.
static const RangeOrder* range_order(uint8_t type) { return type == 27 ? &ZRCL_ORDER : &MODE_ORDERS[type - 23]; }
static const uint8_t* range_block(const ListingVar* v) { return v->data + (v->type == 27 ? 2 : 3); }

int16_t listing_print_range(const ListingVar* v) {
    ListingLine& l = *v->out;
    char own[VAR_NAME_MAX + 1];
    std::memcpy(own, v->name, static_cast<size_t>(v->name_length));
    own[v->name_length] = '\0';
    const char* name = v->fixed_name ? RANGE_NAMES[v->type - 23] : own;
    if (range_lines(l, range_order(v->type), range_block(v), name) != RES_OK) return RES_PRINTER;
    return listing_blank_line(l);
}

// One equation of a graph database.
struct GdbEquation {
    uint8_t number;            // bit 7 selected, bits 6 to 0 its number
    const uint8_t* part[2];    // token parts (the second only for parametric)
    uint16_t part_length[2];
    const uint8_t* initial;    // differential equations: the initial value
};

// The layout of a graph database's data, found by walking it.
struct GdbLayout {
    int mode;
    uint8_t format;
    const uint8_t* block;
    uint8_t axis[2];
    int count;
    const uint8_t* equations;   // the first equation
    const uint8_t* end;         // the end of the data
};

// Reads the equation at p (bounded by end) into eq; gives the byte after
// it, or nullptr when it runs past end.
static const uint8_t* gdb_equation(int mode, const uint8_t* p, const uint8_t* end, GdbEquation* eq) {
    if (end - p < 1) return nullptr;
    eq->number = *p++;
    eq->part[1] = nullptr;
    eq->part_length[1] = 0;
    int parts = mode == 2 ? 2 : 1;
    for (int i = 0; i < parts; ++i) {
        if (end - p < 2) return nullptr;
        eq->part_length[i] = var_word(p);
        p += 2;
        if (end - p < eq->part_length[i]) return nullptr;
        eq->part[i] = p;
        p += eq->part_length[i];
    }
    eq->initial = nullptr;
    if (mode == 3) {
        if (end - p < CALC_REAL_SIZE) return nullptr;
        eq->initial = p;
        p += CALC_REAL_SIZE;
    }
    return p;
}

// Walks the database's data; gives the number of bytes it reads, or -1.
static long gdb_layout(const ListingVar* v, GdbLayout* g) {
    const uint8_t* p = v->data;
    const uint8_t* end = v->data + v->length;
    g->end = end;
    g->mode = v->type - 13;
    int axis_bytes = g->mode == 3 ? 2 : 0;
    long head = 2 + 1 + MODE_ORDERS[g->mode].block_bytes + axis_bytes + 1;
    if (end - p < head) return -1;
    g->format = p[2];
    g->block = p + 3;
    p = g->block + MODE_ORDERS[g->mode].block_bytes;
    g->axis[0] = g->axis[1] = 0;
    if (g->mode == 3) {
        g->axis[0] = p[0];
        g->axis[1] = p[1];
        p += 2;
    }
    g->count = *p++;
    g->equations = p;
    for (int i = 0; i < g->count; ++i) {
        GdbEquation eq;
        p = gdb_equation(g->mode, p, end, &eq);
        if (!p) return -1;
    }
    return p - v->data;
}

long listing_graph_extent(const ListingVar* v) {
    if (v->type >= 13 && v->type <= 16) {
        GdbLayout g;
        return gdb_layout(v, &g);
    }
    const RangeOrder* order = range_order(v->type);
    int last = 0;
    for (int i = 0; i < order->count; ++i) last = order->values[i].offset > last ? order->values[i].offset : last;
    return (range_block(v) - v->data) + last + CALC_REAL_SIZE;
}

// Prints one token part behind its label ("         y1=" and the like).
static int16_t gdb_part(ListingLine& l, const char* prefix, uint8_t number, const uint8_t* tokens, uint16_t length) {
    char label[24];
    std::snprintf(label, sizeof label, "         %s%d", prefix, number & 0x7F);
    listing_start(l, label);
    uint8_t sign = (number & 0x80) ? SELECTED_MARK : static_cast<uint8_t>('=');
    listing_append_bytes(l, &sign, 1);
    auto count = static_cast<uint16_t>(length ? tokens_detokenize(tokens, tokens + length, l.long_text, sizeof l.long_text) : 0);
    return listing_print_wrapped(l, count, l.len);
}

// The text after "x=" or "y=" for an axis byte of a differential equation.
static void gdb_axis_text(uint8_t axis, char* out, size_t size) {
    out[0] = '\0';
    if (axis == 0x00) std::snprintf(out, size, "t");
    else if (axis == 0x10) std::snprintf(out, size, "Q");
    else if (axis == 0x20) std::snprintf(out, size, "Q'");
    else if (axis >= 0x11 && axis <= 0x19) std::snprintf(out, size, "Q%d", axis - 0x10);
    else if (axis >= 0x21 && axis <= 0x29) std::snprintf(out, size, "Q'%d", axis - 0x20);
}

static int16_t gdb_initial_values_and_axes(ListingLine& l, const GdbLayout* g) {
    if (listing_blank_line(l) != RES_OK || listing_print_text(l, "         Initial Conditions") != RES_OK) return RES_PRINTER;
    const uint8_t* p = g->equations;
    for (int i = 0; i < g->count; ++i) {
        GdbEquation eq{};   // gdb_layout has walked these equations: each is whole
        p = gdb_equation(g->mode, p, g->end, &eq);
        char label[24];
        std::snprintf(label, sizeof label, "         QI%d=", eq.number & 0x7F);
        listing_start(l, label);
        CalcText initial;
        if (eq.initial[0] != NO_INITIAL_VALUE) listing_append(l, calcreal_format(eq.initial, initial));
        if (listing_print(l) != RES_OK) return RES_PRINTER;
    }
    if (listing_blank_line(l) != RES_OK || listing_print_text(l, "         Axes") != RES_OK) return RES_PRINTER;
    static const char* const axis_labels[2] = {"         x=", "         y="};
    for (int i = 0; i < 2; ++i) {
        char text[8];
        gdb_axis_text(g->axis[i], text, sizeof text);
        listing_start(l, axis_labels[i]);
        listing_append(l, text);
        if (listing_print(l) != RES_OK) return RES_PRINTER;
    }
    return RES_OK;
}

// One format setting: the bit of the format byte and its two words.
struct FormatSetting {
    uint8_t bit;
    const char* set;
    const char* clear;
};
static const FormatSetting FORMAT_GRAPH[] = {{3, "PolarGC", "RectGC"}, {4, "CoordOff", "CoordOn"},
                                             {0, "DrawDot", "DrawLine"}, {1, "SimulG", "SeqG"},
                                             {2, "GridOn", "GridOff"},   {5, "AxesOff", "AxesOn"},
                                             {6, "LabelOn", "LabelOff"}};
static const FormatSetting FORMAT_DIFEQ[] = {
    {4, "CoordOff", "CoordOn"}, {5, "AxesOff", "AxesOn"}, {2, "GridOn", "GridOff"}, {6, "LabelOn", "LabelOff"}};

static int16_t gdb_format_settings(ListingLine& l, int mode, uint8_t format) {
    if (listing_print_text(l, "         Format Settings") != RES_OK) return RES_PRINTER;
    const FormatSetting* settings = mode == 3 ? FORMAT_DIFEQ : FORMAT_GRAPH;
    int count = mode == 3 ? 4 : 7;
    for (int i = 0; i < count; ++i) {
        listing_start(l, "         ");
        listing_append(l, (format >> settings[i].bit) & 1 ? settings[i].set : settings[i].clear);
        if (listing_print(l) != RES_OK) return RES_PRINTER;
    }
    return RES_OK;
}

int16_t listing_print_gdb(const ListingVar* v) {
    ListingLine& l = *v->out;
    GdbLayout g;
    if (gdb_layout(v, &g) < 0) return RES_INVALID_FILE;   // measured before printing; cannot happen here

    char title[40];
    std::snprintf(title, sizeof title, "         %s Graph Database", MODE_TITLES[g.mode]);
    listing_start(l, title);
    listing_put_name(l, v->name, v->name_length);
    if (listing_print(l) != RES_OK || listing_blank_line(l) != RES_OK || listing_print_text(l, "         Equations") != RES_OK)
        return RES_PRINTER;

    const uint8_t* p = g.equations;
    for (int i = 0; i < g.count; ++i) {
        GdbEquation eq{};   // gdb_layout has walked these equations: each is whole
        p = gdb_equation(g.mode, p, g.end, &eq);
        if (gdb_part(l, MODE_PREFIXES[g.mode], eq.number, eq.part[0], eq.part_length[0]) != RES_OK) return RES_PRINTER;
        if (g.mode == 2 && gdb_part(l, "yt", eq.number, eq.part[1], eq.part_length[1]) != RES_OK) return RES_PRINTER;
    }
    if (g.mode == 3 && gdb_initial_values_and_axes(l, &g) != RES_OK) return RES_PRINTER;

    if (listing_blank_line(l) != RES_OK || listing_print_text(l, "         Ranges") != RES_OK) return RES_PRINTER;
    if (range_lines(l, &MODE_ORDERS[g.mode], g.block, nullptr) != RES_OK) return RES_PRINTER;
    if (listing_blank_line(l) != RES_OK) return RES_PRINTER;
    if (gdb_format_settings(l, g.mode, g.format) != RES_OK) return RES_PRINTER;
    return listing_blank_line(l);
}
