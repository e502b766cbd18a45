// comment.h: a file's comment: the job Modify File Comment, which writes a
// new comment in place in each of the files its front end names
// (core/job_files.h), only their headers rewritten
// (varfile_rewrite_comment), each with its row (cx.rows); and the rules of
// the comment field's text.
//
// The field is 42 bytes of calculator characters; the file format ends a
// shorter comment with NULs. A comment a person types (the command line's
// comment and import --comment, as the screen's field) is printable ASCII,
// at most 42 characters, and blanks fill the rest of the field, as the
// screen's field of 42 cells leaves them. A comment carried by a text form
// (JSON, a PNG's text) is the field's characters through the text map
// (core/textmap.h) with the NULs that end the field left out, so any field
// comes back byte for byte: NULs follow the characters read again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/job_files.h"
#include "core/textmap.h"
#include "core/varfile.h"

// Writes the 42 characters of comment as the comment of each of files (each
// read whole into buffer to be checked first), one row each with its
// result (varfile_rewrite_comment's). Gives the number of rows used.
int comment_files(const CoreContext& cx, const JobFile* files, int count, const char* comment, DataBuffer& buffer);

// A typed comment (n bytes) into the 42 bytes of field, blanks after it.
// Gives nullptr, or what a comment holds when the text breaks the rule
// ("a comment has at most 42 characters").
const char* comment_field_typed(const char* text, size_t n, char* field);

// The comment field as the text of a text form: its characters up to the
// NULs that end it, through the text map in the spelling given (appended).
void comment_text_write(const char* field, TextmapSpelling spelling, std::string* out);

// The calculator characters of a text form's comment into field: the codes
// and NULs after them. Gives nullptr, or what a comment holds when there
// are more than 42 ("a comment of at most 42 characters").
const char* comment_field_of_codes(const std::vector<uint8_t>& codes, char* field);

// A text form's comment (n bytes of UTF-8: glyphs or keyboard spellings)
// into field. Gives true, or false with *why: the character that has no
// calculator code, or the length.
bool comment_text_read(const char* text, size_t n, char* field, std::string* why);
