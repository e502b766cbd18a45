// varfile.h: the variable file, its type tables and the DataBuffer.
//
// Principles of operation: every calculator variable kept on disk is one
// variable file (VarFile) in the data directory:
//
//     offset 0   11 bytes  SignatureBlock: "**VX47**" 0x1A 0x0C 0x00
//     offset 11  42 bytes  comment, NUL-ended when shorter than 42
//     offset 53   2 bytes  L, the length of the data section
//     offset 55   L bytes  the data section: VarEntry records back to back
//     offset 55+L 2 bytes  checksum: the byte sum of the data section
//
// All words are little-endian and decoded byte by byte (var_word). An
// ordinary VarEntry is: H (= 4 + N), D, the VarType, N (1 to 8), N name
// bytes, D again, D data bytes; it takes H + D + 4 bytes. A single-variable
// file holds one, a group file (".47G") several. A backup file holds one
// entry of VarType 29 whose header bytes after the type are the
// calculator's own description, followed by data blocks, each a length
// word and that many bytes.
//
// A file is valid when it is shorter than 43000 bytes, starts with the
// SignatureBlock, its length is exactly L + 57, its checksum matches, its
// entries walk exactly to the end of the data section and each entry's
// inner sizes agree with its data length D (var_check_image): a list's or
// vector's count, a matrix's rows and columns (10 bytes a real element, 20
// a complex one, after the two count bytes), the length word of a string,
// program or equation, a picture's 1008 bytes and its length word saying
// so; a backup's blocks must walk to its end. Files of 43000 bytes or more
// are never loaded. The readers work in a DataBuffer that their caller
// holds (a file job its own, a link its transfer buffer) and report the
// program-wide result codes (core/result.h).
//
// varfile_save is the only writer of new variable files: it settles the
// name with the front end (core/frontend.h, naming rules in naming.h), writes the file under a temporary name and
// gives it its name only when every byte is on the disk, so a failed save
// never leaves a half-written file nor spoils the file it replaces.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/frontend.h"
#include "core/job_rows.h"
#include "core/kind.h"

constexpr size_t DATA_BUFFER_SIZE = 43000;   // files this long or longer are never loaded
constexpr size_t GROUP_LIMIT = 32000;        // offset + file length allowed when grouping
constexpr size_t SIGNATURE_SIZE = 11;
constexpr size_t COMMENT_SIZE = 42;
constexpr size_t VAR_FILE_OVERHEAD = 57;     // header (55) and checksum (2)
constexpr size_t VAR_HEADER_MAX = 26;        // an ordinary entry's H + 2 at most
constexpr int VAR_NAME_MAX = 8;
constexpr int PICTURE_DATA_BYTES = 1008;     // a picture: 63 rows of 16 bytes after its length word

// File offsets of the header fields and of the first entry.
enum : size_t {
    VF_COMMENT = 11,
    VF_LENGTH = 53,
    VF_DATA = 55,
    VF_FIRST_TYPE = 59,
    VF_FIRST_NAME_LENGTH = 60,
    VF_FIRST_NAME = 61,
};

extern const uint8_t SIGNATURE_BLOCK[SIGNATURE_SIZE];

// Little-endian words, byte by byte.
inline uint16_t var_word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline void var_put_word(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}
// The byte sum of n bytes modulo 65536 (the file checksum).
uint16_t var_sum(const uint8_t* p, size_t n);

// A working buffer: a whole file of less than DATA_BUFFER_SIZE bytes, a
// group being assembled, the entries a transfer takes in. Its holder (a
// job's caller, a Link) hands it to the readers (DataBuffer& binds to any
// uint8_t[DATA_BUFFER_SIZE]).
using DataBuffer = uint8_t[DATA_BUFFER_SIZE];

// Why an image is not a valid variable file, in the order of the checks.
enum VarFault : int16_t {
    VAR_FAULT_NONE = 0,
    VAR_FAULT_TOO_LARGE,      // 43000 bytes or more
    VAR_FAULT_NO_SIGNATURE,
    VAR_FAULT_TOO_SHORT,      // shorter than a header and a checksum
    VAR_FAULT_LENGTH,         // the file's length is not L + 57
    VAR_FAULT_CHECKSUM,
    VAR_FAULT_ENTRIES,        // the entries do not walk exactly to the end
    VAR_FAULT_INNER,          // an entry's inner sizes disagree with its data length
};

// The outcome of a check: the fault and, for VAR_FAULT_INNER, the entry's
// name, type, inner counts, the data bytes they call for and those it has.
struct VarCheck {
    VarFault fault = VAR_FAULT_NONE;
    char name[VAR_NAME_MAX + 1] = {};   // calculator characters
    VarType type = 0;
    long count = 0, rows = 0;           // a count or length word; a matrix's rows (count: its columns)
    long need = 0, have = 0;
};

// The data bytes that an ordinary entry's inner sizes call for (data: its
// D bytes), or -1 for a type whose data have no inner size of that kind.
long var_data_need(VarType type, const uint8_t* data, size_t d);

// Checks the entries of a data section: ordinary entries with a name of 1
// to 8 bytes, H = 4 + N, both copies of D equal, a VarType with a file kind,
// inner sizes that agree with D, walking exactly to the end; or one backup
// entry whose blocks do. Gives RES_OK or RES_INVALID_FILE (why, when given,
// says which rule broke).
int16_t var_check_entries(const uint8_t* section, size_t length, VarCheck* why = nullptr);
// Checks a whole file image: less than 43000 bytes, signature, length L +
// 57, checksum, entries. Gives RES_OK or RES_INVALID_FILE (why, when given,
// says which rule broke).
int16_t var_check_image(const uint8_t* image, size_t length, VarCheck* why = nullptr);
// The reason of a failed check in words ("checksum does not match",
// "L1: a count of 9 elements needs 92 data bytes, it has 22"; a name in
// calculator characters). Gives out.
const char* var_check_text(const VarCheck& check, char* out, size_t size);

// Opens an existing file (DOSFILE_READ or DOSFILE_READ_WRITE), asking the
// front end to retry or cancel on a critical error; gives the handle, -1
// when it does not open or -2 when the front end cancelled.
int varfile_open(const CoreContext& cx, const char* name, int mode);
// Reads a whole file into buffer from its first byte and checks it.
// Gives RES_OK, RES_CANNOT_OPEN, RES_INVALID_FILE or RES_DISK_ERROR.
int16_t varfile_read(const CoreContext& cx, const char* name, DataBuffer& buffer);
// Reads a whole file into buffer at offset, checks it (a backup is
// RES_INVALID_FILE), and moves its data section down to offset; on success
// *length is its L. RES_TOO_LARGE when offset + the file's length exceeds
// 32000. Gives a result code.
int16_t varfile_append_section(const CoreContext& cx, const char* name, DataBuffer& buffer, uint16_t offset,
                            uint16_t* length);
// Fills one row of cx.rows per entry of the data section (kind, size,
// name; range names fixed; the status untouched) from row 0 on. Gives the
// number of rows, or RES_INVALID_FILE when the entries do not walk exactly
// to the end or do not fit the table (or there is no table).
int16_t varfile_index_section(const CoreContext& cx, const uint8_t* section, uint16_t length);

// Writes the default comment of a new file of that kind into a 42-byte
// field ("Program file dated 11/08/93, 11:42"), NUL-ended and NUL-padded.
void varfile_make_comment(FileKind kind, char* out);

// Writes a new variable file. name: the proposed file name, buffer of at
// least 13 bytes, changed in place when the file gets another name; data,
// length: the data section; kind: its FileKind; row: the row of cx.rows
// naming the variable (a new name goes into it and, but for a group, to
// the front end's row_name); comment: the 42 bytes of the file's comment
// field, or nullptr for the default comment of the kind with today's date
// (varfile_make_comment). Data that would not make a valid file of
// that kind (an ordinary entry whose type is of another kind, a group that
// does not walk, ...) is refused with RES_INVALID_FILE before anything is
// asked or written. Gives RES_OK, RES_SKIPPED, RES_NOT_ACCEPTED, RES_CANNOT_OPEN,
// RES_INVALID_FILE, RES_DISK_FULL or RES_DISK_ERROR.
int16_t varfile_save(const CoreContext& cx, char* name, const uint8_t* data, uint16_t length, FileKind kind,
                      int row, const char* comment = nullptr);
// Replaces the 42 comment bytes of an existing valid file (read whole into
// buffer to be checked), writing only its first 53 bytes; a failed write
// puts the old bytes back. Gives RES_OK, RES_CANNOT_OPEN, RES_INVALID_FILE
// or RES_DISK_ERROR.
int16_t varfile_rewrite_comment(const CoreContext& cx, const char* name, const char* comment, DataBuffer& buffer);
