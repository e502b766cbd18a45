// numbers_csv.cpp: the CSV form of number and string variables (see
// numbers_csv.h).
#include "core/numbers_csv.h"

#include <vector>

namespace {

// One cell as read: its text (quotes taken off) and where it stands.
struct CsvCell {
    std::string text;
    // Both count bytes of the source text, for faults. With quotes or doubled quotes, length
    // differs from text.size().
    size_t offset, length;
};
using CsvLine = std::vector<CsvCell>;

bool numbers_csv_blank(char c) { return c == ' ' || c == '\t'; }

// Splits the text into lines of cells; empty lines are left out.
bool numbers_csv_cells(const char* s, size_t n, std::vector<CsvLine>* lines, TextFault* fault) {
    // Skips a UTF-8 byte-order mark, which would otherwise become part of the first cell. Offsets
    // still count from the start of s, mark included.
    size_t p = n >= 3 && static_cast<unsigned char>(s[0]) == 0xEF && static_cast<unsigned char>(s[1]) == 0xBB &&
                       static_cast<unsigned char>(s[2]) == 0xBF ? 3 : 0;
    CsvLine line;
    // Tells an empty line from one that has cells: a comma or a quoted cell sets it even when the
    // cells are empty. So a line holding just "" is kept, and a line of blanks is dropped.
    bool line_has_text = false;
    auto end_line = [&]() {
        if (line_has_text) lines->push_back(line);
        line.clear();
        line_has_text = false;
    };
    // Runs once more at p == n so that a comma at the very end still gives its empty last cell:
    // "1," has two cells. A text that ends in a line end leaves by the break below instead.
    while (p <= n) {
        while (p < n && numbers_csv_blank(s[p])) ++p;
        CsvCell cell{"", p, 0};
        if (p < n && s[p] == '"') {
            size_t q = p + 1;
            for (;;) {
                // Commas and line ends inside quotes belong to the cell, so a missing quote shows
                // up at the end of the text; the fault covers everything from the opening quote.
                if (q >= n) {
                    *fault = {p, n - p, "a closing quote"};
                    return false;
                }
                if (s[q] == '"') {
                    // Two quotes in a row stand for one quote in the cell; a single one closes it.
                    if (q + 1 < n && s[q + 1] == '"') {
                        cell.text += '"';
                        q += 2;
                        continue;
                    }
                    ++q;
                    break;
                }
                cell.text += s[q++];
            }
            while (q < n && numbers_csv_blank(s[q])) ++q;
            if (q < n && s[q] != ',' && s[q] != '\n' && s[q] != '\r') {
                *fault = {q, 1, "a comma or a line end after the quoted cell"};
                return false;
            }
            cell.length = q - p;
            p = q;
            line_has_text = true;
        } else {
            // An unquoted cell runs to the next comma or line end, and a quote inside it is an
            // ordinary character. Blanks before it were skipped above; those after it are cut off
            // here.
            size_t q = p;
            while (q < n && s[q] != ',' && s[q] != '\n' && s[q] != '\r') ++q;
            size_t end = q;
            while (end > p && numbers_csv_blank(s[end - 1])) --end;
            cell.text.assign(s + p, end - p);
            cell.length = end - p;
            if (end > p) line_has_text = true;
            p = q;
        }
        line.push_back(cell);
        if (p < n && s[p] == ',') {
            line_has_text = true;
            ++p;
            continue;
        }
        // A line end (LF, CR LF or CR) or the end of the text.
        if (p < n && s[p] == '\r') ++p;
        // CR and LF are each optional, so CR LF counts as one line end, not two.
        if (p < n && s[p] == '\n') ++p;
        end_line();
        if (p >= n) break;
    }
    return true;
}

}  // namespace

bool numbers_csv_write(const NumVar& v, TextmapSpelling spelling, bool crlf, std::string* out, std::string* why) {
    const char* eol = crlf ? "\r\n" : "\n";
    if (numvar_shape(v.type) == NUMVAR_STRING) {
        std::string text;
        textmap_write(v.text.data(), v.text.size(), spelling, false, &text);
        // An empty string must be written as "", since the reader drops an empty line and would
        // then find no cell. Testing empty() first also keeps front() and back() off an empty
        // text.
        bool quote = text.empty() || text.find_first_of(",\"") != std::string::npos || numbers_csv_blank(text.front()) ||
                     numbers_csv_blank(text.back());
        if (!quote) {
            *out += text + eol;
            return true;
        }
        *out += '"';
        for (char c : text) *out += c == '"' ? std::string("\"\"") : std::string(1, c);
        *out += std::string("\"") + eol;
        return true;
    }
    const bool complex = numvar_is_complex(v.type);
    // Counts numbers, not elements, because a complex element takes two consecutive values. A
    // complex matrix of 3 columns gets 6 cells a line, a complex list 2.
    const size_t per_line = (numvar_shape(v.type) == NUMVAR_MATRIX ? static_cast<size_t>(v.cols) : 1) * (complex ? 2 : 1);
    const size_t count = numvar_value_count(v);
    for (size_t i = 0; i < count; ++i) {
        std::string number;
        // On failure *out already holds the numbers before this one, so the caller must discard
        // it.
        if (!numvar_value_text(v, i, &number, why)) return false;
        *out += number;
        *out += (i + 1) % per_line == 0 ? eol : ",";
    }
    return true;
}

bool numbers_csv_read(const char* text, size_t n, uint8_t type, int rows, int cols, NumVar* out, TextFault* fault) {
    std::vector<CsvLine> lines;
    if (!numbers_csv_cells(text, n, &lines, fault)) return false;
    // From here *out is overwritten, so a later failure leaves it partly filled.
    out->type = type;
    out->values.clear();
    out->text.clear();
    const NumvarShape shape = numvar_shape(type);
    if (shape == NUMVAR_STRING) {
        if (lines.size() != 1 || lines[0].size() != 1) {
            // Points at the first cell too many: the start of the second line, or the second cell
            // of a single line. A kept line has at least one cell, so lines[0][1] exists here.
            size_t at = lines.empty() ? 0 : lines.size() > 1 ? lines[1][0].offset : lines[0][1].offset;
            *fault = {at, 0, std::string(NUMBERS_CSV_STRING_CELL) +
                                 " (a text with a comma or a line end is quoted: \"Hello, world\")"};
            return false;
        }
        const CsvCell& cell = lines[0][0];
        TextmapError bad;
        if (!textmap_read(cell.text.data(), cell.text.size(), false, &out->text, nullptr, &bad)) {
            *fault = {cell.offset, cell.length, bad.expected};
            return false;
        }
        return true;
    }
    const bool complex = numvar_is_complex(type);
    const size_t width = complex ? 2 : 1;
    for (const CsvLine& line : lines) {
        for (const CsvCell& cell : line) {
            if (!numvar_take_value(out, cell.text.data(), cell.text.size())) {
                *fault = {cell.offset, cell.length, NUMVAR_NUMBER_EXPECTED};
                return false;
            }
        }
    }
    size_t count = numvar_value_count(*out);
    // Parts are paired in reading order, so an odd total leaves a real part without its partner. 5
    // numbers for a complex list fail, with the fault at the end of the text.
    if (count % width) {
        *fault = {n, 0, "a complex value: two cells, the real and the imaginary part"};
        return false;
    }
    size_t elements = count / width;
    // With rows given, the line breaks carry no meaning and this block is skipped; with 0, cols is
    // replaced as well.
    if (shape == NUMVAR_MATRIX && rows == 0) {
        // The shape from the lines: every line as long as the first.
        for (const CsvLine& line : lines) {
            if (line.size() != lines[0].size()) {
                *fault = {line[0].offset, line.back().offset + line.back().length - line[0].offset,
                          std::to_string(lines[0].size()) + " cells on every line, as on the first (not " +
                              std::to_string(line.size()) + ")"};
                return false;
            }
        }
        // An even total can still hide odd lines: two lines of 3 cells give 6 numbers, which pass
        // the test above, yet 3 cells cannot be split into pairs.
        if (!lines.empty() && lines[0].size() % width) {
            *fault = {lines[0][0].offset, 0, "two cells for each complex element"};
            return false;
        }
        rows = static_cast<int>(lines.size());
        cols = lines.empty() ? 0 : static_cast<int>(lines[0].size() / width);
    }
    if (shape == NUMVAR_MATRIX) {
        // Matters when the caller gave the shape: 2 x 3 needs 6 elements, however they are spread
        // over the lines. A shape taken from the lines matches by construction.
        if (elements != static_cast<size_t>(rows) * static_cast<size_t>(cols)) {
            *fault = {n, 0,
                      std::to_string(rows) + " x " + std::to_string(cols) + " elements (the text has " +
                          std::to_string(elements) + ")"};
            return false;
        }
        out->rows = rows;
        out->cols = cols;
    } else {
        // Lines play no part here: 1,2,3 on one line gives the same 3 rows as three lines of one
        // cell. Complex values count as pairs, so 6 numbers also give 3 rows.
        out->rows = static_cast<int>(elements);
        out->cols = 1;
    }
    numvar_mark_values(out);
    return true;
}
