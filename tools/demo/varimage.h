// varimage.h: variable file images, built and checked byte by byte.
//
// Principles of operation: a variable file is the 11-byte signature block
// ("**VX47**", 1A 0C 00), a 42-byte comment, the data-section length L, the
// L bytes of the data section and the 16-bit byte sum of that section; its
// length is exactly L + 57. The data section is a run of entries: H, the
// header (D, type, name length N, N name characters), D again, D data bytes.
// A backup entry keeps the calculator's own header of H bytes (type at its
// offset 2) and is followed by blocks, each a 16-bit length and its bytes.
// Every word is little-endian and is read and written one byte at a time.
//
// These helpers serve the simulator and the demo data maker; the program's
// own file code is separate, so that each checks the other.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t VARIMAGE_HEAD = 55;           // signature, comment, length word
constexpr size_t VARIMAGE_OVERHEAD = 57;       // head plus the checksum word
constexpr size_t VARIMAGE_COMMENT = 42;
constexpr size_t VARIMAGE_SECTION_MAX = 65535;
constexpr size_t VARIMAGE_NAME_MAX = 8;
constexpr uint8_t VARIMAGE_TYPE_SCREEN = 0x14;
constexpr uint8_t VARIMAGE_TYPE_BACKUP = 0x1D;

uint16_t varimage_word(const uint8_t* p);                 // little-endian word at p
void varimage_put_word(uint8_t* p, uint16_t value);
uint16_t varimage_sum(const uint8_t* bytes, size_t n);    // byte sum modulo 65536

// Writes one ordinary entry (H, header, D, data) at out; gives its size,
// or 0 when it does not fit in cap or the name is empty or too long.
size_t varimage_entry(uint8_t* out, size_t cap, uint8_t type, const uint8_t* name,
                      size_t name_len, const uint8_t* data, size_t data_len);

// Writes a whole file image around a data section; the comment is cut to
// 42 bytes and NUL-padded. Gives the image size, or 0 when it does not fit.
size_t varimage_file(uint8_t* out, size_t cap, const char* comment,
                     const uint8_t* section, size_t section_len);

// Why an image or a data section is not acceptable.
enum VarImageCheck {
    VARIMAGE_OK = 0,
    VARIMAGE_SHORT = -1,        // shorter than the fixed parts
    VARIMAGE_SIGNATURE = -2,
    VARIMAGE_LENGTH = -3,       // file length is not L + 57
    VARIMAGE_CHECKSUM = -4,
    VARIMAGE_ENTRY = -5,        // an entry does not fit or its two lengths differ
};

int varimage_check(const uint8_t* image, size_t len);     // VARIMAGE_OK or the reason
const char* varimage_check_text(int reason);

// One entry of a data section, as located by varimage_entry_at.
struct VarEntryView {
    size_t offset;           // of the H word within the section
    size_t size;             // whole entry: H word, header, every block
    const uint8_t* header;   // the H header bytes
    size_t header_len;
    uint8_t type;
    const uint8_t* name;     // ordinary entries only
    size_t name_len;
    const uint8_t* data;     // ordinary: the D data bytes; backup: block one's length word
    size_t data_len;         // ordinary: D; backup: every block with its length word
};

// Locates the entry at offset of a data section of len bytes, checking that
// it is whole; a backup entry takes the rest of the section. Gives
// VARIMAGE_OK or VARIMAGE_ENTRY.
int varimage_entry_at(const uint8_t* section, size_t len, size_t offset, VarEntryView* view);

// The file kind's extension letter and comment word for a type code; 0 and
// nullptr for codes that are never stored as files.
char varimage_kind_letter(uint8_t type);
const char* varimage_kind_word(uint8_t type);
const char* varimage_range_name(uint8_t type);            // "Func" ... "ZRCL", or nullptr

// The comment a new file gets: "<kind word> file dated MM/DD/YY, HH:MM";
// a null word gives "Variable".
void varimage_comment(char out[VARIMAGE_COMMENT + 1], const char* kind_word, int month,
                      int day, int year, int hour, int minute);

// Writes bytes to path so that a reader sees the old file or the whole new
// one, never a part: a temporary file in the same directory, then a rename.
// Gives 0, or -1 with errno set and nothing left behind.
int varimage_write_file(const char* path, const uint8_t* bytes, size_t len);
