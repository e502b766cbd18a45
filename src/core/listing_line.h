// listing_line.h: the line a listing builds and the variable being listed,
// shared by the layouts of listing.cpp and listing_graph.cpp.
//
// A listing holds one ListingLine, with the printer its lines go to. A
// line is built from a template (blanks and the layout's opening signs),
// the variable's name is written over its first columns, texts are appended
// and the line is printed as it stands. Texts are calculator characters;
// appending never runs past the buffer.
#pragma once
#include <cstdint>

#include "core/listing.h"
#include "core/printer.h"
#include "core/printer_image.h"

struct ListingLine {
    Printer* printer;                   // where the lines go
    uint8_t text[LISTING_LINE_SIZE];
    int len;
    char item[48];                      // one element: blank, parenthesis, two numbers of 19, comma, parenthesis
    uint8_t long_text[LISTING_TEXT_MAX];   // a program's or equation's text, printed wrapped
    PrintImage image;                   // a picture or screen image, framed
};

// The line becomes the template text.
void listing_start(ListingLine& l, const char* text);
// Writes the name (at most 8 bytes) over the first columns, lengthening the
// line when it is shorter.
void listing_put_name(ListingLine& l, const uint8_t* name, int length);
// Appends a NUL-terminated text, or length bytes.
void listing_append(ListingLine& l, const char* text);
void listing_append_bytes(ListingLine& l, const uint8_t* bytes, int length);
// Appends blanks up to column col.
void listing_pad_to(ListingLine& l, int col);
// Prints the line as it stands (at most 75 characters); RES_OK or RES_PRINTER.
int16_t listing_print(ListingLine& l);
// Starts the line as text and prints it; RES_OK or RES_PRINTER.
int16_t listing_print_text(ListingLine& l, const char* text);
// A counted line feed; RES_OK or RES_PRINTER.
int16_t listing_blank_line(ListingLine& l);
// Prints the first count characters of long_text, continuing the
// line at column start_col; a line end (0xD6) starts a new line behind ":"
// and a line that reaches 75 characters continues behind start_col blanks.
// Gives RES_OK or RES_PRINTER.
int16_t listing_print_wrapped(ListingLine& l, uint16_t count, int start_col);

// One variable as the layouts see it.
struct ListingVar {
    uint8_t type;            // VarType
    const uint8_t* name;     // name bytes
    int name_length;         // at most 8
    const uint8_t* data;     // the variable's data
    uint16_t length;         // its length D
    bool fixed_name;         // a group member or a variable from memory: ranges print their fixed names
    ListingLine* out;        // the line its layout builds and prints
};

// The graph-database and range layouts (listing_graph.cpp): the number of
// data bytes they read, or -1 when the data does not hold them.
long listing_graph_extent(const ListingVar* var);
int16_t listing_print_range(const ListingVar* var);
int16_t listing_print_gdb(const ListingVar* var);
