// text_fault.h: where a text that is being read as calculator data went
// wrong, for the message that names its line and column.
//
// The readers of text (programs, CSV, JSON) give the place as a byte
// offset into the text they were handed; the import turns it into a line,
// a column and the offending characters.
#pragma once
#include <cstddef>
#include <string>

struct TextFault {
    size_t offset = 0;      // the first byte that could not be taken
    size_t length = 0;      // how many bytes of it to show (0: the end of the text)
    std::string expected;   // what would have been taken there
};
