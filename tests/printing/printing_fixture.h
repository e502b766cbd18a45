// printing_fixture.h: a fixture that prints to a recording printer under
// the virtual clock and reads the lines back, and builders of variable data.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/calcreal.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "core/listing.h"
#include "core/printer.h"
#include "core/printer_image.h"

#include "support/printer_decode.h"
#include "support/recording_printer.h"
#include "support/varfile_fixture.h"
#include "screens/screen_frontend.h"

// The calculator's negative sign, exponent mark and theta, for expected lines.
#define NEG "\x1A"
#define EXP "\x1B"
#define THETA "\xC1"

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Bytes word_bytes(uint16_t v) { return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)}; }
inline Bytes text_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The CalcReal of a number text ("1.5", "-3", "2E-5").
inline Bytes real_of(const char* text) {
    CalcReal r{};
    EXPECT_EQ(calcreal_parse(text, &r), 0) << text;
    return Bytes(r.bytes, r.bytes + CALC_REAL_SIZE);
}
inline Bytes reals(std::initializer_list<const char*> texts) {
    Bytes out;
    for (const char* t : texts) out = out + real_of(t);
    return out;
}
// A length word and the bytes (strings, equations, programs).
inline Bytes counted(const Bytes& body) { return word_bytes(static_cast<uint16_t>(body.size())) + body; }
// A name of a given number of characters padded to column col (for expected lines).
inline std::string at_col(const std::string& left, size_t col, const std::string& rest) {
    std::string s = left;
    s.resize(col, ' ');
    return s + rest;
}

// A recording printer at the port, and none afterwards.
inline void printing_begin() { recording_printer_install(); }
inline void printing_end() { recording_printer_remove(); }

class PrintingTest : public ::testing::Test {
public:
    void SetUp() override {
        clock_set_virtual(true);
        kbd_script_reset();
        kbd_abort_disarm();
        printing_begin();
    }
    void TearDown() override {
        printing_end();
        kbd_abort_disarm();
        kbd_script_reset();
        clock_set_virtual(false);
    }
    DataBuffer buffer{};
    // The test's printer: an Epson that needs no initialisation, on a fresh page.
    Printer printer{0, false, 0, nullptr};
    CoreContext cx() { return CoreContext{nullptr, nullptr, nullptr, &printer}; }
    PrintImage image{};   // a framed image the test builds
    // The printer, for the printer type type.
    Printer& typed(int type) {
        printer.type = static_cast<int16_t>(type);
        return printer;
    }
    // Prints one entry from memory, placed at offset in the buffer and read
    // no further than its end; the position must move to the entry's end
    // on success. (kind: what the entry is, for the reader of the test.)
    int16_t print_entry(const Bytes& entry, FileKind kind, size_t offset = 0) {
        (void)kind;
        std::memcpy(buffer + offset, entry.data(), entry.size());
        const uint8_t* pos = buffer + offset;
        int16_t r = listing_print_entry(printer, &pos, buffer + DATA_BUFFER_SIZE);
        if (r == RES_OK) {
            EXPECT_EQ(pos, buffer + offset + entry.size());
        }
        return r;
    }
    std::vector<std::string> lines() const { return printed_lines(g_recording.bytes, printer.type); }
};
using ListingTest = PrintingTest;

// Compares printed lines with the expected ones, showing both as text.
inline void expect_lines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    std::string shown;
    for (const std::string& l : actual) shown += "|" + calc_utf8(l) + "|\n";
    EXPECT_EQ(actual, expected) << shown;
}

// A variable and the lines its listing prints.
struct LayoutCase {
    const char* what;
    uint8_t type;
    const char* name;
    Bytes data;
    std::vector<std::string> lines;
};

// Prints each case from memory on a fresh page and compares its lines.
inline void expect_layouts(PrintingTest* test, const std::vector<LayoutCase>& cases) {
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " on printer type " << test->printer.type);
        recording_printer_install();
        test->printer.lines_on_page = 0;
        ASSERT_EQ(test->print_entry(fx_entry(c.type, c.name, c.data), kind_of_type(c.type)), RES_OK);
        expect_lines(test->lines(), c.lines);
        for (const std::string& l : test->lines()) EXPECT_LE(l.size(), 75u);
    }
}

// Cuts the data at every length short of its whole and expects each cut to
// be refused before anything is printed; the entry lies at the very end of
// the DataBuffer, so a read past its data would leave the buffer.
inline void expect_refused_when_cut(PrintingTest* test, uint8_t type, const Bytes& data) {
    for (size_t cut = 0; cut < data.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "type " << int(type) << " cut to " << cut);
        recording_printer_install();
        Bytes entry = fx_entry(type, "X", Bytes(data.begin(), data.begin() + static_cast<long>(cut)));
        ASSERT_EQ(test->print_entry(entry, kind_of_type(type), DATA_BUFFER_SIZE - entry.size()), RES_INVALID_FILE);
        ASSERT_TRUE(g_recording.bytes.empty());
    }
}
