// The demo data, checked by rules of the file format written out here again
// (not with the helpers that made the files) and read back by the
// program's own file, number and token code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/calcreal.h"
#include "core/tokens.h"
#include "demodata.h"
#include "core/result.h"
#include "core/varfile.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Reads a little-endian 16-bit value, low byte first: F0 03 gives 0x03F0, or 1008. The at() calls
// throw past the end, so a short buffer fails the test instead of being read out of bounds.
unsigned word(const Bytes& b, size_t at)
{
    return b.at(at) | b.at(at + 1) << 8;
}

struct Entry {
    uint8_t type;
    std::string name;
    // For a backup the blocks are joined end to end without their length words, so only the count
    // below tells how many there were.
    Bytes data;          // ordinary: the D data bytes; backup: the blocks
    size_t blocks = 0;   // backup only
};

// Walks a file by the format's rules; fails the test on any broken rule.
std::vector<Entry> walk(const fs::path& path, const Bytes& f)
{
    std::vector<Entry> entries;
    const std::string what = path.filename().string();
    EXPECT_GE(f.size(), 57u) << what;
    // EXPECT only records a failure, and ASSERT cannot be used in a function that returns a value,
    // so the early return is what protects the fixed-offset reads below. 57 is the 55 bytes before
    // the data section plus the 2-byte checksum.
    if (f.size() < 57)
        return entries;
    EXPECT_EQ(std::string(f.begin(), f.begin() + 8), "**VX47**") << what;
    EXPECT_EQ(Bytes(f.begin() + 8, f.begin() + 11), (Bytes{0x1A, 0x0C, 0x00})) << what;
    size_t l = word(f, 53);
    EXPECT_EQ(f.size(), l + 57) << what;
    // Past this point the data section's end, 55 + l, is known to lie inside the file, which the
    // sum and the entry loop rely on.
    if (f.size() != l + 57)
        return entries;
    // The checksum is the low 16 bits of the sum of the data section's bytes alone, stored right
    // after them.
    unsigned sum = 0;
    for (size_t i = 55; i < 55 + l; i++)
        sum += f[i];
    EXPECT_EQ(sum & 0xFFFF, word(f, 55 + l)) << what;
    size_t pos = 55;
    while (pos < 55 + l) {
        // h counts the header bytes after its own word: data length (2), type (1), name length (1)
        // and the name. For a one-letter name with 10 data bytes, h is 5, the repeated length sits
        // at pos + 7, the data at pos + 9 and the next entry at pos + 19.
        size_t h = word(f, pos);
        Entry e;
        e.type = f.at(pos + 4);
        // A backup (type 29) has no name or repeated length to check: after its header come
        // length-prefixed blocks up to the end of the section, so it is always the last entry.
        if (e.type == 0x1D) {
            size_t at = pos + 2 + h;
            while (at < 55 + l) {
                size_t n = word(f, at);
                e.data.insert(e.data.end(), f.begin() + at + 2, f.begin() + at + 2 + n);
                at += 2 + n;
                e.blocks++;
            }
            EXPECT_EQ(at, 55 + l) << what << ": backup blocks overrun the data section";
            entries.push_back(e);
            break;
        }
        size_t n = f.at(pos + 5);
        size_t d = word(f, pos + 2);
        EXPECT_EQ(h, 4 + n) << what;
        EXPECT_TRUE(n >= 1 && n <= 8) << what;
        EXPECT_EQ(word(f, pos + 2 + h), d) << what << ": the two data lengths differ";
        EXPECT_LE(pos + 4 + h + d, 55 + l) << what;
        // The failed expectation above does not stop the walk; this break keeps the data copy from
        // running past the section.
        if (pos + 4 + h + d > 55 + l)
            break;
        e.name.assign(f.begin() + pos + 6, f.begin() + pos + 6 + n);
        e.data.assign(f.begin() + pos + 4 + h, f.begin() + pos + 4 + h + d);
        entries.push_back(e);
        pos += 4 + h + d;
    }
    return entries;
}

Bytes read_file(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, which walk() then reports as too short.
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The data length each type's layout implies, from its own counts.
size_t layout_length(const Entry& e)
{
    const Bytes& d = e.data;
    // Within types 2 to 7 an odd code means elements of 20 bytes instead of 10, so a type 6 entry
    // with count bytes 2 and 3 needs 2 + 2 * 3 * 10 = 62 bytes.
    size_t elem = (e.type & 1) ? 20 : 10;
    switch (e.type) {
    case 0: case 8: return 10;
    case 1: case 9: return 20;
    case 2: case 3: return 2 + d.at(1) * elem;
    case 4: case 5: return 2 + word(d, 0) * elem;
    case 6: case 7: return 2 + d.at(0) * d.at(1) * elem;
    case 10: case 12: case 18: return 2 + word(d, 0);
    // This type has one permitted size; another length word gives 0, which cannot match the data
    // that held the word.
    case 17: return word(d, 0) == 1008 ? 1010 : 0;
    case 13: case 14: case 15: case 16: return 2 + word(d, 0);
    case 23: return 83;
    case 24: case 25: return 93;
    case 26: return 115;
    case 27: return 132;
    default: return 0;
    }
}

class DemoData : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        // mkdtemp() fills in the X's in place, so this must be a writable array, and each test
        // gets its own directory.
        char name[] = "/tmp/vx47demo_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        // Set before demo_make() runs so that TearDown() still removes the directory when making
        // the data fails.
        dir = name;
        char err[256] = "";
        ASSERT_EQ(demo_make(name, err, sizeof err), 0) << err;
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(DemoData, EveryFileKeepsTheFormatsRulesAndEveryKindIsThere)
{
    // Extension letter -> the type codes its files may hold.
    const std::map<char, std::set<int>> kinds = {
        {'N', {0}}, {'C', {1}}, {'V', {2, 3}}, {'L', {4, 5}}, {'M', {6, 7}}, {'K', {8, 9}},
        {'E', {10}}, {'S', {12}}, {'D', {13, 14, 15, 16}}, {'I', {17}}, {'P', {18}},
        {'R', {23, 24, 25, 26, 27}}, {'B', {29}}, {'G', {}},
    };
    // These types carry a fixed entry name; the other single variables must be named after their
    // file.
    const std::map<int, std::string> range_names = {
        {23, "Func"}, {24, "Polar"}, {25, "Param"}, {26, "DifEq"}, {27, "ZRCL"}};
    std::set<char> seen;
    std::set<int> seen_types;
    for (const fs::path& folder : {dir, dir / DEMO_CALC_SUBDIR}) {
        for (const auto& item : fs::directory_iterator(folder)) {
            std::string file = item.path().filename().string();
            // The length test keeps the substr() offset valid and leaves at least one character
            // before the dot: "A.47N" splits into base "A" and letter N.
            if (!item.is_regular_file() || file.size() < 5 || file.substr(file.size() - 4, 3) != ".47")
                continue;
            char letter = file.back();
            std::string base = file.substr(0, file.size() - 4);
            ASSERT_TRUE(kinds.count(letter)) << file;
            seen.insert(letter);
            Bytes image = read_file(item.path());
            std::vector<Entry> entries = walk(item.path(), image);
            ASSERT_FALSE(entries.empty()) << file;
            // the program's own reader takes every file
            EXPECT_EQ(var_check_image(image.data(), image.size()), RES_OK) << file;
            // A group may mix types, so its set above is empty and it skips the type, name and
            // layout checks; its entries do not count towards seen_types either.
            if (letter == 'G') {
                EXPECT_GE(entries.size(), 2u) << file;
                continue;
            }
            ASSERT_EQ(entries.size(), 1u) << file;
            const Entry& e = entries[0];
            EXPECT_TRUE(kinds.at(letter).count(e.type)) << file << " holds type " << int(e.type);
            seen_types.insert(e.type);
            if (e.type == 29) {
                EXPECT_EQ(e.blocks, 3u) << file;
                continue;
            }
            std::string expected_name = range_names.count(e.type) ? range_names.at(e.type) : base;
            EXPECT_EQ(e.name, expected_name) << file;
            EXPECT_EQ(e.data.size(), layout_length(e)) << file;
        }
    }
    for (const auto& [letter, types] : kinds)
        EXPECT_TRUE(seen.count(letter)) << "no file of kind ." << "47" << letter;
    // Type 29 is left out because the B files, checked above, may hold nothing else.
    for (int t : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 23, 24, 25, 26, 27})
        EXPECT_TRUE(seen_types.count(t)) << "no variable of type " << t;
    // The loop skips this name, as it lacks the .47 extension, so it is looked for separately.
    EXPECT_TRUE(fs::exists(dir / DEMO_CALC_SUBDIR / "SCREEN.PBM"));
}

TEST_F(DemoData, NumbersAndTokensReadBackAsWritten)
{
    struct Real {
        const char* file;
        size_t offset;       // of the value within the variable's data
        const char* text;    // as the program writes it in ASCII
    };
    // Offsets step over what precedes the value: 10 reaches the second half of a 20-byte complex,
    // and 2 + 10 passes a list's count word and first element.
    const Real reals[] = {
        {"A.47N", 0, "3.14159265359"},
        {"AVOGADRO.47N", 0, "6.02214076E23"},
        {"Z.47C", 10, "-2"},
        {"L1.47L", 2 + 10, "2.5"},
        {"G.47K", 0, "9.80665"},
        {"FUNC.47R", 3, "-10"},
        {"DIFEQ.47R", 3, "1E-3"},
    };
    for (const Real& r : reals) {
        std::vector<Entry> e = walk(dir / r.file, read_file(dir / r.file));
        ASSERT_EQ(e.size(), 1u) << r.file;
        CalcText text;
        calcreal_format(e[0].data.data() + r.offset, text);
        calcreal_text_to_ascii(text);
        EXPECT_STREQ(text, r.text) << r.file;
    }

    struct Tokens {
        const char* file;
        std::string text;    // in calculator characters: D6 line end, 1C store arrow, 12 square
    };
    // Some literals are split because a hex escape takes in every hex digit that follows: "\xD6"
    // "0" written as one would be read as \xD60.
    const Tokens programs[] = {
        {"EQ.47E", "sin x+x\x12/4"},
        {"COUNT.47P", "ClLCD\xD6" "0\x1C" "A\xD6Lbl TOP\xD6" "A+1\x1C" "A\xD6" "Disp A\xD6"
                      "If A<5\xD6Goto TOP\xD6sin (\xC4/4)\x1C" "B\xD6" "Disp \"DONE\""},
    };
    for (const Tokens& p : programs) {
        std::vector<Entry> e = walk(dir / p.file, read_file(dir / p.file));
        ASSERT_EQ(e.size(), 1u) << p.file;
        const Bytes& d = e[0].data;
        std::vector<uint8_t> out(32000);
        // The first two data bytes are the token length, so the tokens start at 2 and end at 2
        // plus that word; the returned count, not a terminator, bounds the text.
        size_t n = tokens_detokenize(d.data() + 2, d.data() + 2 + word(d, 0), out.data(), out.size());
        std::string text(out.begin(), out.begin() + static_cast<long>(n));
        EXPECT_EQ(text, p.text) << p.file;
    }
}

} // namespace
