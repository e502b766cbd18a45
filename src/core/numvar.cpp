// numvar.cpp: number and string variables as shapes and values (see
// numvar.h).
#include "core/numvar.h"

#include <cstdio>

#include "core/import.h"
#include "core/varfile.h"

// Converts number and string variables between the byte layout of a calculator entry and a
// NumVar's flat run of CalcReals. On the way in, numvar_entry_parts checks the bounds and
// numvar_from_parts then copies without checking again, so the order matters. On the way out, a
// caller appends numbers with numvar_take_value, sets the shape, checks numvar_limit and marks
// complex parts before numvar_entry writes the counts and bytes. No state is kept between calls;
// the type byte steers nearly every step.
static constexpr uint8_t VECTOR_MARK = 0x01;   // a vector's first byte
static constexpr uint8_t COMPLEX_MARK = 0x01;  // bit 0 of a complex part's flags

NumvarShape numvar_shape(uint8_t type) {
    switch (type) {
    case 0: case 1: case 8: case 9: return NUMVAR_SCALAR;
    case 2: case 3: return NUMVAR_VECTOR;
    case 4: case 5: return NUMVAR_LIST;
    case 6: case 7: return NUMVAR_MATRIX;
    case VT_STRING: return NUMVAR_STRING;
    default: return NUMVAR_NONE;
    }
}

// Among the number types the odd ones are complex, so 2 is a real vector and 3 a complex one.
bool numvar_is_complex(uint8_t type) { return numvar_shape(type) != NUMVAR_NONE && type != VT_STRING && type % 2; }

// The number of data bytes the layout of a type reads, from the counts at
// the start of its data (at least 2 bytes); -1 for types without a layout.
static long numvar_layout_size(uint8_t type, const uint8_t* data) {
    // Sizes are in bytes: a real list whose count word is 3 needs 2 + 3 * 10 = 32, a complex one
    // 62.
    long element = numvar_is_complex(type) ? 2 * CALC_REAL_SIZE : CALC_REAL_SIZE;
    switch (type) {
    case 0: case 1: case 8: case 9:
        return element;
    case 2: case 3:
        return 2 + data[1] * element;
    case 4: case 5:
        return 2 + var_word(data) * element;
    case 6: case 7:
        return 2 + static_cast<long>(data[0]) * data[1] * element;
    case VT_STRING:
        return 2 + var_word(data);
    // The range kinds are sized for the bounds check alone; numvar_shape gives them no shape, so
    // numvar_from_parts refuses them.
    case VT_RANGE_FUNC:
        return 3 + 6 * CALC_REAL_SIZE;
    case VT_RANGE_POLAR: case VT_RANGE_PARAM:
        return 3 + 9 * CALC_REAL_SIZE;
    case VT_RANGE_DIFEQ:
        return 3 + 11 * CALC_REAL_SIZE;
    case VT_RANGE_ZRCL:
        return 2 + 13 * CALC_REAL_SIZE;
    default:
        return -1;
    }
}

// The fields of *parts are filled before the checks, so they mean something only when this gives
// true.
bool numvar_entry_parts(const uint8_t* section, size_t length, NumvarParts* parts) {
    if (length < 8) return false;
    size_t header = var_word(section);
    size_t data_len = var_word(section + 2);
    // The header word counts the bytes after itself, and a second length word follows the header.
    // For the name L1 the header is 6 and the data starts at 2 + 6 + 2 = 10.
    size_t data_at = 2 + header + 2;
    parts->type = section[4];
    parts->name_len = section[5];
    parts->name = section + 6;
    parts->data = section + data_at;
    parts->data_len = data_len;
    // The 4 is the rest of the header besides the name: a length word, the type and the name
    // length.
    if (parts->name_len < 1 || parts->name_len > VAR_NAME_MAX || static_cast<size_t>(parts->name_len) + 4 > header)
        return false;
    // This must come before numvar_layout_size, which reads the first two data bytes.
    if (data_len < 2 || data_at + data_len > length) return false;
    long need = numvar_layout_size(parts->type, parts->data);
    // A type without a layout passes on its data length alone. Data longer than its layout passes
    // too.
    return need < 0 || static_cast<size_t>(need) <= data_len;
}

// Copies as many bytes as the counts say, so parts must have passed numvar_entry_parts. Bytes
// after the layout are dropped, and on false *out is left as it was.
bool numvar_from_parts(const NumvarParts& parts, NumVar* out) {
    NumvarShape shape = numvar_shape(parts.type);
    if (shape == NUMVAR_NONE) return false;
    *out = NumVar{};
    out->type = parts.type;
    out->name.assign(parts.name, parts.name + parts.name_len);
    const uint8_t* d = parts.data;
    size_t count = 1;   // elements
    const uint8_t* values = d;
    switch (shape) {
    case NUMVAR_SCALAR:
        break;
    case NUMVAR_LIST:
        count = var_word(d);
        values = d + 2;
        break;
    case NUMVAR_VECTOR:
        count = d[1];
        values = d + 2;
        break;
    case NUMVAR_MATRIX:
        out->cols = d[0];
        out->rows = d[1];
        count = static_cast<size_t>(out->rows) * out->cols;
        values = d + 2;
        break;
    // Only strings get here, as NUMVAR_NONE has already returned; rows and cols stay 0.
    default:
        out->text.assign(d + 2, d + 2 + var_word(d));
        return true;
    }
    if (shape != NUMVAR_MATRIX) {
        out->rows = static_cast<int>(count);
        out->cols = 1;
    }
    // A complex matrix of 2 rows and 3 columns takes 6 * 10 * 2 = 120 bytes.
    size_t bytes = count * CALC_REAL_SIZE * (numvar_is_complex(parts.type) ? 2 : 1);
    out->values.assign(values, values + bytes);
    return true;
}

size_t numvar_value_count(const NumVar& v) { return v.values.size() / CALC_REAL_SIZE; }

size_t numvar_data_max(size_t name_len) {
    // The 8 is what an entry adds to its name and data: three words, the type and the name length.
    return DATA_BUFFER_SIZE - 1 - VAR_FILE_OVERHEAD - (name_len + 8);
}

std::string numvar_limit(const NumVar& v) {
    size_t values = numvar_value_count(v);
    bool complex = numvar_is_complex(v.type);
    switch (numvar_shape(v.type)) {
    case NUMVAR_SCALAR:
        return values == (complex ? 2u : 1u) ? ""
               : complex                        ? "a complex value is two numbers, its real and imaginary parts"
                                                : "a real value is one number (a complex one, --complex, two)";
    case NUMVAR_LIST:
        // The limit counts CalcReals, two for a complex element. An empty list passes.
        if (values <= IMPORT_VALUES_MAX) return "";
        return complex ? "a complex list holds at most 1400 numbers" : "a list holds at most 2800 numbers";
    case NUMVAR_VECTOR:
        // Looks at rows, while numvar_entry counts the values, so whoever fills a NumVar must keep
        // the two in step.
        if (v.rows >= 1 && v.rows <= IMPORT_DIM_MAX) return "";
        return "a vector holds 1 to 255 elements";
    case NUMVAR_MATRIX:
        if (v.rows < 1 || v.rows > IMPORT_DIM_MAX || v.cols < 1 || v.cols > IMPORT_DIM_MAX)
            return "a matrix has 1 to 255 rows and 1 to 255 columns";
        // The sides alone do not bound the size: 50 x 56 real elements just fit, but the same
        // complex matrix has 5600 values.
        if (values > IMPORT_VALUES_MAX) return "a matrix holds at most 2800 numbers (a complex one 1400 elements)";
        return "";
    case NUMVAR_STRING:
        // The 2 is the length word in front of the characters.
        if (v.text.size() + 2 <= numvar_data_max(v.name.size())) return "";
        return "a string whose name has " + std::to_string(v.name.size()) +
               (v.name.size() == 1 ? " character" : " characters") + " holds at most " +
               std::to_string(numvar_data_max(v.name.size()) - 2) + " characters";
    default:
        return "a number or string variable";
    }
}

// The index i counts CalcReals from 0 and must be below numvar_value_count; the message counts
// from 1.
bool numvar_value_text(const NumVar& v, size_t i, std::string* out, std::string* why) {
    const uint8_t* value = v.values.data() + i * CALC_REAL_SIZE;
    if (calcreal_exact_text(value, out)) return true;
    char bytes[3 * CALC_REAL_SIZE + 1];
    // Each step writes two digits, a space and a NUL, and the next step overwrites that NUL. The
    // last space is then cut off.
    for (int k = 0; k < CALC_REAL_SIZE; ++k) std::snprintf(bytes + 3 * k, 4, "%02X ", value[k]);
    bytes[3 * CALC_REAL_SIZE - 1] = '\0';
    *why = "number " + std::to_string(i + 1) + " (" + bytes + ") has an exponent outside -999..999 or a digit above 9";
    return false;
}

const char* const NUMVAR_NUMBER_EXPECTED = "a number the calculator holds (digits with a point and an exponent, "
                                           "at most 9.9999999999999E999)";

bool numvar_take_value(NumVar* v, const char* text, size_t n) {
    std::string s(text, n);
    CalcReal value;
    // calcreal_parse sees a C string, so without the search for a NUL, text such as 1, NUL, 5
    // would be read as plain 1.
    if (s.empty() || s.find('\0') != std::string::npos || calcreal_parse(s.c_str(), &value) != 0) return false;
    // A complex element takes two calls, real part first. rows and cols are left to the caller.
    v->values.insert(v->values.end(), value.bytes, value.bytes + CALC_REAL_SIZE);
    return true;
}

void numvar_mark_values(NumVar* v) {
    if (!numvar_is_complex(v->type)) return;
    // Steps through both parts of each element. Setting a bit already set changes nothing, so
    // values read from a file can pass through again.
    for (size_t i = 0; i < v->values.size(); i += CALC_REAL_SIZE) v->values[i] |= COMPLEX_MARK;
}

// Appends a little-endian word.
static void numvar_put_word(std::vector<uint8_t>* out, size_t w) {
    // 300 becomes 2C 01. Sizes above 65535 would lose their high bits.
    out->push_back(static_cast<uint8_t>(w & 0xFF));
    out->push_back(static_cast<uint8_t>(w >> 8));
}

std::vector<uint8_t> numvar_entry(const NumVar& v) {
    std::vector<uint8_t> data;
    // Six CalcReals are six real elements or three complex ones.
    size_t elements = numvar_value_count(v) / (numvar_is_complex(v.type) ? 2 : 1);
    switch (numvar_shape(v.type)) {
    case NUMVAR_LIST:
        numvar_put_word(&data, elements);
        break;
    case NUMVAR_VECTOR:
        data.push_back(VECTOR_MARK);
        // The count has one byte, so numvar_limit's 255 has to hold before this.
        data.push_back(static_cast<uint8_t>(elements));
        break;
    case NUMVAR_MATRIX:
        // Columns come before rows, the order in which numvar_from_parts reads them.
        data.push_back(static_cast<uint8_t>(v.cols));
        data.push_back(static_cast<uint8_t>(v.rows));
        break;
    case NUMVAR_STRING:
        numvar_put_word(&data, v.text.size());
        data.insert(data.end(), v.text.begin(), v.text.end());
        break;
    default:
        break;
    }
    // A scalar has no count and is its values alone; a string has no values, so nothing is added.
    data.insert(data.end(), v.values.begin(), v.values.end());
    return numvar_entry_of(v.type, v.name, data);
}

std::vector<uint8_t> numvar_entry_of(uint8_t type, const std::vector<uint8_t>& name, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> entry;
    size_t n = name.size();
    // L1 with 32 data bytes gives a header word of 6 and an entry of 2 + 6 + 2 + 32 = 42 bytes.
    numvar_put_word(&entry, n + 4);
    numvar_put_word(&entry, data.size());
    entry.push_back(type);
    entry.push_back(static_cast<uint8_t>(n));
    entry.insert(entry.end(), name.begin(), name.end());
    // The data length is written a second time, between the name and the data; numvar_entry_parts
    // skips these two bytes to find the data.
    numvar_put_word(&entry, data.size());
    entry.insert(entry.end(), data.begin(), data.end());
    return entry;
}
