// printer_decode.cpp: recorded print jobs back to text lines and images.
#include "support/printer_decode.h"

#include <array>
#include <map>

#include "platform/charset.h"
#include "core/printer_font.h"
#include "core/printer_image.h"
#include "core/printer_stream.h"

// The lowest code of each glyph shape.
static const std::map<std::array<uint8_t, 5>, uint8_t>& glyph_codes() {
    // The table is built on the first call and shared by all later ones. Its emptiness is the only
    // sign that it still has to be filled.
    static std::map<std::array<uint8_t, 5>, uint8_t> codes;
    if (codes.empty()) {
        // The blank shape is entered before the loop so that it reads back as a space. Another
        // code with an empty glyph cannot claim it, since emplace below leaves an existing key
        // alone.
        codes[{0, 0, 0, 0, 0}] = 0x20;
        for (int c = 1; c < 256; ++c) {
            std::array<uint8_t, 5> key;
            // The font table has no entry for code 0, so the glyph of code c stands at index c -
            // 1.
            for (int i = 0; i < 5; ++i) key[i] = g_printer_font.glyphs[c - 1][i];
            codes.emplace(key, static_cast<uint8_t>(c));
        }
    }
    return codes;
}

// Appends the code of one cell's columns to item's text.
static void decode_cell(const std::array<uint8_t, 5>& columns, PrintedItem* item) {
    auto it = glyph_codes().find(columns);
    if (it == glyph_codes().end()) {
        // An unknown shape still adds one character, so the cells after it keep their column. The
        // matched flag tells this '?' from a printed question mark.
        item->text += '?';
        item->matched = false;
        return;
    }
    item->text += static_cast<char>(it->second);
}

// An Epson ESC K line: cells of 5 glyph columns and one blank column.
static PrintedItem decode_epson_text(const PrnCommand& cmd) {
    PrintedItem item{PRINTED_TEXT};
    // The line must hold as many bytes as the command's value says, in whole cells of six. With 20
    // bytes, three cells are decoded, the last two bytes are left out and the item is marked.
    if (cmd.length != static_cast<size_t>(cmd.value) || cmd.length % 6 != 0) item.matched = false;
    for (size_t cell = 0; cell + 6 <= cmd.length; cell += 6) {
        std::array<uint8_t, 5> columns;
        for (int i = 0; i < 5; ++i) columns[i] = cmd.data[cell + i];
        if (cmd.data[cell + 5] != 0) item.matched = false;
        decode_cell(columns, &item);
    }
    return item;
}

// A LaserJet text line from its eight glyph rows (top row first).
static PrintedItem decode_laserjet_text(const std::vector<std::vector<uint8_t>>& rows) {
    PrintedItem item{PRINTED_TEXT};
    if (rows.size() != 8) item.matched = false;
    // The top row sets the number of cells. A shorter row below it reads as blank from its end on.
    size_t cells = rows.empty() ? 0 : rows[0].size();
    for (size_t cell = 0; cell < cells; ++cell) {
        std::array<uint8_t, 5> columns = {0, 0, 0, 0, 0};
        for (size_t r = 0; r < rows.size(); ++r) {
            uint8_t bits = cell < rows[r].size() ? rows[r][cell] : 0;
            // A glyph row uses only the low five bits of its byte, 0x10 being the leftmost column,
            // so a higher bit cannot belong to a glyph.
            if (bits & 0xE0) item.matched = false;
            for (int col = 0; col < 5; ++col) {
                // Turns rows into the column bytes that the glyph table is keyed by, with the top
                // row in bit 7. For example, 0x08 in row 2 sets bit 0x20 of column 1.
                if (bits & (0x10 >> col)) columns[col] = static_cast<uint8_t>(columns[col] | (0x80 >> r));
            }
        }
        decode_cell(columns, &item);
    }
    return item;
}

// Reads the pixel of `bits` bits at slot of byte b: true when all are set;
// marks the item inconsistent when only some are.
static bool decode_pixel(uint8_t b, int bits, int slot, PrintedItem* item) {
    // Slot 0 is at the high end of the byte. With 2 bits a pixel, slot 1 gives the mask 0x30; with
    // 4 bits, slot 0 gives 0xF0.
    uint8_t all = static_cast<uint8_t>(((1 << bits) - 1) << (8 - bits * (slot + 1)));
    if ((b & all) != 0 && (b & all) != all) item->consistent = false;
    return (b & all) == all;
}

// An Epson image from its passes (one data block per pass, empty when blank).
static PrintedItem decode_epson_image(const std::vector<std::vector<uint8_t>>& passes) {
    PrintedItem item{PRINTED_IMAGE};
    // The number of passes alone tells the size. Both sizes cover the same 72 rows: 18 passes of 4
    // pixels or 36 passes of 2.
    item.large = passes.size() == 36;
    if (passes.size() != 18 && passes.size() != 36) item.consistent = false;
    item.dots.assign(PRINT_IMAGE_COLS * PRINT_IMAGE_ROWS, 0);
    // A small pixel is 2 dots high and 3 columns wide, a large one 4 high and 6 wide.
    int pixels = item.large ? 2 : 4, repeat = item.large ? 6 : 3;
    for (size_t p = 0; p < passes.size(); ++p) {
        const std::vector<uint8_t>& d = passes[p];
        // A pass may be shorter than the full width, and its missing columns then read as blank.
        // Only a longer one is inconsistent.
        if (d.size() > static_cast<size_t>(PRINT_IMAGE_COLS * repeat)) item.consistent = false;
        for (int x = 0; x < PRINT_IMAGE_COLS; ++x) {
            size_t at = static_cast<size_t>(x * repeat);
            uint8_t b = at < d.size() ? d[at] : 0;
            for (int k = 1; k < repeat; ++k) {
                // The columns that repeat a pixel must equal its first one, including those past
                // the end of the data, which count as 0.
                if ((at + k < d.size() ? d[at + k] : 0) != b) item.consistent = false;
            }
            for (int k = 0; k < pixels; ++k) {
                int y = static_cast<int>(p) * pixels + k;
                // The row test comes first because the passes can reach below the image, and it
                // keeps the index inside dots. In a small image, pass 3 and k = 1 give row 13.
                if (y < PRINT_IMAGE_ROWS && decode_pixel(b, 8 / pixels, k, &item)) item.dots[y * PRINT_IMAGE_COLS + x] = 1;
            }
        }
    }
    return item;
}

// A LaserJet image from its raster rows (each image row sent 2 or 4 times).
static PrintedItem decode_laserjet_image(const std::vector<std::vector<uint8_t>>& rows) {
    PrintedItem item{PRINTED_IMAGE};
    item.large = !rows.empty() && rows[0].size() == 75;
    int copies = item.large ? 4 : 2, per_byte = item.large ? 2 : 4;
    // Three blank margin bytes come before the pixels, which leaves 36 bytes of 4 pixels or 72
    // bytes of 2.
    size_t length = item.large ? 75 : 39;
    if (rows.size() != static_cast<size_t>(PRINT_IMAGE_ROWS * copies)) item.consistent = false;
    item.dots.assign(PRINT_IMAGE_COLS * PRINT_IMAGE_ROWS, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::vector<uint8_t>& row = rows[r];
        // The length is tested first, so the margin bytes of a row that is too short are not read.
        if (row.size() != length || row[0] || row[1] || row[2]) item.consistent = false;
        // Compares each row with the first of its group of copies. With 4 copies, row 6 is
        // compared with row 4.
        if (row != rows[r - r % copies]) item.consistent = false;
        int y = static_cast<int>(r) / copies;
        // A row of another length is skipped, as the pixel reads below rely on the full length.
        if (y >= PRINT_IMAGE_ROWS || row.size() != length) continue;
        for (int x = 0; x < PRINT_IMAGE_COLS; ++x) {
            if (decode_pixel(row[3 + x / per_byte], 8 / per_byte, x % per_byte, &item)) item.dots[y * PRINT_IMAGE_COLS + x] = 1;
        }
    }
    return item;
}

// The meaning of a line feed depends on what came before it: inside an image it ends a pass, after
// a text line or an init it belongs to that item, and elsewhere it is a blank line of its own.
static std::vector<PrintedItem> decode_epson(const std::vector<uint8_t>& bytes) {
    std::vector<PrintedItem> items;
    std::vector<std::vector<uint8_t>> passes;
    bool in_image = false, line_ends = false;
    PrnReader reader = printer_stream_reader(bytes.data(), bytes.size());
    PrnCommand cmd;
    while (printer_stream_next(&reader, &cmd)) {
        switch (cmd.op) {
        case PRN_OP_EPSON_SPACING:
            if (cmd.value == 8) {
                in_image = true;
                // Starts with one empty pass, so that image data has a pass to go into and a pass
                // without data still counts as a row of blanks.
                passes.assign(1, {});
            } else if (in_image) {
                passes.pop_back();   // the CR LF of the last pass opened no new one
                items.push_back(decode_epson_image(passes));
                in_image = false;
            } else {
                items.push_back({PRINTED_INIT});
                line_ends = true;    // its CR LF belongs to it
            }
            break;
        case PRN_OP_EPSON_TEXT:
            items.push_back(decode_epson_text(cmd));
            line_ends = true;
            break;
        case PRN_OP_EPSON_IMAGE:
            if (in_image) passes.back().assign(cmd.data, cmd.data + cmd.length);
            break;
        case PRN_OP_LF:
            if (in_image) {
                passes.push_back({});
            } else if (line_ends) {
                // Only the first line feed after a text line is absorbed. A second one becomes a
                // blank line.
                line_ends = false;
            } else {
                items.push_back({PRINTED_LINE_FEED});
            }
            break;
        case PRN_OP_FF:
            items.push_back({PRINTED_PAGE_END});
            break;
        default:
            break;
        }
    }
    // The bytes ended before a spacing command closed the image. What arrived is still returned,
    // but marked inconsistent even if the number of passes happens to be right.
    if (in_image) {
        PrintedItem partial = decode_epson_image(passes);
        partial.consistent = false;
        items.push_back(partial);
    }
    return items;
}

// Rows are gathered between a start and an end command, and their number decides what they are: a
// single row is part of a text line, several make an image. Text rows therefore have to be
// collected across blocks.
static std::vector<PrintedItem> decode_laserjet(const std::vector<uint8_t>& bytes) {
    std::vector<PrintedItem> items;
    std::vector<std::vector<uint8_t>> block, text_rows;
    PrnReader reader = printer_stream_reader(bytes.data(), bytes.size());
    PrnCommand cmd;
    while (printer_stream_next(&reader, &cmd)) {
        switch (cmd.op) {
        case PRN_OP_LJ_RESET:
            items.push_back({PRINTED_INIT});
            break;
        case PRN_OP_LJ_START:
            block.clear();
            break;
        case PRN_OP_LJ_ROW:
            block.emplace_back(cmd.data, cmd.data + cmd.length);
            break;
        case PRN_OP_LJ_END:
            if (block.size() == 1) {
                // One row and its end: a row of a text line; eight glyph rows, five blank ones.
                text_rows.push_back(block[0]);
                if (text_rows.size() == 13) {
                    text_rows.resize(8);
                    items.push_back(decode_laserjet_text(text_rows));
                    text_rows.clear();
                }
            } else if (!block.empty()) {
                items.push_back(decode_laserjet_image(block));
            }
            // Emptied here as well as at the start command, so that the check after the loop finds
            // only a block that was never ended.
            block.clear();
            break;
        case PRN_OP_LF:
            items.push_back({PRINTED_LINE_FEED});
            break;
        case PRN_OP_FF:
            items.push_back({PRINTED_PAGE_END});
            break;
        default:
            break;
        }
    }
    if (!text_rows.empty()) {
        // Up to 12 rows can be left over. Those past the eighth are spacing and not part of the
        // glyphs.
        if (text_rows.size() > 8) text_rows.resize(8);
        PrintedItem partial = decode_laserjet_text(text_rows);
        partial.matched = false;
        items.push_back(partial);
    }
    if (!block.empty()) {
        PrintedItem partial = decode_laserjet_image(block);
        partial.consistent = false;
        items.push_back(partial);
    }
    return items;
}

// Type 1 selects the LaserJet decoder, and any other value is read as Epson.
std::vector<PrintedItem> printed_items(const std::vector<uint8_t>& bytes, int printer_type) {
    return printer_type == 1 ? decode_laserjet(bytes) : decode_epson(bytes);
}

// The matched and consistent flags are not passed on here, so a test that depends on them has to
// look at printed_items.
std::vector<std::string> printed_lines(const std::vector<uint8_t>& bytes, int printer_type) {
    std::vector<std::string> lines;
    for (const PrintedItem& item : printed_items(bytes, printer_type)) {
        switch (item.kind) {
        case PRINTED_TEXT: lines.push_back(item.text); break;
        case PRINTED_LINE_FEED: lines.push_back(""); break;
        case PRINTED_PAGE_END: lines.push_back("\f"); break;
        case PRINTED_IMAGE: lines.push_back(item.large ? "<large image>" : "<image>"); break;
        case PRINTED_INIT: break;
        }
    }
    return lines;
}

std::vector<uint8_t> print_image_dots(const PrintImage& print_image) {
    const uint8_t* image = print_image.bytes;
    std::vector<uint8_t> dots(PRINT_IMAGE_COLS * PRINT_IMAGE_ROWS);
    for (int y = 0; y < PRINT_IMAGE_ROWS; ++y) {
        for (int x = 0; x < PRINT_IMAGE_COLS; ++x) {
            // The image has a set bit where the paper stays blank, so the value is inverted to
            // agree with the dots of a decoded item, where 1 is printed. Pixel x = 10 is bit 0x20
            // of byte 1 in its row.
            dots[y * PRINT_IMAGE_COLS + x] = (image[y * PRINT_IMAGE_ROW_BYTES + x / 8] & (0x80 >> (x % 8))) ? 0 : 1;
        }
    }
    return dots;
}

std::string calc_utf8(const std::string& codes) {
    // A UTF-8 character takes at most four bytes, and one more is kept for a terminator. The
    // string is then cut to the length the conversion returns.
    std::string out(codes.size() * 4 + 1, '\0');
    size_t n = charset_to_utf8(reinterpret_cast<const uint8_t*>(codes.data()), codes.size(), out.data(), out.size());
    out.resize(n);
    return out;
}
