// eps_writer.h: the calculator screen as an Encapsulated PostScript file.
//
// The file is a fixed PostScript text of 2302 bytes (CR LF line ends) with
// the image as 64 lines of hexadecimal bytes in its middle: the first 2085
// bytes of the text, then the 1024 image bytes as " hh" with CR LF after
// every 16, then the last 217 bytes. The title line carries the file name
// (12 characters, blank-padded) and the creation line the date and time of
// writing. The whole file is 5502 bytes.
#pragma once
#include <cstdint>

#include "core/frontend.h"

constexpr int EPS_TEXT_BYTES = 2302;
constexpr int EPS_HEAD_BYTES = 2085;      // up to the empty line after "ScreenImage"
constexpr int EPS_HEX_BYTES = 64 * 50;    // 64 lines of 16 " hh" and CR LF
constexpr int EPS_FILE_BYTES = EPS_TEXT_BYTES + EPS_HEX_BYTES;   // 5502
constexpr int EPS_TITLE_AT = 95;
constexpr int EPS_DATE_AT = 125;
constexpr int EPS_TIME_AT = 134;

// Calendar date and 24-hour time of a file's creation line.
struct EpsStamp {
    int month, day, year, hour, minute;   // year: any, written modulo 100
};

// Builds the whole file for the named image into out (EPS_FILE_BYTES).
void eps_build(const char* name, const EpsStamp* stamp, const uint8_t* lcd, uint8_t* out);

// Puts a name (its first 12 characters, blank-padded) on the title line of a built file.
void eps_set_title(uint8_t* file, const char* name);

// Writes the EPS file of a calculator image under name (a buffer of at least
// 13 bytes that a rename changes), storing a new name as the name of
// StatusRow status_row (the first row unless the caller shows the image on
// another) and telling it to the front end; gives a result code.
int16_t eps_write(const CoreContext& cx, char* name, const uint8_t* lcd, int status_row = 0);
