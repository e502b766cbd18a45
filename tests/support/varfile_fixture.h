// varfile_fixture.h: variable files built byte by byte for tests, and
// temporary data directories.
//
// Everything here is written from the file layout alone (not with the
// program's own writer), so a test that reads a fixture checks the reader
// against the layout:
//
//   header:  "**VX47**" 1A 0C 00 | 42 comment bytes | L (LE word)
//   section: entries back to back      checksum: byte sum of the section
//   ordinary entry: H=4+N | D | type | N | name | D | data
//   backup entry:   H | description (H bytes, type at offset 2) | blocks (len | bytes)...
//
// Typical use:
//
//   FxDir dir;                                   // mkdtemp, chdir into it; removed afterwards
//   dir.write("A.47L", fx_single(4, "A", fx_bytes(23)));          // a real list
//   dir.write("G.47G", fx_group({fx_entry(0, "X", fx_bytes(10)),
//                                fx_entry(12, "S", {2, 0, 'h', 'i'})}));
//   dir.write("BAD.47N", fx_break(fx_single(0, "X", fx_bytes(10)), FX_BAD_CHECKSUM));
//   auto bytes = dir.read("A.47L");
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// n bytes of data, 1, 2, 3, ... (seed shifts the pattern).
Bytes fx_bytes(size_t n, uint8_t seed = 1);
// About n bytes of data of a VarType whose inner sizes agree with their
// length, filled from fx_bytes(seed) after the counts: a string, program or
// equation has the length word n - 2; a list or vector the count of the
// elements (10 bytes real, 20 complex) that fit in n - 2 bytes, a matrix
// one row of them (n rounded down to what the count takes); a picture is
// always its length word 1008 and 1008 bytes; any other type n bytes.
Bytes fx_data(uint8_t type, size_t n, uint8_t seed = 1);
// One ordinary entry.
Bytes fx_entry(uint8_t type, const std::string& name, const Bytes& data);
// A backup entry: its description (at least 3 bytes: the type 29 is put at
// description offset 2) and its data blocks.
Bytes fx_backup_entry(const std::vector<Bytes>& blocks, size_t description_size = 9);
// A whole file around a data section; a comment of 42 or more characters
// fills the field without a NUL.
Bytes fx_file(const Bytes& section, const std::string& comment = "Fixture file");
// A single-variable file, a group file, a backup file.
Bytes fx_single(uint8_t type, const std::string& name, const Bytes& data,
                const std::string& comment = "Fixture file");
Bytes fx_group(const std::vector<Bytes>& entries, const std::string& comment = "Grouped fixture");
Bytes fx_backup(const std::vector<Bytes>& blocks, const std::string& comment = "Backup fixture");
// A sample file of a kind (0 to 16; ranges carry their fixed names),
// with data of about data_size bytes (fx_data); name is ignored for ranges
// and backups.
Bytes fx_sample(int16_t kind, const std::string& name, size_t data_size = 10);
// The VarType used by fx_sample for a kind.
uint8_t fx_type_of_kind(int16_t kind);

// Broken files.
enum FxFault {
    FX_BAD_SIGNATURE,   // one signature byte changed
    FX_BAD_CHECKSUM,    // the checksum word off by one
    FX_WRONG_LENGTH,    // one byte appended (length no longer L + 57)
    FX_UNKNOWN_TYPE,    // first entry's type 11 (no kind), checksum still right
    FX_SHORT_FILE,      // cut to 60 bytes
    FX_BAD_NAME_LENGTH, // first entry's name length 9 (and H to match), checksum right
    FX_ZERO_NAME_LENGTH,// first entry's name length 0 (and H to match), checksum right
    FX_TRAILING_BYTE,   // one extra byte inside the data section after the entries
};
Bytes fx_break(Bytes file, FxFault fault);
// Recomputes the checksum of a (changed) file image in place.
void fx_fix_checksum(Bytes* file);

// Field access of a file image.
uint16_t fx_word(const Bytes& b, size_t offset);
std::string fx_comment(const Bytes& file);   // the comment up to its NUL (at most 42)
Bytes fx_section(const Bytes& file);         // the data section

// A temporary data directory, made the current directory while it lives.
class FxDir {
public:
    FxDir();
    ~FxDir();
    FxDir(const FxDir&) = delete;
    FxDir& operator=(const FxDir&) = delete;
    const std::string& path() const { return path_; }
    void write(const std::string& name, const Bytes& bytes) const;
    Bytes read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // The names in the directory (or its subdirectory sub), sorted, hidden ones included.
    std::vector<std::string> names(const std::string& sub = "") const;

private:
    std::string path_;
    std::string previous_;
};
