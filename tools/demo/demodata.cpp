// demodata.cpp: the sample variables, built from their data layouts.
//
// Each sample is made in a small byte builder: numbers through calcnum
// (10-byte decimal reals), programs and equations as token bytes, graph
// databases and ranges from their fixed layouts. The data of a variable is
// what follows the second copy of its data length in the entry; lists,
// strings, equations, programs, pictures, graph databases and ranges start
// that data with a 16-bit word of their own (a count or a length).
#include "demodata.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "calcnum.h"
#include "lcdsample.h"
#include "varimage.h"

// A byte builder over a fixed buffer; overflow is remembered, not written.
struct DemoBytes {
    uint8_t b[4096];
    size_t n;
    bool overflow;
};

static void demo_byte(DemoBytes* d, uint8_t v)
{
    if (d->n >= sizeof d->b) {
        d->overflow = true;
        return;
    }
    d->b[d->n++] = v;
}

static void demo_word(DemoBytes* d, uint16_t v)
{
    demo_byte(d, static_cast<uint8_t>(v & 0xFF));
    demo_byte(d, static_cast<uint8_t>(v >> 8));
}

static void demo_text(DemoBytes* d, const char* s)
{
    for (; *s; s++)
        demo_byte(d, static_cast<uint8_t>(*s));
}

// A real from text; the sample texts are fixed, so a bad one is a bug that
// marks the builder as overflowed and fails the whole make.
static void demo_real(DemoBytes* d, const char* text)
{
    uint8_t r[CALCNUM_SIZE];
    if (!calcnum_from_text(text, r)) {
        d->overflow = true;
        return;
    }
    for (uint8_t v : r)
        demo_byte(d, v);
}

static void demo_reals(DemoBytes* d, const char* const* texts, size_t count)
{
    for (size_t i = 0; i < count; i++)
        demo_real(d, texts[i]);
}

// The parts of complex values: reals whose flags also have bit 0 set, as
// the calculator marks every part of a complex value (and the ASCII import
// writes them).
static void demo_complex_parts(DemoBytes* d, const char* const* texts, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        demo_real(d, texts[i]);
        if (!d->overflow)
            d->b[d->n - CALCNUM_SIZE] |= 0x01;
    }
}

// Patches the word at offset with the number of bytes that follow it.
static void demo_patch_rest(DemoBytes* d, size_t offset)
{
    if (d->overflow || offset + 2 > d->n)
        return;
    varimage_put_word(d->b + offset, static_cast<uint16_t>(d->n - offset - 2));
}

// Token helpers: a name of 1 to 8 characters, a number or literal text, a
// string literal.
static void tok_name(DemoBytes* d, const char* name)
{
    demo_byte(d, static_cast<uint8_t>(0x32 + strlen(name)));
    demo_text(d, name);
}

static void tok_literal(DemoBytes* d, const char* text)
{
    demo_byte(d, 0x44);
    demo_text(d, text);
    demo_byte(d, 0);
}

static void tok_string(DemoBytes* d, const char* text)
{
    demo_byte(d, 0x2D);
    demo_text(d, text);
    demo_byte(d, 0);
}

enum : uint8_t {
    TK_STORE = 0x0B, TK_OPEN = 0x10, TK_CLOSE = 0x11, TK_PI = 0x42, TK_SQUARE = 0x4A,
    TK_LESS = 0x51, TK_PLUS = 0x60, TK_MINUS = 0x61, TK_LINE = 0x6F, TK_DIV = 0x71,
    TK_NEG = 0xA1, TK_SIN = 0xAA, TK_COS = 0xAC, TK_IF = 0xD8, TK_LBL = 0xE0,
    TK_GOTO = 0xE1, TK_DISP = 0xE9, TK_CLLCD = 0xEC, TK_POWER = 0xF0,
};

// An equation's tokens: sin x+x^2/4, the selected first function.
static void tok_sine_plus_parabola(DemoBytes* d)
{
    demo_byte(d, TK_SIN);
    tok_name(d, "x");
    demo_byte(d, TK_PLUS);
    tok_name(d, "x");
    demo_byte(d, TK_SQUARE);
    demo_byte(d, TK_DIV);
    tok_literal(d, "4");
}

// A token part with its 16-bit length in front.
static void demo_token_part(DemoBytes* d, void (*tokens)(DemoBytes*))
{
    size_t at = d->n;
    demo_word(d, 0);
    tokens(d);
    demo_patch_rest(d, at);
}

static void tok_sin_x(DemoBytes* d) { demo_byte(d, TK_SIN); tok_name(d, "x"); }
static void tok_quarter_square(DemoBytes* d)
{
    tok_name(d, "x");
    demo_byte(d, TK_SQUARE);
    demo_byte(d, TK_DIV);
    tok_literal(d, "4");
}
static void tok_polar(DemoBytes* d)
{
    tok_literal(d, "2");
    demo_byte(d, TK_COS);
    demo_byte(d, 0x33);   // the one-letter name theta, a calculator character
    demo_byte(d, 0xC1);
}
static void tok_cos_t(DemoBytes* d) { demo_byte(d, TK_COS); tok_name(d, "t"); }
static void tok_sin_t(DemoBytes* d) { demo_byte(d, TK_SIN); tok_name(d, "t"); }
static void tok_decay(DemoBytes* d) { demo_byte(d, TK_NEG); tok_name(d, "Q1"); }
static void tok_growth(DemoBytes* d) { tok_name(d, "Q1"); demo_byte(d, TK_MINUS); tok_name(d, "Q2"); }
static void tok_cubic(DemoBytes* d)
{
    tok_name(d, "x");
    demo_byte(d, TK_POWER);
    tok_literal(d, "3");
    demo_byte(d, TK_MINUS);
    tok_literal(d, "2");
    tok_name(d, "x");
}

// The counting program: lines separated by the line-end token.
static void tok_count_program(DemoBytes* d)
{
    demo_byte(d, TK_CLLCD);
    demo_byte(d, TK_LINE);
    tok_literal(d, "0");
    demo_byte(d, TK_STORE);
    tok_name(d, "A");
    demo_byte(d, TK_LINE);
    demo_byte(d, TK_LBL);
    demo_text(d, "TOP");
    demo_byte(d, 0);
    demo_byte(d, TK_LINE);
    tok_name(d, "A");
    demo_byte(d, TK_PLUS);
    tok_literal(d, "1");
    demo_byte(d, TK_STORE);
    tok_name(d, "A");
    demo_byte(d, TK_LINE);
    demo_byte(d, TK_DISP);
    tok_name(d, "A");
    demo_byte(d, TK_LINE);
    demo_byte(d, TK_IF);
    tok_name(d, "A");
    demo_byte(d, TK_LESS);
    tok_literal(d, "5");
    demo_byte(d, TK_LINE);
    demo_byte(d, TK_GOTO);
    demo_byte(d, 0x00);
    demo_byte(d, 0x00);
    demo_byte(d, 0xFF);
    demo_text(d, "TOP");
    demo_byte(d, 0);
    demo_byte(d, TK_LINE);
    demo_byte(d, TK_SIN);
    demo_byte(d, TK_OPEN);
    demo_byte(d, TK_PI);
    demo_byte(d, TK_DIV);
    tok_literal(d, "4");
    demo_byte(d, TK_CLOSE);
    demo_byte(d, TK_STORE);
    tok_name(d, "B");
    demo_byte(d, TK_LINE);
    demo_byte(d, TK_DISP);
    tok_string(d, "DONE");
}

static void tok_hello_program(DemoBytes* d)
{
    demo_byte(d, TK_CLLCD);
    demo_byte(d, TK_LINE);
    demo_byte(d, TK_DISP);
    tok_string(d, "HELLO FROM");
    demo_byte(d, TK_LINE);
    demo_byte(d, TK_DISP);
    tok_string(d, "THE VX-47");
}

// One sample variable: where its file goes, its type and name, its data.
struct DemoVar {
    const char* file;     // file name in its directory, nullptr = group/backup member only
    uint8_t type;
    const char* name;
    void (*build)(DemoBytes*);
};

static const char* const demo_std_range[6] = {"-10", "10", "1", "-10", "10", "1"};
static const char* const demo_trig_range[6] = {"-6.28318530718", "6.28318530718",
                                               "1.57079632679", "-4", "4", "1"};

static void data_real_pi(DemoBytes* d) { demo_real(d, "3.1415926535898"); }
static void data_real_avogadro(DemoBytes* d) { demo_real(d, "6.02214076e23"); }
static void data_real_x(DemoBytes* d) { demo_real(d, "42"); }
static void data_complex_z(DemoBytes* d)
{
    static const char* const v[2] = {"1.5", "-2"};
    demo_complex_parts(d, v, 2);
}
static void data_complex_w(DemoBytes* d)
{
    static const char* const v[2] = {"-1", "1.5"};
    demo_complex_parts(d, v, 2);
}
static void data_const_g(DemoBytes* d) { demo_real(d, "9.80665"); }
static void data_const_i(DemoBytes* d)
{
    static const char* const v[2] = {"0", "1"};
    demo_complex_parts(d, v, 2);
}

static void data_vector(DemoBytes* d)
{
    static const char* const v[3] = {"1.5", "2.5", "3.5"};
    demo_byte(d, 1);   // a vector's first byte, 01h as the import writes it
    demo_byte(d, 3);
    demo_reals(d, v, 3);
}
static void data_vector_unit(DemoBytes* d)
{
    static const char* const v[3] = {"0", "1", "0"};
    demo_byte(d, 1);
    demo_byte(d, 3);
    demo_reals(d, v, 3);
}
static void data_complex_vector(DemoBytes* d)
{
    static const char* const v[4] = {"1", "2", "3", "-4"};
    demo_byte(d, 1);
    demo_byte(d, 2);
    demo_complex_parts(d, v, 4);
}
static void data_list(DemoBytes* d)
{
    static const char* const v[3] = {"1", "2.5", "-3"};
    demo_word(d, 3);
    demo_reals(d, v, 3);
}
static void data_list_tens(DemoBytes* d)
{
    static const char* const v[4] = {"10", "20", "30", "40"};
    demo_word(d, 4);
    demo_reals(d, v, 4);
}
static void data_complex_list(DemoBytes* d)
{
    static const char* const v[4] = {"0", "1", "2", ".5"};
    demo_word(d, 2);
    demo_complex_parts(d, v, 4);
}
static void data_list_squares(DemoBytes* d)
{
    demo_word(d, 30);
    for (int i = 1; i <= 30; i++) {
        char text[8];
        snprintf(text, sizeof text, "%d", i * i);
        demo_real(d, text);
    }
}
static void data_matrix(DemoBytes* d)
{
    static const char* const v[4] = {"1", "2", "3", "4"};
    demo_byte(d, 2);
    demo_byte(d, 2);
    demo_reals(d, v, 4);
}
static void data_identity(DemoBytes* d)
{
    static const char* const v[9] = {"1", "0", "0", "0", "1", "0", "0", "0", "1"};
    demo_byte(d, 3);
    demo_byte(d, 3);
    demo_reals(d, v, 9);
}
static void data_complex_matrix(DemoBytes* d)
{
    static const char* const v[8] = {"1", "1", "0", "-1", "2", "0", ".5", ".25"};
    demo_byte(d, 2);
    demo_byte(d, 2);
    demo_complex_parts(d, v, 8);
}
static void data_equation(DemoBytes* d) { demo_token_part(d, tok_sine_plus_parabola); }
static void data_equation_cubic(DemoBytes* d) { demo_token_part(d, tok_cubic); }
static void data_string(DemoBytes* d)
{
    demo_word(d, 11);
    demo_text(d, "HELLO WORLD");
}
static void data_string_msg(DemoBytes* d)
{
    demo_word(d, 15);
    demo_text(d, "SENT FROM VX-47");
}
static void data_program_count(DemoBytes* d) { demo_token_part(d, tok_count_program); }
static void data_program_hello(DemoBytes* d) { demo_token_part(d, tok_hello_program); }
static void data_program_plain(DemoBytes* d)
{
    static const char text[] = "REMEMBER: CHARGE THE BATTERIES";
    demo_word(d, static_cast<uint16_t>(1 + strlen(text)));
    demo_byte(d, 0x00);   // a plain-text program starts with a zero byte
    demo_text(d, text);
}
static void data_picture(DemoBytes* d)
{
    uint8_t image[LCDSAMPLE_PICTURE_BYTES];
    lcdsample_picture(image);
    demo_word(d, LCDSAMPLE_PICTURE_BYTES);
    for (uint8_t v : image)
        demo_byte(d, v);
}
static void data_picture_screen(DemoBytes* d)
{
    uint8_t image[LCDSAMPLE_BYTES];
    lcdsample_screen(image);
    demo_word(d, LCDSAMPLE_PICTURE_BYTES);
    for (size_t i = 0; i < LCDSAMPLE_PICTURE_BYTES; i++)
        demo_byte(d, image[i]);
}

// One graph-database equation: its number byte (bit 7 = selected) and tokens.
static void demo_gdb_equation(DemoBytes* d, uint8_t number, void (*tokens)(DemoBytes*))
{
    demo_byte(d, number);
    demo_token_part(d, tokens);
}

static void data_gdb_func(DemoBytes* d)
{
    demo_word(d, 0);
    demo_byte(d, 0x44);                        // GridOn, LabelOn
    demo_reals(d, demo_std_range, 6);
    demo_byte(d, 2);
    demo_gdb_equation(d, 0x81, tok_sin_x);
    demo_gdb_equation(d, 0x02, tok_quarter_square);
    demo_patch_rest(d, 0);
}
static void data_gdb_polar(DemoBytes* d)
{
    static const char* const theta[3] = {"0", "6.28318530718", ".130899693899"};
    demo_word(d, 0);
    demo_byte(d, 0x08);                        // PolarGC
    demo_reals(d, theta, 3);
    demo_reals(d, demo_trig_range, 6);
    demo_byte(d, 1);
    demo_gdb_equation(d, 0x81, tok_polar);
    demo_patch_rest(d, 0);
}
static void data_gdb_param(DemoBytes* d)
{
    static const char* const t[3] = {"0", "6.28318530718", ".130899693899"};
    demo_word(d, 0);
    demo_byte(d, 0x01);                        // DrawDot
    demo_reals(d, t, 3);
    demo_reals(d, demo_trig_range, 6);
    demo_byte(d, 1);
    demo_byte(d, 0x81);
    demo_token_part(d, tok_cos_t);             // the x part, then the y part
    demo_token_part(d, tok_sin_t);
    demo_patch_rest(d, 0);
}
static void data_gdb_difeq(DemoBytes* d)
{
    static const char* const head[5] = {".001", "0", "0", "10", ".1"};
    demo_word(d, 0);
    demo_byte(d, 0x10);                        // CoordOff
    demo_reals(d, head, 5);                    // difTol, tPlot, tMin, tMax, tStep
    demo_reals(d, demo_std_range, 6);
    demo_byte(d, 0x00);                        // x axis: t
    demo_byte(d, 0x11);                        // y axis: Q1
    demo_byte(d, 2);
    demo_gdb_equation(d, 0x81, tok_decay);
    demo_real(d, "1");                         // initial value of Q1
    demo_gdb_equation(d, 0x02, tok_growth);
    demo_byte(d, 0xFF);                        // Q2 has no initial value
    for (int i = 0; i < 9; i++)
        demo_byte(d, 0);
    demo_patch_rest(d, 0);
}

// Ranges: a leading word (the length of the rest), for types 23 to 26 a
// byte, then the values, then the type's trailing bytes.
static void data_range_func(DemoBytes* d)
{
    demo_word(d, 0);
    demo_byte(d, 0);
    demo_reals(d, demo_std_range, 6);
    for (int i = 0; i < 20; i++)
        demo_byte(d, 0);
    demo_patch_rest(d, 0);
}
static void data_range_polar(DemoBytes* d)
{
    static const char* const theta[3] = {"0", "6.28318530718", ".130899693899"};
    demo_word(d, 0);
    demo_byte(d, 0);
    demo_reals(d, theta, 3);
    demo_reals(d, demo_std_range, 6);
    demo_patch_rest(d, 0);
}
static void data_range_param(DemoBytes* d)
{
    static const char* const t[3] = {"0", "6.28318530718", ".130899693899"};
    demo_word(d, 0);
    demo_byte(d, 0);
    demo_reals(d, t, 3);
    demo_reals(d, demo_trig_range, 6);
    demo_patch_rest(d, 0);
}
static void data_range_difeq(DemoBytes* d)
{
    static const char* const head[5] = {".001", "0", "0", "10", ".1"};
    demo_word(d, 0);
    demo_byte(d, 0);
    demo_reals(d, head, 5);
    demo_reals(d, demo_std_range, 6);
    demo_byte(d, 0);
    demo_byte(d, 0);
    demo_patch_rest(d, 0);
}
static void data_range_zrcl(DemoBytes* d)
{
    static const char* const head[7] = {"0", "6.28318530718", ".130899693899", "0", "0",
                                        "6.28318530718", ".130899693899"};
    demo_word(d, 0);
    demo_reals(d, head, 7);                    // θMin, θMax, θStep, tPlot, tMin, tMax, tStep
    demo_reals(d, demo_trig_range, 6);
    demo_patch_rest(d, 0);
}

// The PC's sample data directory: one file of every kind.
static const DemoVar demo_pc_vars[] = {
    {"A.47N", 0, "A", data_real_pi},
    {"AVOGADRO.47N", 0, "AVOGADRO", data_real_avogadro},
    {"Z.47C", 1, "Z", data_complex_z},
    {"V.47V", 2, "V", data_vector},
    {"CV.47V", 3, "CV", data_complex_vector},
    {"L1.47L", 4, "L1", data_list},
    {"CL.47L", 5, "CL", data_complex_list},
    {"SQUARES.47L", 4, "SQUARES", data_list_squares},
    {"MAT.47M", 6, "MAT", data_matrix},
    {"CMAT.47M", 7, "CMAT", data_complex_matrix},
    {"G.47K", 8, "G", data_const_g},
    {"CI.47K", 9, "CI", data_const_i},
    {"EQ.47E", 10, "EQ", data_equation},
    {"S.47S", 12, "S", data_string},
    {"GFUNC.47D", 13, "GFUNC", data_gdb_func},
    {"GPOL.47D", 14, "GPOL", data_gdb_polar},
    {"GPARAM.47D", 15, "GPARAM", data_gdb_param},
    {"GDIFEQ.47D", 16, "GDIFEQ", data_gdb_difeq},
    {"PIC1.47I", 17, "PIC1", data_picture},
    {"COUNT.47P", 18, "COUNT", data_program_count},
    {"NOTES.47P", 18, "NOTES", data_program_plain},
    {"FUNC.47R", 23, "Func", data_range_func},
    {"POLAR.47R", 24, "Polar", data_range_polar},
    {"PARAM.47R", 25, "Param", data_range_param},
    {"DIFEQ.47R", 26, "DifEq", data_range_difeq},
    {"ZRCL.47R", 27, "ZRCL", data_range_zrcl},
};

// Members of the sample group file DEMO.47G (taken from the list above).
static const char* const demo_group_members[] = {"A", "Z", "L1", "S", "MAT"};

// The calculator's own sample memory (the simulator loads these).
static const DemoVar demo_calc_vars[] = {
    {"X.47N", 0, "X", data_real_x},
    {"W.47C", 1, "W", data_complex_w},
    {"L2.47L", 4, "L2", data_list_tens},
    {"VEC2.47V", 2, "VEC2", data_vector_unit},
    {"M2.47M", 6, "M2", data_identity},
    {"MSG.47S", 12, "MSG", data_string_msg},
    {"FX.47E", 10, "FX", data_equation_cubic},
    {"HELLO.47P", 18, "HELLO", data_program_hello},
    {"PIC2.47I", 17, "PIC2", data_picture_screen},
};

// A section buffer big enough for any sample set.
struct DemoSection {
    uint8_t b[16384];
    size_t n;
};

// Appends the entry of one sample to a section; false on overflow.
static bool demo_append_var(DemoSection* s, const DemoVar& var)
{
    DemoBytes data = {};
    var.build(&data);
    if (data.overflow)
        return false;
    size_t size = varimage_entry(s->b + s->n, sizeof s->b - s->n, var.type,
                                 reinterpret_cast<const uint8_t*>(var.name), strlen(var.name),
                                 data.b, data.n);
    s->n += size;
    return size != 0;
}

static int demo_fail(char* err, size_t err_size, const char* what, const char* path)
{
    snprintf(err, err_size, "%s %s: %s", what, path, errno ? strerror(errno) : "bad sample");
    return -1;
}

// Writes a section as the file dir/name. Every comment carries the same
// fixed date, so that the files are the same on every run. Gives 0 or -1.
static int demo_write(const char* dir, const char* name, const DemoSection* s,
                      const char* kind_word, char* err, size_t err_size)
{
    static uint8_t image[sizeof DemoSection::b + VARIMAGE_OVERHEAD];
    char path[4096];
    char comment[VARIMAGE_COMMENT + 1];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    varimage_comment(comment, kind_word, 11, 8, 93, 11, 42);
    size_t len = varimage_file(image, sizeof image, comment, s->b, s->n);
    errno = 0;
    if (len == 0)
        return demo_fail(err, err_size, "cannot build", path);
    if (varimage_write_file(path, image, len) != 0)
        return demo_fail(err, err_size, "cannot write", path);
    return 0;
}

static int demo_write_vars(const char* dir, const DemoVar* vars, size_t count, char* err,
                           size_t err_size)
{
    for (size_t i = 0; i < count; i++) {
        DemoSection s = {};
        errno = 0;
        if (!demo_append_var(&s, vars[i]))
            return demo_fail(err, err_size, "cannot build", vars[i].file);
        if (demo_write(dir, vars[i].file, &s, varimage_kind_word(vars[i].type), err,
                       err_size) != 0)
            return -1;
    }
    return 0;
}

static int demo_write_group(const char* dir, char* err, size_t err_size)
{
    DemoSection s = {};
    for (const char* member : demo_group_members) {
        for (const DemoVar& var : demo_pc_vars) {
            errno = 0;
            if (strcmp(var.name, member) == 0 && !demo_append_var(&s, var))
                return demo_fail(err, err_size, "cannot build", "DEMO.47G");
        }
    }
    return demo_write(dir, "DEMO.47G", &s, "Grouped", err, err_size);
}

// A backup: the calculator's header (the first block's length, type 0x1D,
// the lengths of blocks two and three, the memory's start address), then
// three blocks: mode settings, the variable entries, free memory.
static int demo_write_backup(const char* dir, const char* name, const DemoVar* vars,
                             size_t count, char* err, size_t err_size)
{
    DemoSection entries = {};
    for (size_t i = 0; i < count; i++) {
        errno = 0;
        if (!demo_append_var(&entries, vars[i]))
            return demo_fail(err, err_size, "cannot build", name);
    }
    uint8_t settings[32];
    for (size_t i = 0; i < sizeof settings; i++)
        settings[i] = static_cast<uint8_t>(i * 7 + 1);
    uint8_t free_memory[256] = {};
    DemoSection s = {};
    const size_t h = 9;
    size_t total = 2 + h + 2 + sizeof settings + 2 + entries.n + 2 + sizeof free_memory;
    if (total > sizeof s.b)
        return demo_fail(err, err_size, "cannot build", name);
    uint8_t* p = s.b;
    varimage_put_word(p, h);
    varimage_put_word(p + 2, sizeof settings);
    p[4] = VARIMAGE_TYPE_BACKUP;
    varimage_put_word(p + 5, static_cast<uint16_t>(entries.n));
    varimage_put_word(p + 7, sizeof free_memory);
    varimage_put_word(p + 9, 0x8000);
    p += 2 + h;
    varimage_put_word(p, sizeof settings);
    memcpy(p + 2, settings, sizeof settings);
    p += 2 + sizeof settings;
    varimage_put_word(p, static_cast<uint16_t>(entries.n));
    memcpy(p + 2, entries.b, entries.n);
    p += 2 + entries.n;
    varimage_put_word(p, sizeof free_memory);
    memcpy(p + 2, free_memory, sizeof free_memory);
    s.n = total;
    return demo_write(dir, name, &s, "Backup", err, err_size);
}

static int demo_mkdir(const char* path, char* err, size_t err_size)
{
    if (mkdir(path, 0755) == 0 || errno == EEXIST) {
        struct stat st;
        if (stat(path, &st) == 0 && S_ISDIR(st.st_mode))
            return 0;
        errno = ENOTDIR;
    }
    return demo_fail(err, err_size, "cannot make directory", path);
}

int demo_make(const char* dir, char* err, size_t err_size)
{
    char calc_dir[4096];
    if (snprintf(calc_dir, sizeof calc_dir, "%s/%s", dir, DEMO_CALC_SUBDIR) >=
        static_cast<int>(sizeof calc_dir)) {
        snprintf(err, err_size, "directory name too long: %s", dir);
        return -1;
    }
    if (demo_mkdir(dir, err, err_size) != 0 || demo_mkdir(calc_dir, err, err_size) != 0)
        return -1;
    const size_t pc_count = sizeof demo_pc_vars / sizeof demo_pc_vars[0];
    const size_t calc_count = sizeof demo_calc_vars / sizeof demo_calc_vars[0];
    if (demo_write_vars(dir, demo_pc_vars, pc_count, err, err_size) != 0 ||
        demo_write_group(dir, err, err_size) != 0 ||
        demo_write_backup(dir, "BACKUP.47B", demo_pc_vars, 6, err, err_size) != 0 ||
        demo_write_vars(calc_dir, demo_calc_vars, calc_count, err, err_size) != 0 ||
        demo_write_backup(calc_dir, "MEMORY.47B", demo_calc_vars, calc_count, err,
                          err_size) != 0)
        return -1;
    uint8_t screen[LCDSAMPLE_BYTES];
    lcdsample_screen(screen);
    char path[4200];
    snprintf(path, sizeof path, "%s/SCREEN.PBM", calc_dir);
    errno = 0;
    if (lcdsample_write_pbm(path, screen, LCDSAMPLE_HEIGHT) != 0)
        return demo_fail(err, err_size, "cannot write", path);
    return 0;
}
