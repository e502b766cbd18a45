// program_text.cpp: a program's or an equation's data and its text (see
// program_text.h).
#include "core/program_text.h"

#include <algorithm>

#include "core/tokenize.h"
#include "core/tokens.h"
#include "core/varfile.h"

static constexpr uint8_t PROGRAM_PLAIN_MARK = 0x00;

bool program_text_has(uint8_t type) { return type == VT_PROGRAM || type == VT_EQUATION; }

bool program_text_write(uint8_t type, const uint8_t* data, size_t data_len, TextmapSpelling spelling,
                        std::string* out) {
    if (data_len < 2) return false;
    size_t length = var_word(data);
    // Subtracting from data_len cannot wrap because at least 2 bytes are known to be there. Bytes
    // after the announced length are ignored.
    if (length > data_len - 2) return false;
    const uint8_t* body = data + 2;
    // An empty program has no mark to read and takes the token path, as does an equation even when
    // its first byte is 00h.
    if (type == VT_PROGRAM && length > 0 && body[0] == PROGRAM_PLAIN_MARK) {
        textmap_write(body + 1, length - 1, spelling, true, out);
        return true;
    }
    // The extra byte keeps the buffer from being empty when length is 0.
    std::vector<uint8_t> text(length * TOKENS_TEXT_MAX + 1);
    size_t n = tokens_detokenize(body, body + length, text.data(), text.size());
    textmap_write(text.data(), n, spelling, true, out);
    return true;
}

bool program_text_read(uint8_t type, const char* text, size_t n, bool tokens, std::vector<uint8_t>* data,
                       TextFault* fault) {
    std::vector<uint8_t> codes;
    std::vector<uint32_t> offsets;
    TextmapError bad;
    if (!textmap_read(text, n, true, &codes, &offsets, &bad)) {
        *fault = {bad.offset, bad.length, bad.expected};
        return false;
    }
    // Two zero bytes hold the place of the length word, which is known only once the body is
    // complete.
    data->assign(2, 0);
    if (type == VT_PROGRAM && !tokens) {
        data->push_back(PROGRAM_PLAIN_MARK);
        data->insert(data->end(), codes.begin(), codes.end());
    } else {
        TokenizeError why;
        if (!tokenize_text(codes.data(), codes.size(), data, &why)) {
            // Code indexes become byte offsets in the text, both clamped to the end entry: with 3
            // codes, index 2 and count 4 give offsets[2] to offsets[3].
            size_t from = offsets[std::min(why.index, codes.size())];
            size_t to = offsets[std::min(why.index + why.count, codes.size())];
            *fault = {from, to - from, why.expected};
            return false;
        }
    }
    size_t length = data->size() - 2;
    // A longer body saturates the word instead of wrapping (70000 would become 4464), so a limit
    // check must use data->size().
    var_put_word(data->data(), static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length));
    return true;
}
