// The tokenizer: texts as a person types them, the choices where several
// token sequences show alike, the errors, and the round trip
// tokenize(detokenize(P)) == P over the detokenizer's example table, the
// demo programs and a generated corpus of canonical sequences.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/tokenize.h"
#include "core/tokens.h"
#include "demodata.h"
#include "support/varfile_fixture.h"

namespace {

using Codes = std::vector<uint8_t>;

// Token bytes and operand texts are joined as they come. A zero byte has to be passed as NUL,
// because a literal turned into std::string stops at its first zero. Literals such as "\x33" "A"
// are split because the hex escape would otherwise take the A as another digit.
Codes bytes_of(std::initializer_list<std::string> parts) {
    Codes out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}
const std::string NUL(1, '\0');

// The one byte extra keeps the buffer non-empty for an empty token list. The result is cut by the
// count returned, not at a terminator, so a zero byte in the text would show up in a comparison.
std::string detok(const Codes& tokens) {
    std::vector<uint8_t> out(tokens.size() * TOKENS_TEXT_MAX + 1);
    size_t n = tokens_detokenize(tokens.data(), tokens.data() + tokens.size(), out.data(), out.size());
    return std::string(out.begin(), out.begin() + static_cast<long>(n));
}

// Clears out first, so one vector can serve several calls; a caller that doesn't care about the
// error may leave e null.
bool tok(const std::string& text, Codes* out, TokenizeError* e = nullptr) {
    TokenizeError ignored;
    out->clear();
    return tokenize_text(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out, e ? e : &ignored);
}

// Failures compare and print as hex pairs, since many token bytes aren't printable. Two digits,
// the blank and the terminator fill b exactly.
std::string hex(const Codes& c) {
    std::string s;
    char b[4];
    for (uint8_t v : c) {
        std::snprintf(b, sizeof b, "%02X ", v);
        s += b;
    }
    return s;
}

// A name is written as 0x32 plus its length and then its letters: "x" gives 33 78, while "randx",
// taken whole rather than as rand and x, gives 37 and five letters. Numbers are 44, their
// characters and a zero; system variables are 3D and an index.
TEST(Tokenize, TypedTexts) {
    struct {
        std::string text;
        Codes tokens;
    } cases[] = {
        {"sin x", bytes_of({"\xAA\x33x"})},
        {"sin(x)", bytes_of({"\xAA\x10\x33x\x11"})},               // "sin " without its blank
        {"A  or  B", bytes_of({"\x33" "A\x30\x33" "B"})},          // blanks doubled
        {"Disp\"HI\"", bytes_of({"\xE9\x2DHI", NUL})},
        {"2+3", bytes_of({"\x44" "2", NUL, "\x60\x44" "3", NUL})},
        {"randM(2,3)", bytes_of({"\x23\x10\x44" "2", NUL, "\x2F\x44" "3", NUL, "\x11"})},
        {"randx", bytes_of({"\x37randx"})},                         // longest: the name
        {"rand x", bytes_of({"\x41\x33x"})},
        {"xMin\xD6xMinute", bytes_of({"\x3D\x04\x6F\x39xMinute"})}, // a system variable, a name
        {"\xC1Min \xC1", bytes_of({"\x3D\x0F\x33\xC1"})},
        {"Q'1", bytes_of({"\x35Q'1"})},
        {"1.5\x1B\x1A" "3", bytes_of({"\x44" "1.5\x1B\x1A" "3", NUL})},
        {"\x1A" "5", bytes_of({"\xA1\x44" "5", NUL})},
        {"Disp \"OPEN", bytes_of({"\xE9\x2DOPEN", NUL})},           // a string up to the line end
        {"Lbl  TOP\xD6Goto TOP", bytes_of({"\xE0TOP", NUL, "\x6F\xE1", NUL, NUL, "\xFFTOP", NUL})},
        {"X AB\x05:", bytes_of({"\x33X\x3E\x34" "AB\x6E"})},        // the arrow marker
        {"AB\x05Rec", bytes_of({"\x34" "AB\x01"})},                 // a conversion, not the marker
        {"A==B", bytes_of({"\x33" "A\x50\x33" "B"})},
        {"e^X", bytes_of({"\xA7\x33X"})},
        {"IS>(A,5)", bytes_of({"\xE4\x10\x33" "A\x2F\x44" "5", NUL, "\x11"})},
        {"  ", {}},
    };
    for (const auto& c : cases) {
        Codes got;
        ASSERT_TRUE(tok(c.text, &got)) << c.text;
        EXPECT_EQ(hex(got), hex(c.tokens)) << c.text;
    }
}

TEST(Tokenize, RefusesWhatItCannotPlace) {
    // index and count mark the bytes at fault within the text. For "5\x1B+" they are 0 and 2, the
    // digit and the exponent mark without the plus; a count of 0 at index 4 points just past
    // "Goto", where the label should have begun. The last case gives its length of 10 explicitly,
    // or the text would end at its embedded zero.
    struct {
        std::string text;
        size_t index, count;
        const char* expected;
    } cases[] = {
        {"A+#", 2, 1, "a command"},
        {"ABCDEFGHI+1", 0, 9, "at most 8"},
        {"1.2.3", 0, 4, "one point"},
        {"5\x1B+", 0, 2, "exponent"},
        {"Lbl :", 4, 1, "a label"},
        {"Goto", 4, 0, "a label"},
        {std::string("Disp \"A\0B\"", 10), 7, 1, "\\x00"},
    };
    for (const auto& c : cases) {
        Codes got;
        TokenizeError e;
        ASSERT_FALSE(tok(c.text, &got, &e)) << c.text;
        EXPECT_EQ(e.index, c.index) << c.text;
        EXPECT_EQ(e.count, c.count) << c.text;
        // Only a part of the message is looked for, so its other wording can change without
        // breaking the test.
        EXPECT_NE(std::strstr(e.expected, c.expected), nullptr) << c.text << ": " << e.expected;
    }
}

// Goes from tokens to text and back. The ASSERT macros leave only this helper, not the test that
// called it, so a caller that must stop has to ask HasFatalFailure itself.
void expect_round_trip(const Codes& tokens) {
    Codes back;
    std::string text = detok(tokens);
    ASSERT_TRUE(tok(text, &back)) << hex(tokens);
    ASSERT_EQ(hex(back), hex(tokens)) << "text: " << text;
}

// The detokenizer's example table, but for the Goto whose two bytes the
// text does not show (the tokenizer writes 00 00 there).
TEST(Tokenize, DetokenizerExamplesComeBack) {
    const Codes examples[] = {
        bytes_of({"\xAA\x33x"}),
        bytes_of({"\xE9\x2DHI", NUL}),
        bytes_of({"\x44" "2", NUL, "\x60\x44" "3", NUL}),
        bytes_of({"\x33" "A\x0B\x33" "B"}),
        bytes_of({"\x41\x60\x41\x41"}),
        bytes_of({"\x12\x33" "A\x13"}),
        bytes_of({"\x33" "A\x30\x33" "B"}),
        bytes_of({"\x33" "A\x2DS", NUL}),
        bytes_of({"\x33" "A\x44" "5", NUL}),
        bytes_of({"\xDD\x10\x33I\x2F\x44" "1", NUL, "\x11"}),
        bytes_of({"\xD8\x33" "A\x6F\xD9"}),
        bytes_of({"\xE0LOOP", NUL}),
        bytes_of({"\x3D", NUL}),
        bytes_of({"\x3E\x34" "AB"}),
    };
    for (const Codes& e : examples) expect_round_trip(e);
    Codes got;
    // The bytes 12 34 after Goto leave no trace in the text, so they come back as 00 00 and the
    // sequence can't go through expect_round_trip.
    ASSERT_TRUE(tok(detok(bytes_of({"\xE1\x12\x34\xFFLOOP", NUL})), &got));
    EXPECT_EQ(got, bytes_of({"\xE1", NUL, NUL, "\xFFLOOP", NUL}));
}

TEST(Tokenize, DemoProgramsAndEquationsComeBack) {
    FxDir dir;
    char err[256];
    ASSERT_EQ(demo_make(dir.path().c_str(), err, sizeof err), 0) << err;
    int seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        std::string name = entry.path().filename().string();
        std::string ext = entry.path().extension().string();
        if (ext != ".47P" && ext != ".47E") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this line from being parsed as a
        // function declaration.
        Bytes f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Byte 60 holds a length n, and the data begins n + 3 bytes after it: with n = 5 the data
        // starts at 68. Its first two bytes are the body's length, low byte first, and the tokens
        // follow at 70.
        size_t n = f[60];
        const uint8_t* data = f.data() + 61 + n + 2;
        size_t length = data[0] | data[1] << 8;
        if (ext == ".47P" && length > 0 && data[2] == 0) continue;   // kept as plain text
        SCOPED_TRACE(name);
        expect_round_trip(Codes(data + 2, data + 2 + length));
        ++seen;
    }
    // Without this count the test would pass even if no file matched the extensions or all were
    // skipped.
    EXPECT_EQ(seen, 4);   // COUNT, HELLO, EQ and FX
}

// The corpus: random sequences of the items the tokenizer writes, with no
// two adjacent items that read together as a longer item.
struct Corpus {
    // The fixed seed makes a failing sequence come up again on the next run. Values are taken with
    // % rather than a library distribution, whose results may differ between implementations.
    std::mt19937 rng{4747};
    std::vector<std::string> stripped;   // the token table's texts without blanks, by code

    Corpus() {
        for (int c = 0; c < TOKEN_COUNT; ++c) {
            std::string t = g_token_table[c].text;
            while (!t.empty() && t.front() == ' ') t.erase(0, 1);
            while (!t.empty() && t.back() == ' ') t.pop_back();
            // Texts that end up empty are stored too, so that the index stays equal to the token
            // code.
            stripped.push_back(t);
        }
    }
    static bool name_char(uint8_t c) { return std::isalnum(c) || c == 0xC1 || c == '\''; }
    static bool digit(uint8_t c) { return c >= '0' && c <= '9'; }

    // The longest item that the text s spells at its start (blanks skipped).
    size_t longest(std::string s) {
        while (!s.empty() && s[0] == ' ') s.erase(0, 1);
        size_t best = 0;
        // Reading past the end gives 0, which is neither a digit nor a name character, so the
        // scans below stop there without a bounds check of their own.
        auto u = [&](size_t i) { return i < s.size() ? static_cast<uint8_t>(s[i]) : 0; };
        // A number is measured on its own and returned at once. The scan takes digits, points and
        // exponent marks in any arrangement, and the minus 1A only directly after 1B:
        // "1.5\x1B\x1A" "3" followed by "+" gives 6.
        if (digit(u(0)) || (u(0) == '.' && digit(u(1)))) {
            size_t q = 0;
            while (digit(u(q)) || u(q) == '.' || u(q) == 0x1B || (u(q) == 0x1A && q > 0 && u(q - 1) == 0x1B)) ++q;
            return q;
        }
        for (const std::string& t : stripped)
            if (!t.empty() && s.compare(0, t.size(), t) == 0) best = std::max(best, t.size());
        for (const char* v : g_sysvar_names)
            if (s.compare(0, std::strlen(v), v) == 0) best = std::max(best, std::strlen(v));
        // The name run isn't limited to eight characters, so a name that swallows its neighbour is
        // measured at its full joined length.
        if (std::isalpha(u(0)) || u(0) == 0xC1) {
            size_t q = 1;
            while (name_char(u(q))) ++q;
            best = std::max(best, q);
        }
        return best;
    }
    bool is_table_or_sysvar(const std::string& s) {
        for (const std::string& t : stripped)
            if (t == s) return true;
        for (const char* v : g_sysvar_names)
            if (s == v) return true;
        return false;
    }
    // Draws one to eight characters and tries again when the result is exactly a command or system
    // variable, since that text would be read as the command or variable. A name that merely
    // begins with one, like "randx", is kept.
    std::string name() {
        static const std::string first = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\xC1";
        static const std::string rest = first + "0123456789'";
        for (;;) {
            std::string n(1, first[rng() % first.size()]);
            for (size_t len = 1 + rng() % 8; n.size() < len;) n += rest[rng() % rest.size()];
            if (!is_table_or_sysvar(n) && longest(n) == n.size()) return n;
        }
    }
    // One to four digits, then sometimes a point with up to three more, then sometimes an exponent
    // of one digit with or without its minus. A point with nothing after it, as in "12.", is among
    // the forms tried.
    std::string number() {
        std::string n;
        for (int i = 0, k = 1 + rng() % 4; i < k; ++i) n += static_cast<char>('0' + rng() % 10);
        if (rng() % 3 == 0) {
            n += '.';
            for (int i = 0, k = rng() % 4; i < k; ++i) n += static_cast<char>('0' + rng() % 10);
        }
        if (rng() % 4 == 0) {
            n += '\x1B';
            if (rng() % 2) n += '\x1A';
            n += static_cast<char>('0' + rng() % 10);
        }
        return n;
    }
    // One item's tokens; *follow is set when only a line end, ":", ")" or
    // "," (or nothing) may come next.
    Codes item(bool* follow) {
        *follow = false;
        switch (rng() % 9) {
        case 0: case 1: case 2: {
            for (;;) {
                // The range is 1 to 254, which leaves out 00 and the raw text token FF. Codes with
                // no visible text are drawn again, as are E0 and E1, which need a label and have
                // their own case below.
                uint8_t c = static_cast<uint8_t>(1 + rng() % 254);
                if (stripped[c].empty() || c == 0xE0 || c == 0xE1) continue;
                return {c};
            }
        }
        case 3: {
            std::string n = name();
            // Lengths 1 to 8 give the codes 33 to 3A.
            return bytes_of({std::string(1, static_cast<char>(0x32 + n.size())), n});
        }
        case 4:
            return {0x3D, static_cast<uint8_t>(rng() % SYSVAR_COUNT)};
        case 5:
            return bytes_of({"\x44", number(), NUL});
        case 6: {
            std::string s;
            // Zero would end the operand early, and a quote or a line end would end the string in
            // the text. The last two are dropped, not redrawn, so the string may be shorter than
            // k, or empty.
            for (int i = 0, k = rng() % 10; i < k; ++i) {
                uint8_t c = static_cast<uint8_t>(1 + rng() % 255);
                if (c != '"' && c != 0xD6) s += static_cast<char>(c);
            }
            return bytes_of({"\x2D", s, NUL});
        }
        case 7: {
            *follow = true;
            std::string label = name();
            // Goto is built with 00 00 because those are the bytes the tokenizer writes; other
            // values would not come back.
            return rng() % 2 ? bytes_of({"\xE0", label, NUL}) : bytes_of({"\xE1", NUL, NUL, "\xFF", label, NUL});
        }
        default: {
            *follow = true;
            std::string n = name();
            // The name shows with 05 behind it, and a following "Rec" would turn that into the
            // conversion "\x05Rec". Setting follow prevents this.
            return bytes_of({"\x3E", std::string(1, static_cast<char>(0x32 + n.size())), n});
        }
        }
    }
    Codes sequence() {
        Codes seq, last;
        bool follow = false;
        for (int i = 0, k = 1 + rng() % 24; i < k; ++i) {
            if (follow) {
                // In order: line end, colon, closing parenthesis and comma. The one chosen counts
                // as one of the k items and skips the joining check, but becomes last, so the item
                // after it is checked against it.
                static const uint8_t after[] = {0x6F, 0x6E, 0x11, 0x2F};
                Codes next{after[rng() % 4]};
                seq.insert(seq.end(), next.begin(), next.end());
                last = next;
                follow = false;
                continue;
            }
            bool f;
            Codes next = item(&f);
            if (!last.empty()) {
                Codes pair = last;
                pair.insert(pair.end(), next.begin(), next.end());
                std::string own = detok(last);
                while (!own.empty() && own[0] == ' ') own.erase(0, 1);
                // The pair is kept if the longest match at its start is no longer than for last
                // alone. The number 7 and then the name B show as "7B": both measure 1, so B is
                // accepted.
                if (longest(detok(pair)) != longest(own)) {
                    // Undoes the loop's step so that the rejected draw doesn't count; last and seq
                    // are unchanged and another item is drawn.
                    --i;
                    continue;   // the two would read as one: not canonical
                }
            }
            seq.insert(seq.end(), next.begin(), next.end());
            last = next;
            follow = f;
        }
        return seq;
    }
};

TEST(Tokenize, GeneratedCanonicalSequencesComeBack) {
    // One corpus serves the whole loop, so its generator runs on; a new one per pass would start
    // from the same seed and repeat the first sequence.
    Corpus corpus;
    for (int i = 0; i < 10000; ++i) {
        Codes seq = corpus.sequence();
        expect_round_trip(seq);
        // Stops at the first sequence that fails, as the helper's ASSERT alone would let the loop
        // go on.
        if (HasFatalFailure()) return;
    }
}

}  // namespace
