// term.cpp: the user's terminal through ncursesw.
//
// Model: three copies of the terminal's state, picocom-style: the modes as
// found (saved once by term_start and put back by term_stop or, from a
// signal handler, by term_restore_from_signal), the curses screen that
// ncurses keeps as current, and the page (video.h) as wanted. The presenter
// compares the page with the copy it last sent and writes only the changed
// cells, each as the Unicode (or ASCII) form of its calculator code in the
// colour pair of its attribute; then it places the cursor and refreshes.
// Where the page lies on the terminal (a row left out on 24 rows, the
// scroll of a smaller terminal) is worked out at every present (TermView);
// when it changes, every cell is handed to curses again, which sends what
// differs from the terminal.
// The key source decodes ncurses' keys into BIOS codes through one table;
// what follows an Escape at once is read to the end of its sequence, so
// that a sequence no key matched is no key rather than Escape and letters.
//
// ncurses is used for set-up, output and key decoding only; the waits poll
// the input descriptor themselves (wait.cpp) and then drain every key
// ncurses has ready, so none stays buffered inside it.
#include "platform/term.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/charset.h"
#include "platform/keyboard.h"
#include "platform/video.h"

// curses.h names some keys as keyboard.h does (KEY_UP, KEY_ENTER, ...): keep
// the BIOS codes under names of their own before it takes those names over.
namespace bios {
constexpr uint16_t UP = KEY_UP, DOWN = KEY_DOWN, LEFT = KEY_LEFT, RIGHT = KEY_RIGHT, HOME = KEY_HOME,
                   END = KEY_END, PGUP = KEY_PGUP, PGDN = KEY_PGDN, INSERT = KEY_INSERT, DELETE = KEY_DELETE,
                   ENTER = KEY_ENTER, PAD_ENTER = KEY_PAD_ENTER, ESC = KEY_ESC, BACKSPACE = KEY_BACKSPACE,
                   TAB = KEY_TAB, F1 = KEY_F1;
}  // namespace bios
#include <curses.h>   // from here on KEY_UP and the others are ncurses' codes
#include <term.h>

namespace {
struct TermState {
    bool active = false;
    int in_fd = -1, out_fd = -1;
    FILE* in = nullptr;
    FILE* out = nullptr;
    SCREEN* screen = nullptr;
    termios found{};          // the modes as found
    bool have_found = false;
    bool colour = false;
    bool colours16 = false;
    uint16_t shown[VIDEO_ROWS * VIDEO_COLS];   // what the terminal shows
    bool repaint = true;
    int pair_of[256];         // attribute -> colour pair, 0 = not made yet
    int next_pair = 1;
    int cursor_mode = -1;
    bool hung_up = false;     // the input side went away
    char leave[256];          // terminfo strings that leave the full-screen mode
    size_t leave_len = 0;
};
}  // namespace

static TermState g_term;
static KeySource g_term_keys;

// The type named by TERM, checked against the terminfo database: 0, or -1
// with what was found and what is needed in message.
static int term_check_type(int out_fd, char* message, size_t size) {
    const char* type = std::getenv("TERM");
    if (!type || !type[0]) {
        std::snprintf(message, size,
                      "TERM is not set: set it to the terminal's type (for example TERM=xterm-256color)");
        return -1;
    }
    int found = 0;
    if (setupterm(const_cast<char*>(type), out_fd, &found) != OK) {
        std::snprintf(message, size,
                      "the terminal type \"%.60s\" (TERM) is unknown: no terminfo entry describes it; "
                      "set TERM to the terminal's type (for example TERM=xterm-256color)", type);
        return -1;
    }
    char* address = tigetstr(const_cast<char*>("cup"));
    bool hardcopy = tigetflag(const_cast<char*>("hc")) > 0 || tigetflag(const_cast<char*>("gn")) > 0;
    del_curterm(cur_term);
    if (hardcopy || !address || address == reinterpret_cast<char*>(-1)) {
        std::snprintf(message, size,
                      "the terminal type \"%.60s\" (TERM) cannot place the cursor: the program needs a "
                      "terminal with cursor addressing (for example TERM=xterm-256color)", type);
        return -1;
    }
    return 0;
}

int term_check_fds(int in_fd, int out_fd, char* message, size_t size) {
    if (!isatty(in_fd) || !isatty(out_fd)) {
        std::snprintf(message, size, "standard %s is not a terminal: the program draws its screen and reads "
                      "its keys on a terminal", isatty(in_fd) ? "output" : "input");
        return -1;
    }
    if (term_check_type(out_fd, message, size) < 0) return -1;
    winsize ws{};
    if (ioctl(out_fd, TIOCGWINSZ, &ws) != 0) ws = winsize{};
    if (ws.ws_col < TERM_MIN_COLS || ws.ws_row < TERM_MIN_ROWS) {
        std::snprintf(message, size, "the terminal is %d x %d characters: the program needs at least %d x %d",
                      ws.ws_col, ws.ws_row, TERM_MIN_COLS, TERM_MIN_ROWS);
        return -1;
    }
    if (message && size) message[0] = '\0';
    return 0;
}

int term_check(char* message, size_t size) { return term_check_fds(0, 1, message, size); }

// Keypad keys in keypad mode send ESC O and a letter. Terminal types that
// list none of these (tmux's and screen's, for one) would let them arrive as
// Escape and two letters, and that Escape would cancel whatever the key was
// meant for; term_start teaches ncurses the ones the type does not list,
// or lists under names of its own that no key of the program stands for.
// The digits read as without Num Lock, as those xterm's type lists do.
// The keys curses has no names for get codes of their own, far above those
// ncurses numbers a type's extended keys with (from KEY_MAX + 1 up, one for
// each: Shift-Down and the like), so that none of those reads as one of them.
enum { TERM_KP_STAR = 0x7000, TERM_KP_PLUS, TERM_KP_MINUS, TERM_KP_SLASH, TERM_KP_COMMA, TERM_KP_EQUAL };
namespace {
struct KeypadSeq {
    const char* seq;
    int curses;
};
}  // namespace
static const KeypadSeq g_keypad[] = {
    {"\033OM", KEY_ENTER},    {"\033Oj", TERM_KP_STAR},  {"\033Ok", TERM_KP_PLUS}, {"\033Om", TERM_KP_MINUS},
    {"\033Oo", TERM_KP_SLASH}, {"\033Ol", TERM_KP_COMMA}, {"\033OX", TERM_KP_EQUAL}, {"\033Ow", KEY_A1},
    {"\033Ox", KEY_UP},       {"\033Oy", KEY_A3},        {"\033Ot", KEY_LEFT},     {"\033Ou", KEY_B2},
    {"\033Ov", KEY_RIGHT},    {"\033Oq", KEY_C1},        {"\033Or", KEY_DOWN},     {"\033Os", KEY_C3},
    {"\033Op", KEY_IC},       {"\033On", KEY_DC},
};

// The function keys the program uses, as the common terminals send them,
// whatever the terminal type lists: xterm and VT100 (ESC O P..S), the
// ESC [ 11 ~ family (rxvt, PuTTY), the Linux console (ESC [ [ A..E), and
// ESC [ 15 ~ and ESC [ 21 ~ of nearly all of them.
static const KeypadSeq g_function_keys[] = {
    {"\033OP", KEY_F(1)},    {"\033OQ", KEY_F(2)},    {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)},  {"\033[12~", KEY_F(2)},  {"\033[13~", KEY_F(3)},  {"\033[14~", KEY_F(4)},
    {"\033[[A", KEY_F(1)},   {"\033[[B", KEY_F(2)},   {"\033[[C", KEY_F(3)},   {"\033[[D", KEY_F(4)},
    {"\033[[E", KEY_F(5)},   {"\033[15~", KEY_F(5)},  {"\033[21~", KEY_F(10)},
};

// The editing and movement keys as the common terminals send them,
// whatever the terminal type lists: the ESC [ n ~ family of VT220, xterm,
// the Linux console, PuTTY, screen and tmux (1 Home, 2 Insert, 3 Delete,
// 4 End, 5 PgUp, 6 PgDn) with rxvt's 7 Home and 8 End, xterm's Home and End
// in both cursor-key modes (ESC [ H / F, ESC O H / F), and the arrows in
// both (ESC [ A..D, and ESC O A..D of the application mode).
static const KeypadSeq g_editing_keys[] = {
    {"\033[1~", KEY_HOME}, {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},    {"\033[4~", KEY_END},
    {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE}, {"\033[7~", KEY_HOME},  {"\033[8~", KEY_END},
    {"\033[H", KEY_HOME},  {"\033[F", KEY_END},   {"\033OH", KEY_HOME},   {"\033OF", KEY_END},
    {"\033[A", KEY_UP},    {"\033[B", KEY_DOWN},  {"\033[C", KEY_RIGHT},  {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP},    {"\033OB", KEY_DOWN},  {"\033OC", KEY_RIGHT},  {"\033OD", KEY_LEFT},
};

// Binds the keypad sequences the terminal type leaves unbound or binds to
// a code that decodes to no key, then the function, editing and movement
// keys it leaves unbound. A sequence the type binds to another key, or that
// is the start of one (key_defined < 0), is left to the type: it would clash.
static void term_define_keypad() {
    for (const KeypadSeq& k : g_keypad) {
        int have = key_defined(k.seq);
        if (have == 0 || (have > 0 && term_key_code(static_cast<unsigned>(have), true) == 0))
            define_key(k.seq, k.curses);
    }
    for (const KeypadSeq& k : g_function_keys)
        if (key_defined(k.seq) == 0) define_key(k.seq, k.curses);
    for (const KeypadSeq& k : g_editing_keys)
        if (key_defined(k.seq) == 0) define_key(k.seq, k.curses);
}

// The BIOS code of an ncurses key: the table of named keys, then characters.
uint16_t term_key_code(unsigned wch, bool is_key) {
    struct Named {
        int curses;
        uint16_t bios;
    };
    static const Named named[] = {
        {KEY_UP, bios::UP},         {KEY_DOWN, bios::DOWN},     {KEY_LEFT, bios::LEFT},
        {KEY_RIGHT, bios::RIGHT},   {KEY_HOME, bios::HOME},     {KEY_END, bios::END},
        {KEY_PPAGE, bios::PGUP},    {KEY_NPAGE, bios::PGDN},    {KEY_IC, bios::INSERT},
        {KEY_DC, bios::DELETE},     {KEY_BACKSPACE, bios::BACKSPACE},
        {KEY_ENTER, bios::PAD_ENTER},                           // the keypad's Enter
        {KEY_BTAB, 0x0F00},                                     // Shift-Tab
        {KEY_A1, bios::HOME},       {KEY_A3, bios::PGUP},       {KEY_C1, bios::END},
        {KEY_C3, bios::PGDN},       {KEY_B2, 0x4C00},           // keypad keys without Num Lock
        {KEY_FIND, bios::HOME},     {KEY_SELECT, bios::END},    // what Home and End send as a VT220
        {KEY_F(11), 0x8500},        {KEY_F(12), 0x8600},
        {TERM_KP_STAR, 0x372A},     {TERM_KP_PLUS, 0x4E2B},     {TERM_KP_MINUS, 0x4A2D},
        {TERM_KP_SLASH, 0xE02F},    {TERM_KP_COMMA, 0x332C},    {TERM_KP_EQUAL, 0x0D3D},
    };
    if (is_key) {
        for (int f = 1; f <= 10; ++f)
            if (static_cast<int>(wch) == KEY_F(f)) return static_cast<uint16_t>(bios::F1 + (f - 1) * 0x100);
        for (const Named& n : named)
            if (static_cast<int>(wch) == n.curses) return n.bios;
        return 0;
    }
    if (wch == '\r' || wch == '\n') return bios::ENTER;
    if (wch == 27) return bios::ESC;
    if (wch == 127 || wch == 8) return bios::BACKSPACE;
    if (wch == '\t') return bios::TAB;
    if (wch >= 0x20 && wch < 0x7F) return kbd_code_for_char(static_cast<char>(wch));
    if (wch >= 1 && wch <= 26) {
        // Ctrl and a letter: the letter's scan code with the control character.
        return static_cast<uint16_t>((kbd_code_for_char(static_cast<char>('a' + wch - 1)) & 0xFF00) | wch);
    }
    return 0;   // other control characters and characters beyond ASCII
}

// Whether the terminal's input side is gone (the other end hung up): poll
// then reports it at once, every time, and would never block again.
static bool term_input_gone() {
    pollfd p{g_term.in_fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Called when ncurses has no key: a terminal that hung up is no longer
// waited on, and the program is told with SIGHUP, as the kernel tells it
// when the terminal is its controlling one (the shell's handler ends the
// run with the terminal and the settings restored).
static void term_check_hangup() {
    if (g_term.hung_up || !term_input_gone()) return;
    g_term.hung_up = true;
    g_term_keys.fd = -1;
    raise(SIGHUP);
}

// The next key from ncurses within ms milliseconds (0: only one that is
// there already): OK for a character, KEY_CODE_YES for a key, ERR for none.
static int term_next_within(int ms, wint_t* wch) {
    wtimeout(stdscr, ms);
    int kind = wget_wch(stdscr, wch);
    nodelay(stdscr, TRUE);
    return kind;
}

// Gives what ncurses read back to it, to be read again as it is.
static void term_give_back(int kind, wint_t wch) {
    if (kind == KEY_CODE_YES) ungetch(static_cast<int>(wch));
    else if (kind == OK) unget_wch(static_cast<wchar_t>(wch));
}

// The next character of an escape sequence, within the escape delay: true
// with it, or false when none comes or what comes is no part of one (a
// control character, a key ncurses decoded), which is given back.
static bool term_sequence_char(int delay, wint_t* wch) {
    int kind = term_next_within(delay, wch);
    if (kind == OK && *wch >= 0x20 && *wch <= 0x7E) return true;
    term_give_back(kind, *wch);
    return false;
}

namespace {
enum class AfterEscape { LONE, KEY, IGNORED };
}

// What an Escape that ncurses handed over as a character stands for.
// ncurses hands over a lone Escape once the escape delay has passed with
// nothing after it, so nothing follows it yet; and the first character of a
// sequence that no key of the type matched, with the rest of it waiting.
// Such a sequence is read to its end (ESC [ and parameters to the final
// character, the Linux console's ESC [ [ and one more, ESC O and one, else
// ESC and one character: a key with Alt held); it is a key when the type or
// term_start bound it, else it is ignored whole: an Escape that cancels a
// dialog or a transfer is never made of a key the program does not know.
// Each further character may take the escape delay to come. Another Escape
// at once is a key of its own, and so is a key ncurses decoded (a resize).
static AfterEscape term_after_escape(uint16_t* code) {
    wint_t wch;
    int kind = term_next_within(0, &wch);
    if (kind == ERR) return AfterEscape::LONE;
    if (kind == KEY_CODE_YES || wch == 27) {
        term_give_back(kind, wch);
        return AfterEscape::LONE;
    }
    if (wch < 0x20 || wch > 0x7E) return AfterEscape::IGNORED;   // Alt and a control key, or beyond ASCII
    char seq[32] = {'\033'};
    size_t len = 1;
    bool fits = true;
    auto keep = [&](wint_t c) {
        if (len + 1 < sizeof seq) seq[len++] = static_cast<char>(c);
        else fits = false;
    };
    keep(wch);
    const int delay = get_escdelay();
    if (wch == '[' || wch == 'O') {
        const bool csi = wch == '[';
        if (!term_sequence_char(delay, &wch)) return AfterEscape::IGNORED;
        keep(wch);
        if (csi && wch == '[') {   // the Linux console's function keys
            if (!term_sequence_char(delay, &wch)) return AfterEscape::IGNORED;
            keep(wch);
        } else {
            // Parameters (and intermediates after ESC [) go on; rxvt ends its shifted keys in '$'.
            while (wch < 0x40 && wch != '$' && (csi || wch >= 0x30)) {
                if (!term_sequence_char(delay, &wch)) return AfterEscape::IGNORED;
                keep(wch);
            }
        }
    }
    if (!fits) return AfterEscape::IGNORED;
    seq[len] = '\0';
    int have = key_defined(seq);
    if (have <= 0) return AfterEscape::IGNORED;
    *code = term_key_code(static_cast<unsigned>(have), true);
    return *code ? AfterEscape::KEY : AfterEscape::IGNORED;
}

// The key source: one decoded key, or false when ncurses has none ready.
static bool term_read(uint16_t* code) {
    if (!g_term.active) return false;
    for (;;) {
        wint_t wch;
        int kind = wget_wch(stdscr, &wch);
        if (kind == ERR) {
            term_check_hangup();
            return false;
        }
        if (kind == OK && wch == 27) {
            AfterEscape after = term_after_escape(code);
            if (after == AfterEscape::IGNORED) continue;
            if (after == AfterEscape::LONE) *code = bios::ESC;
            return true;
        }
        if (kind == KEY_CODE_YES && wch == KEY_RESIZE) {
            term_repaint_all();
            video_present();
            continue;
        }
        uint16_t c = term_key_code(static_cast<unsigned>(wch), kind == KEY_CODE_YES);
        if (c == 0) continue;
        *code = c;
        return true;
    }
}

// The curses colour of a PC colour number 0..15.
static short term_curses_colour(int pc) {
    static const short base[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                  COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    short c = base[pc & 7];
    if ((pc & 8) && g_term.colours16) c = static_cast<short>(c + 8);
    return c;
}

// The curses attributes and colour pair for a PC attribute byte.
static attr_t term_attr(uint8_t attribute, short* pair) {
    int fg = attribute & 15, bg = attribute >> 4;
    *pair = 0;
    if (!g_term.colour) {
        // The monochrome table: light backgrounds are reverse video, bright text bold.
        attr_t a = A_NORMAL;
        if (bg & 7) a |= A_REVERSE;
        if (fg & 8) a |= A_BOLD;
        return a;
    }
    attr_t a = A_NORMAL;
    if ((fg & 8) && !g_term.colours16) a |= A_BOLD;
    int& p = g_term.pair_of[attribute];
    if (p == 0 && g_term.next_pair < COLOR_PAIRS && g_term.next_pair < 32768) {
        p = g_term.next_pair++;
        init_pair(static_cast<short>(p), term_curses_colour(fg), term_curses_colour(bg));
    }
    *pair = static_cast<short>(p);
    return a;
}

// Whether a page row carries nothing a user reads: every cell a blank (or,
// with frames, a frame piece) on a dark background (a blank on light grey
// is a field or a bar, and counts as something).
static bool term_row_is_empty(const uint16_t* page, int row, bool frames) {
    for (int c = 0; c < VIDEO_COLS; ++c) {
        uint16_t cell = page[row * VIDEO_COLS + c];
        uint8_t code = static_cast<uint8_t>(cell & 0xFF);
        bool blank = code == 0x00 || code == 0x20 || code == 0xD6 || code >= 0xE7;
        bool frame = code >= 0xD8 && code <= 0xDD;
        if (!(blank || (frames && frame)) || ((cell >> 12) & 7) == 7) return false;
    }
    return true;
}

int term_row_to_drop(const uint16_t* page) {
    // Row 24 holds only the bottom frames of the big windows and of the
    // 40 x 11 box, and is blank on every other screen, whatever pull-down or
    // box opens there; row 5 lies between the key-bar frame and the windows
    // below it, blank on the screens whose frames take row 24. So the row
    // left out stays put while pull-downs and boxes open and close. A wholly
    // blank row goes first; a row of frames only if none is.
    for (bool frames : {false, true}) {
        for (int row : {VIDEO_ROWS - 1, 5})
            if (term_row_is_empty(page, row, frames)) return row;
        for (int row = VIDEO_ROWS - 2; row >= 0; --row)
            if (term_row_is_empty(page, row, frames)) return row;
    }
    return VIDEO_ROWS - 1;
}

namespace {
// How the page lies on the terminal: the page row left out (-1: none), the
// page rows and columns scrolled off the top and the left, and the
// terminal rows and columns that show the page.
struct TermView {
    int drop, off_x, off_y, rows, cols;
    bool operator==(const TermView&) const = default;
};
}  // namespace
static TermView g_term_view = {-2, 0, 0, 0, 0};   // what the terminal shows now

// The view row of a page row with row `drop` left out.
static int term_view_row(int drop, int page_row) { return drop >= 0 && page_row > drop ? page_row - 1 : page_row; }

// How far to scroll `total` lines into `have` so that first..last are in
// sight: no further than needed to show last, never beyond first.
static int term_scroll(int first, int last, int have, int total) {
    if (have >= total) return 0;
    int off = last - (have - 1);
    if (off > first) off = first;
    if (off > total - have) off = total - have;
    return off < 0 ? 0 : off;
}

// The view for a terminal of lines x cols: 25 rows or more show the page
// as it is; 24 rows leave out one row that carries nothing; fewer scroll
// so that the focus (the front-most window) stays in sight.
static TermView term_view(int have_rows, int have_cols) {
    TermView v;
    v.drop = have_rows < VIDEO_ROWS ? term_row_to_drop(g_video_page) : -1;
    int view_rows = VIDEO_ROWS - (v.drop >= 0 ? 1 : 0);
    v.rows = have_rows < view_rows ? have_rows : view_rows;
    v.cols = have_cols < VIDEO_COLS ? have_cols : VIDEO_COLS;
    v.off_y = term_scroll(term_view_row(v.drop, g_video_focus.top), term_view_row(v.drop, g_video_focus.bottom),
                          have_rows, view_rows);
    v.off_x = term_scroll(g_video_focus.left, g_video_focus.right, have_cols, VIDEO_COLS);
    return v;
}

// Sends one page cell to terminal cell (col, row).
static void term_put_cell(int col, int row, uint16_t cell, bool unicode) {
    uint8_t code = static_cast<uint8_t>(cell & 0xFF);
    wchar_t text[2] = {unicode ? static_cast<wchar_t>(charset_unicode(code)) : static_cast<wchar_t>(charset_ascii(code)),
                       0};
    short pair;
    attr_t a = term_attr(static_cast<uint8_t>(cell >> 8), &pair);
    cchar_t cc;
    setcchar(&cc, text, a, pair, nullptr);
    mvadd_wch(row, col, &cc);
}

// The presenter: the changed cells, then the cursor, then one refresh.
// When the page moves on the terminal (another row left out, another
// scroll) every cell is handed to curses again, which sends only those
// that differ from what the terminal shows. When that is not known (at
// start, after a resize) the terminal is painted afresh: cleared and the
// cells that are not a blank of its background sent, on a terminal that
// clears in the current background colour or shows no colours; on others,
// which clear to their own colours, every cell is sent once, over what is
// there.
static void term_present() {
    if (!g_term.active) return;
    TermView v = term_view(LINES, COLS);
    bool all = g_term.repaint || !(v == g_term_view);
    g_term_view = v;
    if (all) erase();
    if (g_term.repaint) {
        // Without colours the page's blank is the terminal's own.
        if (back_color_erase || !g_term.colour) clearok(curscr, TRUE);
        else redrawwin(stdscr);
    }
    bool unicode = charset_unicode_on();
    for (int r = 0; r < v.rows; ++r) {
        int page_row = r + v.off_y;
        if (v.drop >= 0 && page_row >= v.drop) ++page_row;
        for (int c = 0; c < v.cols; ++c) {
            int at = page_row * VIDEO_COLS + c + v.off_x;
            uint16_t cell = g_video_page[at];
            if (!all && g_term.shown[at] == cell) continue;
            g_term.shown[at] = cell;
            term_put_cell(c, r, cell, unicode);
        }
    }
    g_term.repaint = false;

    int row = term_view_row(v.drop, g_video_cursor.row) - v.off_y, col = g_video_cursor.col - v.off_x;
    bool in_sight = g_video_cursor.row != v.drop && row >= 0 && row < v.rows && col >= 0 && col < v.cols;
    int mode = 0;
    if (g_video_cursor.visible && in_sight) mode = (g_video_cursor.end_line - g_video_cursor.start_line >= 4) ? 2 : 1;
    if (mode != g_term.cursor_mode) {
        curs_set(mode);
        g_term.cursor_mode = mode;
    }
    if (mode) move(row, col);
    refresh();
}

void term_repaint_all() { g_term.repaint = true; }

// Keeps one terminfo string for the way out of the full-screen mode.
static void term_keep_leave(const char* cap) {
    char* s = tigetstr(const_cast<char*>(cap));
    if (!s || s == reinterpret_cast<char*>(-1)) return;
    size_t n = std::strlen(s);
    if (g_term.leave_len + n > sizeof g_term.leave) return;
    std::memcpy(g_term.leave + g_term.leave_len, s, n);
    g_term.leave_len += n;
}

int term_start_fds(int in_fd, int out_fd, const char* term_type, bool* mono, char* message, size_t size) {
    if (g_term.active) return 0;
    g_term = TermState();
    g_term_view = TermView{-2, 0, 0, 0, 0};
    g_term.in_fd = in_fd;
    g_term.out_fd = out_fd;
    g_term.have_found = tcgetattr(in_fd, &g_term.found) == 0;

    // Only the character type follows the user's locale: number formatting stays "C".
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    charset_set_unicode(codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0));

    int in_copy = dup(in_fd), out_copy = dup(out_fd);
    g_term.in = in_copy >= 0 ? fdopen(in_copy, "r") : nullptr;
    g_term.out = out_copy >= 0 ? fdopen(out_copy, "w") : nullptr;
    if (!g_term.in || !g_term.out) {
        if (g_term.in) std::fclose(g_term.in);
        else if (in_copy >= 0) close(in_copy);
        if (g_term.out) std::fclose(g_term.out);
        else if (out_copy >= 0) close(out_copy);
        std::snprintf(message, size, "the terminal cannot be opened: %s", std::strerror(errno));
        return -1;
    }
    set_escdelay(50);   // a lone Escape is Escape after 50 ms (newterm takes ESCDELAY instead when set)
    g_term.screen = newterm(term_type, g_term.out, g_term.in);
    if (!g_term.screen) {
        std::fclose(g_term.in);
        std::fclose(g_term.out);
        // A null type means $TERM: name what the user has set.
        const char* shown = term_type ? term_type : std::getenv("TERM");
        std::snprintf(message, size, "the terminal type \"%.60s\" (TERM) cannot be started", shown ? shown : "");
        return -1;
    }
    set_term(g_term.screen);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    term_define_keypad();
    nodelay(stdscr, TRUE);
    leaveok(stdscr, FALSE);
    if (has_colors()) {
        start_color();   // sets COLORS
        g_term.colour = COLORS >= 8;
        g_term.colours16 = COLORS >= 16;
    }
    *mono = !g_term.colour;
    term_keep_leave("sgr0");
    term_keep_leave("cnorm");
    term_keep_leave("rmkx");
    term_keep_leave("rmcup");
    g_term.active = true;
    g_term.repaint = true;

    g_term_keys.fd = in_fd;
    g_term_keys.read = term_read;
    kbd_set_source(&g_term_keys);
    video_set_presenter(term_present);
    term_present();
    return 0;
}

int term_start(bool* mono, char* message, size_t size) {
    // ncurses itself reads the terminal type from the environment.
    return term_start_fds(0, 1, nullptr, mono, message, size);
}

void term_stop() {
    if (!g_term.active) return;
    video_set_presenter(nullptr);
    kbd_set_source(nullptr);
    curs_set(1);
    keypad(stdscr, FALSE);
    endwin();
    delscreen(g_term.screen);
    g_term.screen = nullptr;
    std::fclose(g_term.in);
    std::fclose(g_term.out);
    g_term.in = g_term.out = nullptr;
    if (g_term.have_found) tcsetattr(g_term.in_fd, TCSANOW, &g_term.found);
    g_term.active = false;
}

void term_restore_from_signal() {
    if (!g_term.active) return;
    ssize_t ignored = write(g_term.out_fd, g_term.leave, g_term.leave_len);
    (void)ignored;
    if (g_term.have_found) tcsetattr(g_term.in_fd, TCSANOW, &g_term.found);
}

bool term_active() { return g_term.active; }

void term_beep() {
    if (g_term.active) beep();
}
