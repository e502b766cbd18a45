// tokens.cpp: the token and system-variable tables and the detokenizer.
//
// The token table is indexed by the token byte. Texts use the calculator's
// character set: the glyphs ASCII lacks are written through the named codes
// below. Entries whose text is "" are introduced by their operands (names,
// literal texts, strings, system variables, the arrow marker) and handled
// by the detokenizer itself.
//
// The detokenizer keeps two flags for one call: a blank owed to the next
// item that accepts one, and the arrow marker that puts the conversion
// arrow after the next short name. It reads through a cursor that never
// passes the end position and writes through one that stops at the end of
// the output, so malformed sequences give a shorter text, never a
// fault.
#include "core/tokens.h"


#define ARROW "\x05"
#define SQRT "\x10"
#define INVERSE "\x11"
#define SQUARE "\x12"
#define ANGLE "\x13"
#define DEGREE "\x14"
#define RADIAN "\x15"
#define TRANSPOSE "\x16"
#define LESS_EQ "\x17"
#define NOT_EQ "\x18"
#define GREATER_EQ "\x19"
#define NEG "\x1A"
#define STORE "\x1C"
#define TEN "\x1D"
#define CAP_DELTA "\xBE"
#define SMALL_DELTA "\xBF"
#define EPSILON "\xC0"
#define THETA "\xC1"
#define MU "\xC3"
#define PI "\xC4"
#define RAISED_X "\xCD"
#define LINE_END "\xD6"

static constexpr bool tokens_is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static constexpr bool tokens_is_digit(char c) { return c >= '0' && c <= '9'; }

// Derives the two blank flags of a token from its text.
static constexpr uint8_t tokens_flags(const char* text) {
    if (text[0] == '\0') return 0;
    const char* last = text;
    while (last[1] != '\0') ++last;
    uint8_t flags = 0;
    if (tokens_is_letter(text[0])) flags |= TOKEN_SPACE_BEFORE;
    bool starts = tokens_is_letter(text[0]) || static_cast<uint8_t>(text[0]) == CALC_CONV_ARROW;
    if (starts && (tokens_is_letter(*last) || tokens_is_digit(*last))) flags |= TOKEN_SPACE_AFTER;
    return flags;
}

#define T(text) {text, tokens_flags(text)}

const TokenEntry g_token_table[TOKEN_COUNT] = {
    // 0x00
    T(""), T(ARROW "Rec"), T(ARROW "Pol"), T(ARROW "Cyl"), T(ARROW "Sph"), T(ARROW "DMS"),
    T(ARROW "Bin"), T(ARROW "Hex"), T(ARROW "Oct"), T(ARROW "Dec"), T(ARROW "Frac"), T(STORE),
    T("["), T("]"), T("{"), T("}"),
    // 0x10
    T("("), T(")"), T("round"), T("max"), T("min"), T("mod"), T("cross"), T("dot"),
    T("aug"), T("rSwap"), T("rAdd"), T("multR"), T("mRAdd"), T("sub"), T("lcm"), T("gcd"),
    // 0x20
    T("simult"), T("inter"), T("pEval"), T("randM"), T("seq"), T("evalF"), T("fnInt"), T("arc"),
    T("fMin"), T("fMax"), T("der1"), T("der2"), T("nDer"), T(""), T(ANGLE), T(","),
    // 0x30
    T(" or "), T(" xor "), T(""), T(""), T(""), T(""), T(""), T(""),
    T(""), T(""), T(""), T(""), T(""), T(""), T(""), T("="),
    // 0x40
    T(" and "), T("rand"), T(PI), T("getKy"), T(""), T("%"), T("!"), T(RADIAN),
    T(DEGREE), T(INVERSE), T(SQUARE), T(TRANSPOSE), T("Menu"), T("P2Reg "), T("P3Reg "), T("P4Reg "),
    // 0x50
    T("=="), T("<"), T(">"), T(LESS_EQ), T(GREATER_EQ), T(NOT_EQ), T("Radian"), T("Degree"),
    T("Normal"), T("Sci"), T("Eng"), T("Float"), T("Fix "), T("RectV"), T("CylV"), T("SphereV"),
    // 0x60
    T("+"), T("-"), T("Func"), T("Param"), T("Pol"), T("DifEq"), T("Bin"), T("Oct"),
    T("Dec"), T("Hex"), T("RectC"), T("PolarC"), T("dxDer1"), T("dxNDer"), T(":"), T(LINE_END),
    // 0x70
    T("*"), T("/"), T("SeqG"), T("SimulG"), T("PolarGC"), T("RectGC"), T("CoordOn"), T("CoordOff"),
    T("DrawLine"), T("DrawDot"), T("AxesOn"), T("AxesOff"), T("GridOn"), T("GridOff"), T("LabelOn"),
    T("LabelOff"),
    // 0x80
    T(" nPr "), T(" nCr "), T("Trace"), T("ClDrw"), T("ZStd"), T("ZTrig"), T("ZFit"), T("ZIn"),
    T("ZOut"), T("ZSqr"), T("ZInt"), T("ZPrev"), T("ZDecm"), T("ZRcl"), T("PrtScrn"), T("DrawF "),
    // 0x90
    T("FnOn "), T("FnOff "), T("StPic "), T("RcPic "), T("StGDB "), T("RcGDB "), T("Line"), T("Vert "),
    T("PtOn"), T("PtOff"), T("PtChg"), T("Shade"), T("Circl"), T("Axes"), T("TanLn"), T("DrInv "),
    // 0xA0
    T(SQRT), T(NEG), T("abs "), T("iPart "), T("fPart "), T("int "), T("ln "), T("e^"),
    T("log "), T(TEN "^"), T("sin "), T("sin" INVERSE " "), T("cos "), T("cos" INVERSE " "), T("tan "),
    T("tan" INVERSE " "),
    // 0xB0
    T("sinh "), T("sinh" INVERSE " "), T("cosh "), T("cosh" INVERSE " "), T("tanh "),
    T("tanh" INVERSE " "), T("sign "), T("det "), T("ident "), T("unitV "), T("norm "), T("rnorm "),
    T("cnorm "), T("ref "), T("rref "), T("dim "),
    // 0xC0
    T("dimL "), T("sum "), T("prod "), T("sortA "), T("sortD "), T("li" ARROW "vc "), T("vc" ARROW "li "),
    T("lngth "), T("conj "), T("real "), T("imag "), T("angle "), T("not "), T("rotR "), T("rotL "),
    T("shftR "),
    // 0xD0
    T("shftL "), T("eigVl "), T("eigVc "), T("cond "), T("poly "), T("fcstx "), T("fcsty "), T("eval "),
    T("If "), T("Then"), T("Else"), T("While "), T("Repeat "), T("For"), T("End"), T("Return"),
    // 0xE0
    T("Lbl "), T("Goto "), T("Pause "), T("Stop"), T("IS>"), T("DS<"), T("Input "), T("Prompt "),
    T("InpSt "), T("Disp "), T("DispG"), T("Outpt"), T("ClLCD"), T("Eq" ARROW "St"), T("St" ARROW "Eq"),
    T("Fill"),
    // 0xF0
    T("^"), T(RAISED_X SQRT), T("Solver"), T("OneVar "), T("LinR "), T("ExpR "), T("LnR "), T("PwrR "),
    T("ShwSt"), T("Hist "), T("xyline "), T("Scatter "), T("Sortx "), T("Sorty "), T("LU"), T(""),
};

const char* const g_sysvar_names[SYSVAR_COUNT] = {
    "zxScl", "zyScl", "xScl", "yScl", "xMin", "xMax", "yMin", "yMax",
    "tMin", "tMax", "tStep", THETA "Step", "ztStep", "z" THETA "Step", "tPlot", THETA "Min",
    THETA "Max", "zxMin", "zxMax", "zyMin", "zyMax", "ztPlot", "z" THETA "Min", "z" THETA "Max",
    "ztMin", "ztMax", "lower", "upper", CAP_DELTA "x", CAP_DELTA "y", "xFact", "yFact",
    "difTol", "tol", SMALL_DELTA, "Na", "k", "Cc", "ec", "Rc",
    "Gc", "g", "Me", "Mp", "Mn", MU "0", EPSILON "0", "h",
    "c", "u", "e", "xStat", "yStat",
};

enum : uint8_t {
    TOK_STRING = 0x2D,
    TOK_NAME_LEN = 0x32,
    TOK_NAME_1 = 0x33,
    TOK_NAME_8 = 0x3A,
    TOK_NAME_LEN_B = 0x3B,
    TOK_NAME_LEN_C = 0x3C,
    TOK_SYSVAR = 0x3D,
    TOK_ARROW = 0x3E,
    TOK_LITERAL = 0x44,
    TOK_LBL = 0xE0,
    TOK_GOTO = 0xE1,
    TOK_RAW = 0xFF,
};

// The state of one detokenizer call.
struct Detok {
    const uint8_t* p;
    const uint8_t* end;
    uint8_t* buffer;
    size_t size;
    size_t out;
    bool pending;   // a blank is owed to the next item that accepts one
    bool arrow;     // the next short name is followed by the conversion arrow
};

static void tokens_put(Detok* d, uint8_t c) {
    if (d->out < d->size) d->buffer[d->out++] = c;
}

static void tokens_put_text(Detok* d, const char* text) {
    for (; *text; ++text) tokens_put(d, static_cast<uint8_t>(*text));
}

// Writes the owed blank, if any, and clears the debt.
static void tokens_claim_blank(Detok* d) {
    if (d->pending) tokens_put(d, ' ');
    d->pending = false;
}

// Copies operand bytes up to a NUL (skipped) or the end position.
static void tokens_copy_text(Detok* d) {
    while (d->p != d->end) {
        uint8_t c = *d->p++;
        if (c == 0) return;
        tokens_put(d, c);
    }
}

// Copies n operand bytes, fewer when the end position comes first.
static void tokens_copy_bytes(Detok* d, int n) {
    for (; n > 0 && d->p != d->end; --n) tokens_put(d, *d->p++);
}

static void tokens_skip(Detok* d, int n) {
    for (; n > 0 && d->p != d->end; --n) ++d->p;
}

// Writes one token that has a text of its own, with its label for Lbl and
// Goto.
static void tokens_table_entry(Detok* d, uint8_t token) {
    const TokenEntry& entry = g_token_table[token];
    if (entry.flags & TOKEN_SPACE_BEFORE) tokens_claim_blank(d);
    d->pending = (entry.flags & TOKEN_SPACE_AFTER) != 0;
    tokens_put_text(d, entry.text);
    if (token != TOK_LBL && token != TOK_GOTO) return;
    if (token == TOK_GOTO) tokens_skip(d, 2);
    if (d->p != d->end && *d->p == TOK_RAW) ++d->p;
    tokens_copy_text(d);
}

size_t tokens_detokenize(const uint8_t* start, const uint8_t* end, uint8_t* out, size_t size) {
    Detok d{start, end, out, size, 0, false, false};
    while (d.p != d.end && d.out < d.size) {
        uint8_t token = *d.p++;
        if (token == TOK_LITERAL) {
            tokens_claim_blank(&d);
            tokens_copy_text(&d);
        } else if (token == TOK_STRING) {
            d.pending = false;
            tokens_put(&d, '"');
            tokens_copy_text(&d);
            tokens_put(&d, '"');
        } else if (token >= TOK_NAME_1 && token <= TOK_NAME_8) {
            tokens_claim_blank(&d);
            d.pending = true;
            tokens_copy_bytes(&d, token - TOK_NAME_LEN);
            if (d.arrow) {
                tokens_put(&d, CALC_CONV_ARROW);
                d.arrow = false;
                d.pending = false;
            }
        } else if (token == TOK_SYSVAR) {
            tokens_claim_blank(&d);
            d.pending = true;
            if (d.p == d.end) break;
            uint8_t index = *d.p++;
            // Indexes beyond the table are not written by the calculator;
            // they give no text.
            if (index < SYSVAR_COUNT) tokens_put_text(&d, g_sysvar_names[index]);
        } else if (token == TOK_NAME_LEN || token == TOK_NAME_LEN_B || token == TOK_NAME_LEN_C) {
            tokens_claim_blank(&d);
            d.pending = true;
            if (d.p == d.end) break;
            uint8_t n = *d.p++;
            tokens_copy_bytes(&d, n);
        } else if (token == TOK_RAW) {
            tokens_copy_text(&d);
        } else if (token == TOK_ARROW) {
            d.arrow = true;
            tokens_put(&d, ' ');
            d.pending = false;
        } else {
            tokens_table_entry(&d, token);
        }
    }
    return d.out;
}

