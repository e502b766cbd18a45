// numbers_json.cpp: the JSON form of number and string variables (see
// numbers_json.h).
//
// The reader parses the text into a small tree (each node with its place
// in the text, a string with the place of each of its bytes) and then
// takes the variable from it; nesting deeper than any variable needs is
// refused, so no text can exhaust the stack.
#include "core/numbers_json.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/comment.h"
#include "core/varfile.h"
#include "platform/ascii.h"

namespace {

// The root has depth 0, and a value at depth 17 is refused. The deepest variable, a complex
// matrix, needs 4: object, rows, row, element, number.
constexpr int JSON_DEPTH_MAX = 16;

// One value of the tree. items and keys run in parallel for an object, and text_offsets has one
// entry for each byte of a string's text. offset and length cover the value as written, quotes and
// brackets included.
struct JsonNode {
    enum Type { NUL, BOOLEAN, NUMBER, STRING, ARRAY, OBJECT } type = NUL;
    size_t offset = 0, length = 0;
    bool boolean = false;
    std::string text;                     // a number's literal, a string's UTF-8
    std::vector<uint32_t> text_offsets;   // a string: where each of its bytes came from
    std::vector<JsonNode> items;          // an array's, an object's values
    std::vector<std::string> keys;        // an object's keys, with items
};

// A recursive-descent parser over s[0..n) with p as its place. The methods that read a value move
// p past it or set *fault and give false. literal and hex4 differ: their false just means "not
// this one" and sets no fault. p never passes n, which the unsigned subtractions n - p rely on.
struct JsonParser {
    const char* s;
    size_t n, p;
    TextFault* fault;

    // Gives false so that a caller can report and leave in one return statement.
    bool fail(size_t at, size_t len, const std::string& expected) {
        *fault = {at, len, expected};
        return false;
    }
    void blanks() {
        while (p < n && (s[p] == ' ' || s[p] == '\t' || s[p] == '\n' || s[p] == '\r')) ++p;
    }
    // Compares a prefix and leaves p alone on a mismatch, so words can be tried one after the
    // other. In "truex" it takes "true"; the x is then refused by whoever expects a comma, a
    // bracket or the end.
    bool literal(const char* word, JsonNode* node) {
        size_t len = std::strlen(word);
        if (n - p < len || std::memcmp(s + p, word, len) != 0) return false;
        node->length = len;
        p += len;
        return true;
    }
    bool hex4(size_t at, uint32_t* v) {
        // at may equal n but must not pass it, or the subtraction would wrap. The caller has seen
        // the backslash and the u, so p + 2 is in range.
        if (n - at < 4) return false;
        *v = 0;
        for (size_t i = 0; i < 4; ++i) {
            int h = ascii_hex_digit(s[at + i]);
            if (h < 0) return false;
            *v = *v << 4 | static_cast<uint32_t>(h);
        }
        return true;
    }
    // Appends u as UTF-8 and records from once for every byte written, keeping text_offsets as
    // long as text. U+20AC becomes E2 82 AC, three bytes that all point at the backslash of their
    // escape.
    void put_utf8(JsonNode* node, uint32_t u, size_t from) {
        char b[4];
        int len;
        if (u < 0x80) {
            b[0] = static_cast<char>(u);
            len = 1;
        } else if (u < 0x800) {
            b[0] = static_cast<char>(0xC0 | u >> 6);
            b[1] = static_cast<char>(0x80 | (u & 0x3F));
            len = 2;
        } else if (u < 0x10000) {
            b[0] = static_cast<char>(0xE0 | u >> 12);
            b[1] = static_cast<char>(0x80 | (u >> 6 & 0x3F));
            b[2] = static_cast<char>(0x80 | (u & 0x3F));
            len = 3;
        } else {
            b[0] = static_cast<char>(0xF0 | u >> 18);
            b[1] = static_cast<char>(0x80 | (u >> 12 & 0x3F));
            b[2] = static_cast<char>(0x80 | (u >> 6 & 0x3F));
            b[3] = static_cast<char>(0x80 | (u & 0x3F));
            len = 4;
        }
        for (int i = 0; i < len; ++i) {
            node->text += b[i];
            node->text_offsets.push_back(static_cast<uint32_t>(from));
        }
    }
    // Expects p on the opening quote and node->offset already set, since the length and the fault
    // for a missing quote are measured from it.
    bool string(JsonNode* node) {
        node->type = JsonNode::STRING;
        ++p;
        for (;;) {
            if (p >= n) return fail(node->offset, n - node->offset, "a closing quote");
            char c = s[p];
            if (c == '"') {
                ++p;
                break;
            }
            // JSON forbids raw control characters in a string; the cast keeps bytes of UTF-8
            // sequences, negative where char is signed, from being taken for them.
            if (static_cast<unsigned char>(c) < 0x20) return fail(p, 1, "a character of a JSON string (\\n for a line end)");
            if (c != '\\') {
                node->text += c;
                node->text_offsets.push_back(static_cast<uint32_t>(p));
                ++p;
                continue;
            }
            size_t at = p;
            if (p + 1 >= n) return fail(at, 1, "an escape of a JSON string");
            char e = s[p + 1];
            // Two parallel tables: the letter's place in the first picks its value from the
            // second. n is at index 5, where the line feed stands.
            static const char plain[] = "\"\\/bfnrt", value[] = "\"\\/\b\f\n\r\t";
            // strchr also finds the terminating NUL, so a NUL byte after the backslash must be
            // kept away from it.
            if (const char* k = e ? std::strchr(plain, e) : nullptr) {
                node->text += value[k - plain];
                node->text_offsets.push_back(static_cast<uint32_t>(at));
                p += 2;
                continue;
            }
            uint32_t u;
            if (e != 'u' || !hex4(p + 2, &u)) return fail(at, 2, "an escape of a JSON string");
            p += 6;
            // Characters above U+FFFF come as two escapes, a high half followed at once by a low
            // one.
            if (u >= 0xD800 && u <= 0xDBFF) {
                uint32_t low;
                if (p + 1 < n && s[p] == '\\' && s[p + 1] == 'u' && hex4(p + 2, &low) && low >= 0xDC00 && low <= 0xDFFF) {
                    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                    p += 6;
                } else {
                    return fail(at, 6, "the second half of a surrogate pair");
                }
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                return fail(at, 6, "a character, not half of a surrogate pair");
            }
            put_utf8(node, u, at);
        }
        node->length = p - node->offset;
        return true;
    }
    // Checks the JSON number grammar but converts nothing: the literal is kept as text, so no
    // digit is lost to a double on the way to numvar_take_value. It is also the last resort of
    // value(), which is why a wrong first character is reported as a missing JSON value.
    bool number(JsonNode* node) {
        node->type = JsonNode::NUMBER;
        size_t q = p;
        auto digits = [&]() {
            size_t from = q;
            while (q < n && s[q] >= '0' && s[q] <= '9') ++q;
            return q > from;
        };
        if (q < n && s[q] == '-') ++q;
        // After a leading 0 no further digit is taken. In "01" the number ends after the 0, and
        // the 1 is refused by the caller.
        if (q < n && s[q] == '0') ++q;
        else if (!digits()) return fail(p, 1, "a JSON value");
        if (q < n && s[q] == '.') {
            ++q;
            if (!digits()) return fail(p, q - p, "digits after the point of a JSON number");
        }
        if (q < n && (s[q] == 'e' || s[q] == 'E')) {
            ++q;
            if (q < n && (s[q] == '+' || s[q] == '-')) ++q;
            if (!digits()) return fail(p, q - p, "digits of the exponent of a JSON number");
        }
        node->text.assign(s + p, q - p);
        node->length = q - p;
        p = q;
        return true;
    }
    bool value(JsonNode* node, int depth) {
        blanks();
        // Set after the blanks, before the type is known; string, container and the boolean test
        // below read it.
        node->offset = p;
        // Tested before going down another level, so the recursion between value and container
        // stays bounded whatever the text holds.
        if (depth > JSON_DEPTH_MAX) return fail(p, 1, "a value nested less deeply");
        if (p >= n) return fail(p, 0, "a JSON value");
        char c = s[p];
        if (c == '"') return string(node);
        if (c == '{' || c == '[') return container(node, c == '{', depth);
        if (literal("true", node) || literal("false", node)) {
            node->type = JsonNode::BOOLEAN;
            node->boolean = s[node->offset] == 't';
            return true;
        }
        // The node keeps its default type NUL.
        if (literal("null", node)) return true;
        return number(node);
    }
    bool container(JsonNode* node, bool object, int depth) {
        node->type = object ? JsonNode::OBJECT : JsonNode::ARRAY;
        const char close = object ? '}' : ']';
        ++p;
        blanks();
        // The empty container is settled before the loop, so a closing bracket is accepted in the
        // loop only after a value. "[1,]" is therefore refused: after the comma value() finds "]"
        // where a value must begin.
        if (p < n && s[p] == close) {
            ++p;
            node->length = p - node->offset;
            return true;
        }
        for (;;) {
            if (object) {
                blanks();
                if (p >= n || s[p] != '"') return fail(p, p < n ? 1 : 0, "a key in double quotes");
                JsonNode key;
                // string() does not set the offset itself, and value(), which normally does, is
                // not used for keys.
                key.offset = p;
                if (!string(&key)) return false;
                blanks();
                if (p >= n || s[p] != ':') return fail(p, p < n ? 1 : 0, "a colon after the key");
                ++p;
                node->keys.push_back(key.text);
            }
            node->items.emplace_back();
            // The pointer into items stays valid during the call, because the recursion adds to
            // the child's own vectors and not to this one.
            if (!value(&node->items.back(), depth + 1)) return false;
            blanks();
            if (p < n && s[p] == ',') {
                ++p;
                continue;
            }
            if (p < n && s[p] == close) {
                ++p;
                node->length = p - node->offset;
                return true;
            }
            return fail(p, p < n ? 1 : 0, object ? "a comma or }" : "a comma or ]");
        }
    }
};

struct JsonKind {
    const char* word;
    uint8_t real_type, complex_type;   // the same when the kind says it
};
// Read in both directions: a word to its types when reading, a type to its word when writing.
// Where the two types differ, the values must show which one applies, or the "complex" key must
// say it.
const JsonKind JSON_KINDS[] = {
    {"real", 0, 0}, {"complex", 1, 1}, {"constant", 8, 9}, {"list", 4, 5},
    {"vector", 2, 3}, {"matrix", 6, 7}, {"string", VT_STRING, VT_STRING},
};

// Appends s as a JSON string.
void numbers_json_string(const std::string& s, std::string* out) {
    *out += '"';
    // As unsigned char, bytes from 0x80 up do not fall below 0x20, so UTF-8 goes out unchanged.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            *out += '\\';
            *out += static_cast<char>(c);
        } else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04X", c);
            *out += b;
        } else {
            *out += static_cast<char>(c);
        }
    }
    *out += '"';
}

// The reader's side: the tree into a variable.
struct JsonTaker {
    NumVar* v;
    TextFault* fault;

    bool fail(const JsonNode& at, const std::string& expected) {
        *fault = {at.offset, at.length, expected};
        return false;
    }
    bool number(const JsonNode& node) {
        if (node.type != JsonNode::NUMBER) return fail(node, "a number");
        // Takes the literal text, not a converted number, so the digits arrive as they were
        // written.
        if (!numvar_take_value(v, node.text.data(), node.text.size())) return fail(node, NUMVAR_NUMBER_EXPECTED);
        return true;
    }
    // A complex element adds two values, the real part first; numbers_json_write relies on the
    // same order.
    bool element(const JsonNode& node, bool complex) {
        if (!complex) return number(node);
        if (node.type != JsonNode::ARRAY || node.items.size() != 2)
            return fail(node, "a complex value: [real part, imaginary part]");
        return number(node.items[0]) && number(node.items[1]);
    }
    // Sets *count to the number of elements, not of values: [[1, 2], [3, 4]] read as complex gives
    // 2. It is left unset on failure.
    bool elements(const JsonNode& node, bool complex, size_t* count) {
        if (node.type != JsonNode::ARRAY) return fail(node, "an array of the elements");
        for (const JsonNode& item : node.items)
            if (!element(item, complex)) return false;
        *count = node.items.size();
        return true;
    }
    // Text through the glyph map: a string's characters or the name.
    bool codes(const JsonNode& node, std::vector<uint8_t>* out) {
        if (node.type != JsonNode::STRING) return fail(node, "a string");
        TextmapError bad;
        out->clear();
        if (textmap_read(node.text.data(), node.text.size(), false, out, nullptr, &bad)) return true;
        size_t at = bad.offset < node.text_offsets.size() ? node.text_offsets[bad.offset] : node.offset;
        *fault = {at, 1, bad.expected};
        return false;
    }
};

// Whether the values of a kind whose "complex" key is missing are complex:
// the first element shows it.
bool numbers_json_looks_complex(const JsonNode& value, NumvarShape shape) {
    const JsonNode* first = &value;
    // How many arrays enclose the first element: none for a scalar, one for a list or vector, two
    // for a matrix. So [[1, 2]] is a complex list, but as a matrix it is one row of two reals. An
    // empty array on the way down counts as real.
    int depth = shape == NUMVAR_SCALAR ? 0 : shape == NUMVAR_MATRIX ? 2 : 1;
    for (int i = 0; i < depth; ++i) {
        if (first->type != JsonNode::ARRAY || first->items.empty()) return false;
        first = &first->items[0];
    }
    return first->type == JsonNode::ARRAY;
}

bool numbers_json_take(const JsonNode& root, NumVar* v, std::string* comment_field, TextFault* fault) {
    JsonTaker take{v, fault};
    if (root.type != JsonNode::OBJECT) return take.fail(root, "a JSON object with name, kind and value");
    // The members are gathered first and read afterwards, so their order in the object is free;
    // kind must be known before value can be understood.
    const JsonNode *name = nullptr, *kind = nullptr, *complex = nullptr, *value = nullptr, *comment = nullptr;
    for (size_t i = 0; i < root.items.size(); ++i) {
        const std::string& key = root.keys[i];
        const JsonNode** slot = key == "name" ? &name : key == "kind" ? &kind : key == "complex" ? &complex
                                : key == "value" ? &value : key == "comment" ? &comment : nullptr;
        if (!slot)
            return take.fail(root.items[i], "the keys name, kind, complex, comment and value (not \"" + key + "\")");
        // A slot already filled means the key came twice; it is refused rather than letting the
        // later one win.
        if (*slot) return take.fail(root.items[i], "\"" + key + "\" once");
        *slot = &root.items[i];
    }
    if (!name || !kind || !value) return take.fail(root, "the keys name, kind and value");
    const JsonKind* k = nullptr;
    // A kind that is not a string matches nothing and gets the same fault as an unknown word.
    for (const JsonKind& candidate : JSON_KINDS)
        if (kind->type == JsonNode::STRING && kind->text == candidate.word) k = &candidate;
    if (!k) return take.fail(*kind, "a kind: real, complex, constant, list, vector, matrix or string");
    if (!take.codes(*name, &v->name)) return false;
    // Measured after the glyph map, in calculator characters, so a letter written as an escape or
    // as several UTF-8 bytes is not counted by its spelling.
    if (v->name.empty() || v->name.size() > VAR_NAME_MAX) return take.fail(*name, "a name of 1 to 8 characters");
    // Filled only when there is a comment, and read again below under the same condition. The
    // comment is checked even if the caller does not want it.
    char field[COMMENT_SIZE];
    if (comment) {
        std::vector<uint8_t> codes;
        if (!take.codes(*comment, &codes)) return false;
        if (const char* rule = comment_field_of_codes(codes, field)) return take.fail(*comment, rule);
    }
    const NumvarShape shape = numvar_shape(k->real_type);
    // When the kind has just one type, its parity answers: complex is 1, so odd. Otherwise the
    // first element decides, unless the "complex" key overrides it below; an empty complex list
    // needs that key.
    bool is_complex = k->real_type != k->complex_type ? numbers_json_looks_complex(*value, shape) : k->real_type % 2;
    if (complex) {
        if (complex->type != JsonNode::BOOLEAN || k->real_type == k->complex_type)
            return take.fail(*complex, k->real_type == k->complex_type ? "no \"complex\" for this kind" : "true or false");
        is_complex = complex->boolean;
    }
    v->type = is_complex ? k->complex_type : k->real_type;
    v->values.clear();
    v->text.clear();
    size_t count = 1;
    switch (shape) {
    case NUMVAR_SCALAR:
        if (!take.element(*value, is_complex)) return false;
        v->rows = v->cols = 1;
        break;
    case NUMVAR_LIST:
    case NUMVAR_VECTOR:
        if (!take.elements(*value, is_complex, &count)) return false;
        v->rows = static_cast<int>(count);
        v->cols = 1;
        break;
    case NUMVAR_MATRIX:
        // A matrix must have a row, because its columns come from the rows; an empty list or
        // vector passes with 0 rows.
        if (value->type != JsonNode::ARRAY || value->items.empty()) return take.fail(*value, "an array of the rows");
        for (const JsonNode& row : value->items) {
            if (!take.elements(row, is_complex, &count)) return false;
            // Compares with the first row, which elements() has already accepted as an array by
            // the time a second one is read. After the loop count still holds the row length,
            // which becomes cols.
            if (count != value->items[0].items.size() || count == 0)
                return take.fail(row, "rows of one length, each of 1 or more elements");
        }
        v->rows = static_cast<int>(value->items.size());
        v->cols = static_cast<int>(count);
        break;
    default:
        if (!take.codes(*value, &v->text)) return false;
        break;
    }
    numvar_mark_values(v);
    if (comment_field) {
        // Written last, so a failed read leaves the caller's comment untouched. A text without a
        // comment clears it, so no earlier one lingers.
        if (comment) comment_field->assign(field, COMMENT_SIZE);
        else comment_field->clear();
    }
    return true;
}

}  // namespace

const char* numbers_json_kind(uint8_t type) {
    for (const JsonKind& k : JSON_KINDS)
        if (k.real_type == type || k.complex_type == type) return k.word;
    // Null for a type outside the table; numbers_json_write uses this to refuse such a variable.
    return nullptr;
}

bool numbers_json_write(const NumVar& v, TextmapSpelling spelling, std::string* out, std::string* why,
                        const char* comment) {
    const NumvarShape shape = numvar_shape(v.type);
    const char* kind = numbers_json_kind(v.type);
    if (!kind || shape == NUMVAR_NONE) {
        *why = "a number or string variable";
        return false;
    }
    std::string text;
    textmap_write(v.name.data(), v.name.size(), spelling, false, &text);
    *out += "{\"name\": ";
    numbers_json_string(text, out);
    *out += std::string(", \"kind\": \"") + kind + "\"";
    const bool complex = numvar_is_complex(v.type);
    // Types 0 and 1 are told apart by their kind, and the reader refuses the key there. Constants,
    // lists, vectors and matrices share a word between both types, so the key is written even when
    // false, which keeps an empty complex list complex.
    if (shape != NUMVAR_STRING && v.type > 1) *out += complex ? ", \"complex\": true" : ", \"complex\": false";
    if (comment) {
        text.clear();
        comment_text_write(comment, spelling, &text);
        *out += ", \"comment\": ";
        numbers_json_string(text, out);
    }
    *out += ", \"value\": ";
    if (shape == NUMVAR_STRING) {
        text.clear();
        textmap_write(v.text.data(), v.text.size(), spelling, false, &text);
        numbers_json_string(text, out);
        *out += "}\n";
        return true;
    }
    const size_t count = numvar_value_count(v);
    // Numbers in one matrix row: 2 complex columns make 4. It is used for matrices alone, to find
    // where a row ends.
    const size_t row_values = (shape == NUMVAR_MATRIX ? static_cast<size_t>(v.cols) : count) * (complex ? 2 : 1);
    if (shape != NUMVAR_SCALAR) *out += '[';
    if (shape == NUMVAR_MATRIX) *out += '[';
    // A complex matrix of 2 rows and 1 column with the values 1 2 3 4 comes out as [[[1, 2]], [[3,
    // 4]]]. The outer brackets are written around the loop, the row change and the pairs inside
    // it.
    for (size_t i = 0; i < count; ++i) {
        std::string number;
        // A failure here leaves the beginning of the object in *out, which the caller must not
        // use.
        if (!numvar_value_text(v, i, &number, why)) return false;
        bool first_part = !complex || i % 2 == 0;
        // A separator goes before an element, never before an imaginary part, whose comma was
        // written along with the real part.
        if (i > 0 && first_part) {
            if (shape == NUMVAR_MATRIX && i % row_values == 0) *out += "], [";
            else *out += ", ";
        }
        if (complex && first_part) *out += '[';
        *out += number;
        *out += complex ? (first_part ? ", " : "]") : "";
    }
    if (shape == NUMVAR_MATRIX) *out += ']';
    if (shape != NUMVAR_SCALAR) *out += ']';
    *out += "}\n";
    return true;
}

bool numbers_json_read(const char* text, size_t n, NumVar* out, TextFault* fault, std::string* comment) {
    // A byte-order mark that some editors put first is skipped.
    bool bom = n >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0;
    // Starts behind the mark but keeps the whole text, so fault offsets still count from its first
    // byte.
    JsonParser parser{text, n, bom ? 3u : 0u, fault};
    JsonNode root;
    if (!parser.value(&root, 0)) return false;
    parser.blanks();
    // Blanks may follow the object, nothing else; a second value or a stray bracket is refused
    // before *out is touched.
    if (parser.p < n) return parser.fail(parser.p, 1, "the end of the text after the object");
    return numbers_json_take(root, out, comment, fault);
}
