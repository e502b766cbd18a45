// The terminal module on a pseudo-terminal: key decoding through the real
// ncurses and terminfo, the terminal check, output forms and the restore.
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/app.h"
#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/term.h"
#include "platform/video.h"
#include "platform/wait.h"
#include "screens/menus.h"
#include "screens/state.h"
#include "support/harness.h"
#include "ui/screen.h"

namespace {

class TermTest : public ::testing::Test {
protected:
    // -1 means not open. A test that closes a side itself must set it back to -1, or TearDown
    // closes the same number a second time.
    int master = -1, slave = -1;
    std::string output;   // everything the program wrote to the terminal

    void open_pty(int cols, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    void SetUp() override {
        clock_set_virtual(false);
        kbd_script_reset();
    }
    void TearDown() override {
        term_stop();
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
        unsetenv("LC_ALL");
        std::setlocale(LC_CTYPE, "C");
    }
    void start(const char* locale, const char* term_type = "xterm-256color", bool colours = true) {
        setenv("LC_ALL", locale, 1);
        bool mono = colours;
        char msg[128];
        ASSERT_EQ(term_start_fds(slave, slave, term_type, &mono, msg, sizeof msg), 0) << msg;
        EXPECT_EQ(mono, !colours);
        drain();
    }
    void drain() {
        char buf[4096];
        for (;;) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;
            output.append(buf, static_cast<size_t>(n));
        }
    }
    // The next key within one second of real time, or 0.
    uint16_t next_key() {
        uint64_t deadline = clock_now_ms() + 1000;
        while (!kbd_key_waiting()) {
            drain();
            if (wait_key(deadline) == WAIT_TIMEOUT) return 0;
        }
        return kbd_read_key_code();
    }
    // Fails when a key is left over: a marker typed now must be the next
    // key. What comes before it is read away, so that the next case starts clean.
    void expect_nothing_left(const std::string& what) {
        const uint16_t marker = 0x2C7A;
        ASSERT_EQ(write(master, "z", 1), 1);
        uint16_t got = next_key();
        EXPECT_EQ(got, marker) << what << " left a key over: 0x" << std::hex << got;
        while (got != marker && got != 0) got = next_key();
    }
};

TEST_F(TermTest, KeysDecodeToBiosCodes) {
    open_pty(80, 25);
    start("C.UTF-8");
    struct Case {
        const char* bytes;
        uint16_t code;
    };
    // A code holds the scan code in the high byte and the character in the low byte: "a" is 0x1E
    // with 0x61, and Ctrl-C is the C key's 0x2E with character 3.
    const Case cases[] = {
        {"\033OP", KEY_F1},      {"\033OQ", KEY_F2},      {"\033OR", KEY_F3},     {"\033OS", KEY_F4},
        {"\033[15~", KEY_F5},    {"\033[17~", KEY_F6},    {"\033[18~", KEY_F7},   {"\033[19~", KEY_F8},
        {"\033[20~", KEY_F9},    {"\033[21~", KEY_F10},   {"\033OA", KEY_UP},     {"\033OB", KEY_DOWN},
        {"\033OD", KEY_LEFT},    {"\033OC", KEY_RIGHT},   {"\033OH", KEY_HOME},   {"\033OF", KEY_END},
        {"\033[5~", KEY_PGUP},   {"\033[6~", KEY_PGDN},   {"\033[3~", KEY_DELETE}, {"\033[2~", KEY_INSERT},
        {"\r", KEY_ENTER},       {"\033OM", KEY_PAD_ENTER}, {"\177", KEY_BACKSPACE}, {"\b", KEY_BACKSPACE},
        {"\t", KEY_TAB},         {"a", 0x1E61},           {"Z", 0x2C5A},          {"1", 0x0231},
        {" ", KEY_SPACE},        {"'", 0x2827},           {"\x03", 0x2E03},       {"\033", KEY_ESC},
    };
    // Each sequence is written only after the previous key has been read, so a wrong result can be
    // pinned to its own bytes.
    for (const Case& c : cases) {
        ASSERT_EQ(write(master, c.bytes, std::strlen(c.bytes)), static_cast<ssize_t>(std::strlen(c.bytes)));
        uint16_t got = next_key();
        EXPECT_EQ(got, c.code) << "bytes \"" << (c.bytes[0] == 27 ? "ESC" : "") << (c.bytes[0] == 27 ? c.bytes + 1 : c.bytes)
                               << "\" gave 0x" << std::hex << got;
    }
    // Nothing is left over: an escape sequence is one key, not Escape and letters.
    EXPECT_EQ(next_key(), 0);
}

TEST_F(TermTest, KeypadKeysDecodeAlsoWhereTheTerminalTypeDoesNotListThem) {
    // In keypad mode the keypad sends ESC O and a letter; some terminal types
    // (tmux's, screen's) list none of these, and unlisted they would arrive
    // as Escape and two letters: Escape cancels the prompt it was meant for.
    struct Case {
        const char* bytes;
        uint16_t code;
    };
    // The operator keys carry their character in the low byte, such as 0x2A for '*' in 0x372A. The
    // digit keys give the navigation keys instead, and the centre key gives 0x4C with character 0.
    const Case cases[] = {
        {"\033OM", KEY_PAD_ENTER}, {"\033Oj", 0x372A}, {"\033Ok", 0x4E2B},  {"\033Om", 0x4A2D},
        {"\033Oo", 0xE02F},        {"\033Ow", KEY_HOME}, {"\033Ox", KEY_UP}, {"\033Oy", KEY_PGUP},
        {"\033Ot", KEY_LEFT},      {"\033Ou", 0x4C00},   {"\033Ov", KEY_RIGHT}, {"\033Oq", KEY_END},
        {"\033Or", KEY_DOWN},      {"\033Os", KEY_PGDN}, {"\033Op", KEY_INSERT}, {"\033On", KEY_DELETE},
        {"\033Ol", 0x332C},        {"\033OX", 0x0D3D},
    };
    open_pty(80, 25);
    // The same table must hold for both types. One pty serves both rounds, since term_stop leaves
    // its descriptors open for the next start.
    for (const char* type : {"tmux-256color", "xterm-256color"}) {
        SCOPED_TRACE(type);
        start("C", type);
        for (const Case& c : cases) {
            ASSERT_EQ(write(master, c.bytes, std::strlen(c.bytes)), static_cast<ssize_t>(std::strlen(c.bytes)));
            uint16_t got = next_key();
            EXPECT_EQ(got, c.code) << "ESC" << c.bytes + 1 << " gave 0x" << std::hex << got;
        }
        // Waits out the full second, which gives a late or undecoded byte time to show up as a
        // key.
        EXPECT_EQ(next_key(), 0) << "no letters of a sequence are left over";
        term_stop();
    }
}

// On a terminal that clears in the background colour and on one that
// clears to its own colours (tmux's type), each painted its own way.
TEST_F(TermTest, ResizeRepaintsAndIsNoKey) {
    open_pty(80, 25);
    for (const char* type : {"xterm-256color", "tmux-256color"}) {
        SCOPED_TRACE(type);
        start("C.UTF-8", type);
        screen_init(false);
        screen_put_text(3, 2, WHITE, BLUE, "RESIZED PAGE");
        video_present();
        drain();
        output.clear();
        winsize ws{};
        ws.ws_col = 100;
        ws.ws_row = 30;
        ioctl(master, TIOCSWINSZ, &ws);
        kill(getpid(), SIGWINCH);   // the pty is not our controlling terminal: send it ourselves
        ASSERT_EQ(write(master, "x", 1), 1);
        EXPECT_EQ(next_key(), 0x2D78) << "the resize is not delivered as a key";
        drain();
        EXPECT_NE(output.find("RESIZED PAGE"), std::string::npos) << "the page is painted again after a resize";
        term_stop();
        ws.ws_col = 80;
        ws.ws_row = 25;
        ioctl(master, TIOCSWINSZ, &ws);
    }
}

// On 24 rows a page that moves on the terminal (another row left out) is
// not painted afresh: the terminal is not cleared and what stays where it
// was is not sent again (the rows that move, curses may move by scrolling).
TEST_F(TermTest, APageThatMovesSendsOnlyWhatChangedOnTheTerminal) {
    open_pty(80, 24);
    start("C.UTF-8");
    screen_init(false);
    screen_fill_rect(0, 0, VIDEO_COLS - 1, VIDEO_ROWS - 1, LIGHTGRAY, BLACK, ' ');   // blank, whatever ran before
    screen_put_text(3, 0, WHITE, BLUE, "TOP ROW STAYS");
    screen_put_text(3, 12, WHITE, BLUE, "MIDDLE ROW MOVES");
    video_present();
    drain();
    ASSERT_EQ(term_row_to_drop(g_video_page), VIDEO_ROWS - 1);
    output.clear();
    screen_put_text(3, 24, WHITE, BLUE, "BOTTOM ROW");   // now row 5 is left out: rows 6 to 24 go up one
    ASSERT_EQ(term_row_to_drop(g_video_page), 5);
    video_present();
    drain();
    EXPECT_NE(output.find("BOTTOM ROW"), std::string::npos);
    EXPECT_EQ(output.find("TOP ROW STAYS"), std::string::npos) << "a row that stayed is not";
    EXPECT_EQ(output.find("\033[2J"), std::string::npos) << "the terminal is not cleared";
}

TEST_F(TermTest, CalculatorCodesReachTheTerminalAsUnicodeOrAscii) {
    // Minus, one, theta, frame corner and line, imaginary unit, double prime, exponent mark.
    const char codes[] = "\x1a" "1\xc1\xd8\xda\x07\x0a\x1b";
    struct Case {
        const char* locale;
        const char* shown;
    };
    const Case cases[] = {
        {"C.UTF-8", "\u207B1\u03B8\u2554\u2550\u2148\u2033\u1D07"},
        {"C", "-10+=i\"E"},
    };
    open_pty(80, 25);
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        output.clear();
        start(c.locale);
        screen_init(false);
        screen_put_text(0, row, LIGHTGRAY, BLACK, codes);
        video_present();
        drain();
        EXPECT_NE(output.find(c.shown), std::string::npos);
        if (std::strcmp(c.locale, "C") == 0) {
            for (unsigned char b : output) EXPECT_LT(b, 0x80) << "no byte beyond ASCII without a UTF-8 locale";
        }
        term_stop();
        row += 2;   // a row the terminal has not shown yet
    }
}

TEST_F(TermTest, TerminalWithoutColoursGetsTheMonochromeTable) {
    open_pty(80, 25);
    setenv("LC_ALL", "C", 1);
    bool mono = false;
    char msg[128];
    ASSERT_EQ(term_start_fds(slave, slave, "vt100", &mono, msg, sizeof msg), 0) << msg;
    EXPECT_TRUE(mono);
    screen_init(mono);
    drain();
    output.clear();
    // A highlighted bar (BLACK on LIGHTGRAY) is reverse video; WHITE text is bold.
    screen_put_text(10, 3, BLACK, LIGHTGRAY, "BAR");
    screen_put_text(10, 5, WHITE, BLACK, "BRIGHT");
    video_present();
    drain();
    size_t bar = output.find("BAR"), bright = output.find("BRIGHT");
    ASSERT_NE(bar, std::string::npos);
    ASSERT_NE(bright, std::string::npos);
    // vt100 sets attributes as ESC [ 0 ; 7 m (reverse) and ESC [ 0 ; 1 m (bold).
    EXPECT_NE(output.rfind(";7m", bar), std::string::npos);
    EXPECT_NE(output.substr(0, bright).rfind(";1m"), std::string::npos);
    EXPECT_EQ(output.find("\033[3"), std::string::npos) << "no colour sequences";
}

TEST_F(TermTest, StopRestoresTheModesAsFound) {
    open_pty(80, 25);
    // Zeroed, as after is, because memcmp compares the whole structure, including bytes that
    // tcgetattr may leave alone.
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    start("C.UTF-8");
    termios during{};
    tcgetattr(slave, &during);
    // With ICANON off, input is handed over byte by byte instead of waiting for the end of a line.
    EXPECT_EQ(during.c_lflag & ICANON, 0u) << "raw while running";
    term_stop();
    term_stop();   // a second stop does nothing
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_FALSE(term_active());

    // The signal path puts the modes back as well.
    start("C.UTF-8");
    term_restore_from_signal();
    tcgetattr(slave, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    drain();
    EXPECT_NE(output.find("\033[?1049l"), std::string::npos) << "the full-screen mode is left";
}

// The type a signal handler may write while the interrupted code reads it.
volatile sig_atomic_t g_hangups = 0;
void count_hangup(int) { g_hangups = g_hangups + 1; }

// User and system time of the whole process together, so a loop spending its time inside system
// calls is counted too.
double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST_F(TermTest, AHungUpTerminalEndsTheProgramAndNoWaitSpinsOnIt) {
    open_pty(80, 25);
    start("C");
    struct sigaction act{}, old{};
    act.sa_handler = count_hangup;
    // Installed before the master is closed: the default action of SIGHUP would end the test
    // program.
    sigaction(SIGHUP, &act, &old);
    g_hangups = 0;
    close(master);   // the terminal goes away
    master = -1;
    double cpu_before = cpu_seconds();
    uint64_t start_ms = clock_now_ms();
    EXPECT_EQ(wait_key(start_ms + 400), WAIT_TIMEOUT);
    // The wait lasts 0.4 seconds, so a loop that never slept would use close to that much
    // processor time, well above the limit of 0.1.
    double cpu_used = cpu_seconds() - cpu_before;
    sigaction(SIGHUP, &old, nullptr);
    EXPECT_GE(clock_now_ms() - start_ms, 400u);
    EXPECT_LT(cpu_used, 0.1) << "the wait slept instead of polling a dead descriptor";
    EXPECT_EQ(g_hangups, 1) << "the hang-up is reported once, as the kernel does for a controlling terminal";
}

TEST_F(TermTest, CheckSaysWhatWasFoundAndWhatIsNeeded) {
    struct Case {
        int cols, rows;
        const char* term;   // nullptr: TERM unset
        const char* message;   // "" when the terminal will do
    };
    // The sizes test both limits from each side: 80 x 24 is accepted, while 79 columns or 23 rows
    // are refused.
    const Case cases[] = {
        {80, 24, "xterm-256color", ""},
        {80, 25, "linux", ""},
        {132, 50, "screen-256color", ""},
        {79, 25, "xterm-256color", "the terminal is 79 x 25 characters: the program needs at least 80 x 24"},
        {80, 23, "xterm-256color", "the terminal is 80 x 23 characters: the program needs at least 80 x 24"},
        {80, 25, nullptr, "TERM is not set: set it to the terminal's type (for example TERM=xterm-256color)"},
        {80, 25, "", "TERM is not set: set it to the terminal's type (for example TERM=xterm-256color)"},
        {80, 25, "no-such-terminal",
         "the terminal type \"no-such-terminal\" (TERM) is unknown: no terminfo entry describes it; set TERM to "
         "the terminal's type (for example TERM=xterm-256color)"},
        {80, 25, "dumb",
         "the terminal type \"dumb\" (TERM) cannot place the cursor: the program needs a terminal with cursor "
         "addressing (for example TERM=xterm-256color)"},
    };
    const char* saved = std::getenv("TERM");
    // Copied because setenv and unsetenv may invalidate the pointer from getenv. Afterwards saved
    // serves only to tell whether TERM was set at all.
    std::string saved_term = saved ? saved : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows) + " " + (c.term ? c.term : "(unset)"));
        if (c.term) setenv("TERM", c.term, 1);
        else unsetenv("TERM");
        open_pty(c.cols, c.rows);
        // Filled beforehand, so the empty message expected on success proves that the call clears
        // the buffer.
        char msg[512] = "unchanged";
        EXPECT_EQ(term_check_fds(slave, slave, msg, sizeof msg), c.message[0] ? -1 : 0);
        EXPECT_STREQ(msg, c.message);
        close(master);
        close(slave);
        // The next case opens a new pair, and TearDown must not close these numbers again.
        master = slave = -1;
    }
    if (saved) setenv("TERM", saved_term.c_str(), 1);
    else unsetenv("TERM");

    // Not a terminal: which side is named, before anything else is looked at.
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    open_pty(80, 25);
    char msg[512];
    EXPECT_EQ(term_check_fds(pipe_fds[0], slave, msg, sizeof msg), -1);
    EXPECT_STREQ(msg, "standard input is not a terminal: the program draws its screen and reads its keys on a terminal");
    // Now the input side is a terminal, so the check gets past it and has to name the output.
    EXPECT_EQ(term_check_fds(slave, pipe_fds[1], msg, sizeof msg), -1);
    EXPECT_STREQ(msg, "standard output is not a terminal: the program draws its screen and reads its keys on a terminal");
    close(pipe_fds[0]);
    close(pipe_fds[1]);
}

// The bytes as a reader sees them: ESC for the escape, \r for a return.
std::string shown_bytes(const char* bytes) {
    std::string out;
    for (const char* b = bytes; *b; ++b) {
        if (*b == 27) out += "ESC ";
        else if (*b == '\r') out += "\\r";
        else out += *b;
    }
    return out;
}

// The keys the program uses, as the common terminals send them, on terminal
// types that list them and on types that list other spellings or none. A
// sequence the type gives to another key keeps it: vt100's F10 is ESC O x,
// and rxvt's ESC O A..D (its cursor keys send ESC [ A..D) are keys the
// program has no use for (0: no key).
TEST_F(TermTest, KeysOfCommonTerminalsWorkWhateverTheTypeSays) {
    struct Case {
        const char* bytes;
        const char* sender;
        uint16_t code;
    };
    const Case cases[] = {
        {"\033OP", "xterm, VT100", KEY_F1},   {"\033OQ", "xterm, VT100", KEY_F2},
        {"\033OR", "xterm, VT100", KEY_F3},   {"\033OS", "xterm, VT100", KEY_F4},
        {"\033[11~", "rxvt, PuTTY", KEY_F1},  {"\033[12~", "rxvt, PuTTY", KEY_F2},
        {"\033[13~", "rxvt, PuTTY", KEY_F3},  {"\033[14~", "rxvt, PuTTY", KEY_F4},
        {"\033[[A", "Linux console", KEY_F1}, {"\033[[B", "Linux console", KEY_F2},
        {"\033[[C", "Linux console", KEY_F3}, {"\033[[D", "Linux console", KEY_F4},
        {"\033[[E", "Linux console", KEY_F5}, {"\033[15~", "xterm, rxvt", KEY_F5},
        {"\033[21~", "all of them", KEY_F10},
        {"\033[1~", "VT220, Linux console, PuTTY, tmux", KEY_HOME},
        {"\033[2~", "all of them", KEY_INSERT},
        {"\033[3~", "all of them", KEY_DELETE},
        {"\033[4~", "VT220, Linux console, PuTTY, tmux", KEY_END},
        {"\033[5~", "all of them", KEY_PGUP},
        {"\033[6~", "all of them", KEY_PGDN},
        {"\033[7~", "rxvt", KEY_HOME},         {"\033[8~", "rxvt", KEY_END},
        {"\033[H", "xterm", KEY_HOME},         {"\033[F", "xterm", KEY_END},
        {"\033OH", "xterm", KEY_HOME},         {"\033OF", "xterm", KEY_END},
        {"\033[A", "cursor keys", KEY_UP},     {"\033[B", "cursor keys", KEY_DOWN},
        {"\033[C", "cursor keys", KEY_RIGHT},  {"\033[D", "cursor keys", KEY_LEFT},
        {"\033OA", "application cursor keys", KEY_UP},   {"\033OB", "application cursor keys", KEY_DOWN},
        {"\033OC", "application cursor keys", KEY_RIGHT}, {"\033OD", "application cursor keys", KEY_LEFT},
    };
    struct TypesOwn {
        const char* type;
        const char* bytes;
        uint16_t code;
    };
    const TypesOwn types_own[] = {
        {"vt100", "\033Ox", KEY_F10}, {"rxvt", "\033OA", 0}, {"rxvt", "\033OB", 0},
        {"rxvt", "\033OC", 0},        {"rxvt", "\033OD", 0},
    };
    open_pty(80, 25);
    for (const char* type : {"xterm-256color", "xterm-vt220", "vt100", "vt220", "linux", "screen-256color",
                             "tmux-256color", "rxvt", "rxvt-unicode-256color"}) {
        start("C", type, std::strncmp(type, "vt", 2) != 0);
        auto check = [&](const char* bytes, const char* sender, uint16_t code) {
            for (const TypesOwn& own : types_own)
                if (std::strcmp(own.type, type) == 0 && std::strcmp(own.bytes, bytes) == 0) {
                    code = own.code;
                    sender = "the type's own";
                }
            const std::string what = std::string(type) + ": " + shown_bytes(bytes) + " (" + sender + ")";
            ASSERT_EQ(write(master, bytes, std::strlen(bytes)), static_cast<ssize_t>(std::strlen(bytes)));
            if (code == 0) {
                expect_nothing_left(what);
                return;
            }
            uint16_t got = next_key();
            EXPECT_EQ(got, code) << what << " gave 0x" << std::hex << got << ", not 0x" << code;
            expect_nothing_left(what);
        };
        for (const Case& c : cases) check(c.bytes, c.sender, c.code);
        for (const TypesOwn& own : types_own) {   // and those no other terminal sends
            bool tried = false;
            for (const Case& c : cases) tried = tried || std::strcmp(c.bytes, own.bytes) == 0;
            if (!tried && std::strcmp(own.type, type) == 0) check(own.bytes, "the type's own", own.code);
        }
        term_stop();
    }
}

// A sequence the program does not know, or a key it has no use for, is no
// key at all (not Escape and characters: an Escape would cancel the dialog,
// and the characters would be typed), and the key after it comes as it is.
// A lone Escape is Escape, at once again after another.
TEST_F(TermTest, AnUnknownEscapeSequenceIsNoKeyAndALoneEscapeStaysEscape) {
    struct Case {
        const char* type;    // nullptr: every type tried
        const char* bytes;   // written at once
        std::vector<uint16_t> keys;
    };
    const uint16_t x = 0x2D78;
    const Case cases[] = {
        {nullptr, "\033[99~x", {x}},          // a key no terminal type lists
        {nullptr, "\033[200~x", {x}},         // the start of a paste
        {nullptr, "\033[2$x", {x}},           // rxvt's Shift-Insert
        {nullptr, "\033[57;3ux", {x}},        // Alt-9 reported by number
        {nullptr, "\033[?1;2cx", {x}},        // a terminal's answer
        {nullptr, "\033[[Jx", {x}},           // a Linux console key beyond F5
        {nullptr, "\033OZx", {x}},            // a keypad key of no keypad
        {nullptr, "\033O2Zx", {x}},           // the same with Shift
        {nullptr, "\033[1;5Hx", {x}},         // Ctrl-Home
        {nullptr, "\033xx", {x}},             // Alt-x
        {nullptr, "\033\rx", {x}},            // Alt-Enter
        {nullptr, "\033[1;2\r", {KEY_ENTER}}, // cut short by a key: that key stays
        {nullptr, "\033\033", {KEY_ESC, KEY_ESC}},
        {nullptr, "\033\033[1~", {KEY_ESC, KEY_HOME}},
        {nullptr, "\033[99~\033[4~", {KEY_END}},
        {"rxvt", "\033OBx", {x}},                   // the type's own modified Down
        {"rxvt-unicode-256color", "\033[bx", {x}},  // Shift-Down
        {"linux", "\033[Zx", {x}},                  // Shift-Tab under a name of the type's own
    };
    open_pty(80, 25);
    for (const char* type : {"xterm-256color", "tmux-256color", "linux", "rxvt", "rxvt-unicode-256color"}) {
        start("C", type);
        for (const Case& c : cases) {
            if (c.type && std::strcmp(c.type, type) != 0) continue;
            const std::string what = std::string(type) + ": " + shown_bytes(c.bytes);
            ASSERT_EQ(write(master, c.bytes, std::strlen(c.bytes)), static_cast<ssize_t>(std::strlen(c.bytes)));
            std::vector<uint16_t> got;
            for (size_t i = 0; i < c.keys.size(); ++i) got.push_back(next_key());
            EXPECT_EQ(got, c.keys) << what;
            expect_nothing_left(what);
        }
        // Escape alone, and a key typed after it was taken.
        ASSERT_EQ(write(master, "\033", 1), 1);
        EXPECT_EQ(next_key(), KEY_ESC) << type;
        ASSERT_EQ(write(master, "x", 1), 1);
        EXPECT_EQ(next_key(), x) << type;
        term_stop();
    }
}

TEST(TermRowToDrop, TheFirstRowThatCarriesNothing) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, const char*>> texts;   // row, text at column 10
        std::vector<int> fields;                          // rows with a blank field (black on light grey)
        int dropped;
    };
    const Case cases[] = {
        {"blank page", {}, {}, 24},
        {"a list window's bottom frame on 24", {{24, "\xdc\xda\xda\xdd"}}, {}, 5},
        {"a pull-down's bottom frame on 5", {{5, "\xdc\xda\xda\xdd"}}, {}, 24},
        {"frames on 5 and 24", {{5, "\xdc\xda\xdd"}, {24, "\xdc\xdd"}}, {}, 23},
        {"a pull-down over row 5", {{5, " All "}}, {}, 24},
        {"a field on row 5", {}, {5}, 24},
        {"text on 5 and 24", {{5, "x"}, {24, "y"}}, {}, 23},
        {"text on 5, 23 and 24", {{5, "x"}, {23, "y"}, {24, "z"}}, {}, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint16_t page[VIDEO_ROWS * VIDEO_COLS];
        for (uint16_t& cell : page) cell = 0x0720;   // blank, light grey on black
        for (const auto& [row, text] : c.texts)
            for (int i = 0; text[i]; ++i)
                page[row * VIDEO_COLS + 10 + i] = static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(text[i]));
        for (int row : c.fields) page[row * VIDEO_COLS + 30] = 0x7020;
        EXPECT_EQ(term_row_to_drop(page), c.dropped);
    }
    uint16_t full[VIDEO_ROWS * VIDEO_COLS];
    for (uint16_t& cell : full) cell = 0x0741;
    for (int c = 0; c < VIDEO_COLS; ++c) full[7 * VIDEO_COLS + c] = 0x0EDA;   // a frame line
    EXPECT_EQ(term_row_to_drop(full), 7) << "no blank row: a row of frames goes";
    for (int c = 0; c < VIDEO_COLS; ++c) full[7 * VIDEO_COLS + c] = 0x0741;
    EXPECT_EQ(term_row_to_drop(full), VIDEO_ROWS - 1) << "every row holds text: the last goes";
}

// The real main screen, its pull-downs and boxes: on 24 rows the row left
// out stays the same row while they open and close, and it is blank in
// every one of them.
class RowLeftOut : public HxTest {
protected:
    HxOptions options() const override {
        HxOptions o;
        o.save_background = false;   // the main screen is the background
        return o;
    }
};

TEST_F(RowLeftOut, StaysPutWhilePullDownsAndBoxesOpenAndClose) {
    ASSERT_EQ(menus_create(), 0);
    ASSERT_EQ(app_draw_main_screen(), 0);
    const uint16_t keys[] = {
        KEY_F1, KEY_ESC, KEY_F2, KEY_ESC, KEY_F3, KEY_ESC, KEY_F4, KEY_ESC, KEY_F5, KEY_ESC, KEY_F10, KEY_ESC,
        KEY_F1, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_ESC,   // across all of them
        KEY_F1, KEY_ENTER, KEY_ESC,                                      // the unavailable-port box
        KEY_F5, kbd_code_for_char('a'), kbd_code_for_char('x'),          // About
        KEY_F10, kbd_code_for_char('y'),
    };
    for (uint16_t k : keys) hx_key(k);
    app_main_loop();
    ASSERT_EQ(hx_settings().exit_requested, 1);
    ASSERT_EQ(hx_keys_left(), 0u);
    const int dropped = term_row_to_drop(hx_at(0).cells);
    EXPECT_EQ(dropped, VIDEO_ROWS - 1);
    for (size_t n = 0; n < sizeof keys / sizeof keys[0]; ++n) {
        const HxScreen& page = hx_at(n);
        EXPECT_EQ(term_row_to_drop(page.cells), dropped) << "waiting for key " << n << "\n" << page.dump();
        for (int c = 0; c < VIDEO_COLS; ++c) {
            ASSERT_EQ(charset_unicode(page.code(c, dropped)), 0x20u) << "key " << n << " column " << c;
            ASSERT_NE(page.attr(c, dropped) >> 4 & 7, 7) << "key " << n << " column " << c;
        }
    }
    EXPECT_NE(hx_at(22).find("COM PORT #1 is unavailable."), -1) << hx_at(22).dump();
}

}  // namespace
