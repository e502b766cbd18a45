// show against print: the text that `zevo47 show` writes is the listing
// that `zevo47 print` sends to the printer, read back from the printer's
// bytes through the printer font (text lines glyph by glyph, images dot by
// dot), for every kind of the demonstration's sample files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <sstream>

#include "cli_run.h"
#include "core/printer_font.h"
#include "platform/charset.h"
#include "support/missing_tool.h"
#include "support/printer_decode.h"
#include "support/varfile_fixture.h"

namespace {

using Glyph = std::array<uint8_t, 5>;

// Copies the five bytes behind the font pointer into an array, which compares by value and can be
// ordered in a std::set; a raw pointer would compare addresses instead.
Glyph glyph_of(uint8_t code) {
    Glyph g{};
    const uint8_t* p = printer_glyph(code);
    for (int i = 0; i < 5; ++i) g[static_cast<size_t>(i)] = p[i];
    return g;
}

// The glyphs a character of the text may stand for.
const std::map<std::string, std::set<Glyph>>& glyphs_of_text() {
    // Built on the first call and kept for the rest of the run, since same_glyphs looks up each
    // character here.
    static std::map<std::string, std::set<Glyph>> m;
    // Codes that charset_utf8 turns into the same text share one entry, so the set gathers the
    // glyph of each. The counter is an int because a uint8_t would wrap at 255 and never end the
    // loop.
    if (m.empty())
        for (int c = 0; c < 256; ++c) m[charset_utf8(static_cast<uint8_t>(c))].insert(glyph_of(static_cast<uint8_t>(c)));
    return m;
}

// The UTF-8 characters of a line.
std::vector<std::string> characters(const std::string& line) {
    std::vector<std::string> out;
    for (size_t i = 0; i < line.size();) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        // The lead byte alone gives the length: 'A' (0x41) takes 1 byte, and a quadrant block such
        // as U+2598 (E2 96 98) takes 3. Continuation bytes are not checked, and substr stops at
        // the end of the line if a sequence is cut short.
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        out.push_back(line.substr(i, n));
        i += n;
    }
    return out;
}

// True when the shown line has, character by character, the printed line's glyphs.
bool same_glyphs(const std::string& shown, const std::string& printed) {
    std::vector<std::string> chars = characters(shown);
    // The shown line is UTF-8 while the printed one holds one printer code per byte, so characters
    // are counted against bytes.
    if (chars.size() != printed.size()) return false;
    for (size_t i = 0; i < chars.size(); ++i) {
        auto it = glyphs_of_text().find(chars[i]);
        // Glyphs are compared rather than codes, so two codes that print the same dots count as
        // equal. A character that no code maps to fails the match.
        if (it == glyphs_of_text().end() || !it->second.count(glyph_of(static_cast<uint8_t>(printed[i])))) return false;
    }
    return true;
}

// The dots of 36 shown lines of quadrant blocks (144 x 72, 1 = dot).
std::vector<uint8_t> dots_of_blocks(const std::vector<std::string>& lines, size_t first) {
    // The index is a bit mask of the filled quadrants: 1 upper left, 2 upper right, 4 lower left,
    // 8 lower right. U+259A, upper left and lower right, is therefore at 9. The shifts below rely
    // on this order.
    static const char* const blocks[16] = {" ", "\u2598", "\u259D", "\u2580", "\u2596", "\u258C", "\u259E", "\u259B",
                                           "\u2597", "\u259A", "\u2590", "\u259C", "\u2584", "\u2599", "\u259F", "\u2588"};
    // Starts all blank, so a line shorter than 72 characters, or one that is absent, reads as
    // having no dots there.
    std::vector<uint8_t> dots(144 * 72);
    for (size_t row = 0; row < 36 && first + row < lines.size(); ++row) {
        std::vector<std::string> chars = characters(lines[first + row]);
        for (size_t col = 0; col < chars.size() && col < 72; ++col) {
            int q = -1;
            for (int k = 0; k < 16; ++k)
                if (chars[col] == blocks[k]) q = k;
            // An empty result can never equal a full image of 10368 dots, so a foreign character
            // fails the caller's comparison.
            if (q < 0) return {};
            // Each character covers 2 x 2 dots: column 3 of row 1 gives x = 6, y = 2, so its upper
            // pair starts at 2 * 144 + 6 = 294 and its lower pair at 438.
            size_t x = col * 2, y = row * 2;
            dots[y * 144 + x] = q & 1;
            dots[y * 144 + x + 1] = (q >> 1) & 1;
            dots[(y + 1) * 144 + x] = (q >> 2) & 1;
            dots[(y + 1) * 144 + x + 1] = (q >> 3) & 1;
        }
    }
    return dots;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Blank lines are kept, as they must pair with line feeds of the printout, while a final
    // newline adds no extra line.
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

TEST(CliShow, ShowIsThePrintedListing) {
    FxDir dir;
    std::string cmd = std::string(ZEVO_BINARY_DIR "/tools/demo/vx47demo --make ") + dir.path() + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const char* const files[] = {"A.47N", "Z.47C", "L1.47L", "V.47V", "MAT.47M", "CMAT.47M", "S.47S", "EQ.47E",
                                 "COUNT.47P", "NOTES.47P", "PIC1.47I", "GFUNC.47D", "FUNC.47R", "ZRCL.47R", "DEMO.47G"};
    // Totals over the whole list of files, so the test cannot pass without having compared
    // anything.
    size_t texts = 0, images = 0;
    for (const char* f : files) {
        CliRun shown = cli_run({"show", f}, dir.path());
        ASSERT_EQ(shown.status, 0) << f << shown.err;
        // Each file prints to its own target, so the bytes decoded below belong to that file
        // alone.
        std::string prn = std::string(f) + ".PRN";
        CliRun printed = cli_run({"print", "--lpt1", prn, "--printer", "ep", f}, dir.path());
        ASSERT_EQ(printed.status, 0) << f << printed.err;
        EXPECT_NE(printed.out.find(" Done\n"), std::string::npos) << printed.out;
        std::vector<PrintedItem> items = printed_items(dir.read(prn), 0);
        std::vector<std::string> lines = split_lines(shown.out);
        // The next shown line to account for: a line feed or a text item uses one line, an image
        // 36.
        size_t at = 0;
        for (const PrintedItem& item : items) {
            // These items have no counterpart in the shown text, so they leave the position alone.
            if (item.kind == PRINTED_INIT || item.kind == PRINTED_PAGE_END) continue;
            // Must be fatal, because the branches below index lines[at].
            ASSERT_LT(at, lines.size()) << f << ": the text ends before the printout";
            if (item.kind == PRINTED_LINE_FEED) {
                EXPECT_EQ(lines[at], "") << f << " line " << at;
                ++at;
            } else if (item.kind == PRINTED_TEXT) {
                EXPECT_TRUE(item.matched) << f;
                EXPECT_TRUE(same_glyphs(lines[at], item.text)) << f << " line " << at << ":\n  shown   " << lines[at]
                                                               << "\n  printed " << calc_utf8(item.text);
                ++at;
                ++texts;
            } else {
                ++images;
                EXPECT_EQ(dots_of_blocks(lines, at), item.dots) << f << ": the image at line " << at;
                // If fewer than 36 lines were left, this moves past the end, and the check on the
                // next item or the one after the loop fails.
                at += 36;
            }
        }
        EXPECT_EQ(at, lines.size()) << f << ": text after the printout ends";
    }
    EXPECT_GT(texts, 60u);   // every file had its lines compared
    EXPECT_GE(images, 1u);   // and the picture its dots
}

TEST(CliShow, RefusesWhatPrintRefuses) {
    FxDir dir;
    dir.write("BAD.47N", fx_break(fx_single(0, "Y", fx_bytes(10)), FX_BAD_CHECKSUM));
    dir.write("MEM.47B", fx_backup({fx_bytes(10), fx_bytes(2), fx_bytes(3)}));
    CliRun bad = cli_run({"show", "BAD.47N"}, dir.path());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("BAD.47N: checksum does not match"), std::string::npos) << bad.err;
    CliRun shown_backup = cli_run({"show", "MEM.47B"}, dir.path());
    EXPECT_EQ(shown_backup.status, 1);
    EXPECT_NE(shown_backup.err.find("MEM.47B: a backup has no listing"), std::string::npos) << shown_backup.err;
    // Among others the refused files are reported and the rest are listed.
    dir.write("S.47S", fx_single(12, "S", {0x02, 0x00, 'H', 'I'}));
    CliRun mixed = cli_run({"show", "BAD.47N", "S.47S", "MEM.47B"}, dir.path());
    EXPECT_EQ(mixed.status, 1);
    EXPECT_NE(mixed.out.find("HI"), std::string::npos) << mixed.out;
    EXPECT_NE(mixed.err.find("BAD.47N: checksum does not match"), std::string::npos) << mixed.err;
    EXPECT_NE(mixed.err.find("MEM.47B: a backup has no listing"), std::string::npos) << mixed.err;
    CliRun backup = cli_run({"print", "--lpt1", "out.prn", "MEM.47B"}, dir.path());
    EXPECT_EQ(backup.status, 1);
    EXPECT_NE(backup.err.find("MEM.47B: a backup has no listing"), std::string::npos) << backup.err;
    CliRun no_printer = cli_run({"print", "BAD.47N"}, dir.path());
    EXPECT_EQ(no_printer.status, 1);
    EXPECT_FALSE(dir.exists("out.prn"));
}

// A word for bash that is s byte for byte.
std::string bash_word(const std::string& s) {
    std::string out = "$'";
    char hex[8];
    for (unsigned char c : s) {
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
    }
    return out + "'";
}

// As cat and list: an operand that cannot be listed (missing, a folder, no
// regular file, one it cannot read, a name that is no UTF-8, a file named
// again) is reported with its path and reason, plainly and under --json,
// and the files before and after it are listed; the run ends with 1.
TEST(CliShow, AnOperandThatCannotBeListedIsReportedAndTheOthersAreListed) {
    REQUIRE_TOOL(std::system("jq --version >/dev/null 2>&1") == 0, "jq");
    FxDir dir;
    dir.write("S.47S", fx_single(12, "S", {0x02, 0x00, 'H', 'I'}));
    dir.write("T.47S", fx_single(12, "T", {0x03, 0x00, 'A', 'B', 'C'}));
    dir.write("LOCKED.47S", fx_single(12, "L", {0x02, 0x00, 'N', 'O'}));
    chmod((dir.path() + "/LOCKED.47S").c_str(), 0);
    mkdir((dir.path() + "/SUB").c_str(), 0755);
    struct Case {
        std::string operand, message, status, json_name;   // json_name: as jq gives the name
    } cases[] = {
        {"NONE.47L", "NONE.47L: No such file or directory", "Cannot open file", "NONE.47L"},
        {"SUB", "SUB: Is a directory", "Cannot open file", "SUB"},
        {"/dev/null", "/dev/null: not a regular file", "Cannot open file", "/dev/null"},
        {"caf\xE9.47L", ".47L: No such file or directory", "Cannot open file", "caf\uFFFD.47L"},
        {"./S.47S", "./S.47S: named twice", "Not Accepted", "./S.47S"},
        {"LOCKED.47S", "LOCKED.47S: Permission denied", "Cannot open file", "LOCKED.47S"},
    };
    const std::string listed = cli_run({"show", "S.47S", "T.47S"}, dir.path()).out;
    ASSERT_NE(listed.find("ABC"), std::string::npos) << listed;
    for (const Case& c : cases) {
        if (c.operand == "LOCKED.47S" && geteuid() == 0) continue;   // root reads it all the same
        SCOPED_TRACE(c.operand);
        CliRun plain = cli_run({"show", "S.47S", c.operand, "T.47S"}, dir.path());
        EXPECT_EQ(plain.status, 1);
        EXPECT_EQ(plain.out, listed);
        EXPECT_NE(plain.err.find(c.message), std::string::npos) << plain.err;
        // One result a file in order, the refused one with its status and no
        // text, then the summary with its message.
        const std::string show = "\"$Z\" show --json S.47S " + bash_word(c.operand) + " T.47S";
        CliRun js = cli_shell(show + " | jq -c '[.type, .name, .status, .text != null]'\n" + show +
                                  " | jq -r 'select(.type == \"summary\") | .messages[], .exit'\n",
                              dir.path());
        const std::string results = "[\"result\",\"S.47S\",\"Done\",true]\n[\"result\",\"" + c.json_name + "\",\"" +
                                    c.status + "\",false]\n[\"result\",\"T.47S\",\"Done\",true]\n[\"summary\",null,null,false]\n";
        EXPECT_EQ(js.out.substr(0, results.size()), results) << js.out << js.err;
        const std::string tail = c.message + "\n1\n";   // the one message, then the exit status
        EXPECT_EQ(js.out.substr(js.out.size() - std::min(js.out.size(), tail.size())), tail) << js.out;
        EXPECT_EQ(std::count(js.out.begin(), js.out.end(), '\n'), 6) << js.out;
    }
}

}  // namespace
