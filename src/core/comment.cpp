// comment.cpp: the job Modify File Comment and the comment field's text
// (see comment.h).
#include "core/comment.h"

#include <cstring>

#include "core/job_rows.h"
#include "core/result.h"

// Rewrites the comments of a job's files one by one and converts comment text to and from the
// fixed 42-byte field. A stop request is noticed only between files, so the count returned can be
// below count; a failed file still takes its row and the loop goes on.
int comment_files(const CoreContext& cx, const JobFile* files, int count, const char* comment, DataBuffer& buffer) {
    int rows = 0;
    for (int i = 0; i < count && !frontend_stop_requested(cx); ++i) {
        const JobFile& f = files[i];
        job_rows_set(cx, rows, RES_BLANK, f.kind, 0, f.row_name);
        frontend_row_added(cx, rows);
        int16_t r = job_files_enter(f) == 0 ? varfile_rewrite_comment(cx, f.name, comment, buffer) : int16_t{RES_CANNOT_OPEN};
        job_rows_result(cx, rows++, r);
    }
    return rows;
}

// Both checks run before the first write, so a refused text leaves field untouched. The result has
// no ending NUL.
const char* comment_field_typed(const char* text, size_t n, char* field) {
    if (n > COMMENT_SIZE) return "a comment has at most 42 characters";
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c > 0x7E) return "a comment holds printable ASCII characters only";
    }
    std::memset(field, ' ', COMMENT_SIZE);   // the field's 42 cells, blanks after the text
    std::memcpy(field, text, n);
    return nullptr;
}

void comment_text_write(const char* field, TextmapSpelling spelling, std::string* out) {
    // Only the NULs at the end are dropped: "AB" and 40 NULs give n = 2, while blanks and inner
    // NULs stay.
    size_t n = COMMENT_SIZE;
    while (n > 0 && field[n - 1] == '\0') --n;
    textmap_write(reinterpret_cast<const uint8_t*>(field), n, spelling, false, out);
}

const char* comment_field_of_codes(const std::vector<uint8_t>& codes, char* field) {
    if (codes.size() > COMMENT_SIZE) return "a comment of at most 42 characters";
    std::memset(field, 0, COMMENT_SIZE);
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!codes.empty()) std::memcpy(field, codes.data(), codes.size());
    return nullptr;
}

bool comment_text_read(const char* text, size_t n, char* field, std::string* why) {
    std::vector<uint8_t> codes;
    TextmapError bad;
    if (!textmap_read(text, n, false, &codes, nullptr, &bad)) {
        why->assign(1, '"');
        why->append(text + bad.offset, bad.length).append("\": expected ").append(bad.expected);
        return false;
    }
    // The limit counts calculator codes, not the n bytes of UTF-8.
    if (const char* rule = comment_field_of_codes(codes, field)) {
        *why = std::to_string(codes.size()) + " characters: expected " + rule;
        return false;
    }
    return true;
}
