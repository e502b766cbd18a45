// varfile_fixture.cpp: variable files built byte by byte from the layout,
// and temporary data directories.
#include "support/varfile_fixture.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

// Builds variable files as byte vectors, breaks them in chosen ways and keeps them in scratch
// directories. Entries are joined into a section, which fx_file wraps in signature, comment,
// length word and checksum; words are stored low byte first. The functions that read or damage a
// file rely on the same fixed offsets: comment at 11, section length at 53, section at 55 and the
// checksum right after it. While an FxDir lives, its directory is also the current directory of
// the process.
static void put_word(Bytes* b, uint16_t v) {
    b->push_back(static_cast<uint8_t>(v & 0xFF));
    b->push_back(static_cast<uint8_t>(v >> 8));
}

// Overwrites a word in place without growing the vector, so at and at + 1 must both lie inside it.
static void set_word(Bytes* b, size_t at, uint16_t v) {
    (*b)[at] = static_cast<uint8_t>(v & 0xFF);
    (*b)[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Bytes 0x34 0x12 give 0x1234; at() throws when either byte is missing.
uint16_t fx_word(const Bytes& b, size_t offset) {
    return static_cast<uint16_t>(b.at(offset) | b.at(offset + 1) << 8);
}

// Counts up from seed and wraps after 255: seed 250 with n = 8 gives 250 to 255, then 0 and 1.
Bytes fx_bytes(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i);
    return b;
}

// n is the size wanted for the whole data, count field included, and is rounded down to whole
// elements for types 2 to 7. Type 4 with n = 25 holds (25 - 2) / 10 = 2 elements: the word 2 and
// 20 bytes, 22 in all. Type 17 has a fixed size whatever n says.
Bytes fx_data(uint8_t type, size_t n, uint8_t seed) {
    if (type == 17) n = 1010;
    size_t element = (type & 1) ? 20 : 10;
    // Without the test for n < 2, n - 2 would wrap round to a huge count.
    size_t count = n < 2 ? 0 : (type <= 7 ? (n - 2) / element : n - 2);
    Bytes d;
    switch (type) {
    // The count has one byte here, so it stops at 255 and the payload is sized from the stored
    // value: type 2 with n = 3000 would hold 299 elements but gets 255, or 2550 bytes. From here
    // on count means bytes, not elements.
    case 2: case 3: d = {0, static_cast<uint8_t>(count > 255 ? 255 : count)}; count = d[1] * element; break;
    case 4: case 5: put_word(&d, static_cast<uint16_t>(count)); count *= element; break;
    case 6: case 7: d = {static_cast<uint8_t>(count > 255 ? 255 : count), 1}; count = d[0] * element; break;
    case 10: case 12: case 17: case 18: put_word(&d, static_cast<uint16_t>(count)); break;
    default: return fx_bytes(n, seed);
    }
    Bytes rest = fx_bytes(count, seed);
    d.insert(d.end(), rest.begin(), rest.end());
    return d;
}

// The first word counts the header after itself: data size, type, name length and name. The data
// size is written again before the data. A name of 3 and data of 5 bytes give a first word of 7
// and an entry of 16 bytes.
Bytes fx_entry(uint8_t type, const std::string& name, const Bytes& data) {
    Bytes e;
    put_word(&e, static_cast<uint16_t>(4 + name.size()));
    put_word(&e, static_cast<uint16_t>(data.size()));
    e.push_back(type);
    e.push_back(static_cast<uint8_t>(name.size()));
    e.insert(e.end(), name.begin(), name.end());
    put_word(&e, static_cast<uint16_t>(data.size()));
    e.insert(e.end(), data.begin(), data.end());
    return e;
}

Bytes fx_backup_entry(const std::vector<Bytes>& blocks, size_t description_size) {
    Bytes e;
    // The length word and type byte written over the description below need three bytes.
    if (description_size < 3) description_size = 3;
    put_word(&e, static_cast<uint16_t>(description_size));
    Bytes description = fx_bytes(description_size, 0x40);
    // The description starts like an ordinary header: the first block's
    // length, then the type.
    description[0] = static_cast<uint8_t>(blocks.empty() ? 0 : blocks[0].size() & 0xFF);
    description[1] = static_cast<uint8_t>(blocks.empty() ? 0 : blocks[0].size() >> 8);
    description[2] = 29;
    e.insert(e.end(), description.begin(), description.end());
    for (const Bytes& block : blocks) {
        // Every block carries its own length word; the description repeats only that of the first.
        put_word(&e, static_cast<uint16_t>(block.size()));
        e.insert(e.end(), block.begin(), block.end());
    }
    return e;
}

// The comment is cut to 42 bytes or padded with zeros. The section must fit a 16-bit length, and
// the result is 57 bytes longer than the section.
Bytes fx_file(const Bytes& section, const std::string& comment) {
    static const uint8_t signature[11] = {'*', '*', 'V', 'X', '4', '7', '*', '*', 0x1A, 0x0C, 0x00};
    Bytes f(signature, signature + 11);
    Bytes field(42, 0);
    std::copy_n(comment.begin(), std::min<size_t>(comment.size(), 42), field.begin());
    f.insert(f.end(), field.begin(), field.end());
    put_word(&f, static_cast<uint16_t>(section.size()));
    f.insert(f.end(), section.begin(), section.end());
    uint32_t sum = 0;
    // Only section bytes are summed, not the length word or anything before it; the low 16 bits
    // are kept.
    for (uint8_t b : section) sum += b;
    put_word(&f, static_cast<uint16_t>(sum & 0xFFFF));
    return f;
}

Bytes fx_single(uint8_t type, const std::string& name, const Bytes& data, const std::string& comment) {
    return fx_file(fx_entry(type, name, data), comment);
}

// Entries follow each other with no separator, under one length word and one checksum.
Bytes fx_group(const std::vector<Bytes>& entries, const std::string& comment) {
    Bytes section;
    for (const Bytes& e : entries) section.insert(section.end(), e.begin(), e.end());
    return fx_file(section, comment);
}

Bytes fx_backup(const std::vector<Bytes>& blocks, const std::string& comment) {
    return fx_file(fx_backup_entry(blocks), comment);
}

uint8_t fx_type_of_kind(int16_t kind) {
    static const uint8_t types[17] = {29, 18, 6, 13, 4, 2, 0, 1, 10, 8, 17, 23, 24, 25, 26, 27, 12};
    if (kind < 0 || kind > 16) throw std::invalid_argument("fx_type_of_kind: no file kind");
    return types[kind];
}

// Kind 0 ignores name and uses data_size for its first block only. Kinds 11 to 15 replace name
// with a fixed one, so kind 11 is "Func" with type 23. Any kind outside 0 to 16 ends in the
// exception from fx_type_of_kind.
Bytes fx_sample(int16_t kind, const std::string& name, size_t data_size) {
    static const char* const range_names[5] = {"Func", "Polar", "Param", "DifEq", "ZRCL"};
    if (kind == 0) return fx_backup({fx_bytes(data_size, 3), fx_bytes(4, 7), fx_bytes(2, 9)});
    std::string n = (kind >= 11 && kind <= 15) ? range_names[kind - 11] : name;
    return fx_single(fx_type_of_kind(kind), n, fx_data(fx_type_of_kind(kind), data_size, static_cast<uint8_t>(kind)));
}

// Call this after changing section bytes by hand. It relies on the length word at 53, which must
// still be right, since that also decides where the checksum is written.
void fx_fix_checksum(Bytes* file) {
    uint16_t l = fx_word(*file, 53);
    uint32_t sum = 0;
    for (size_t i = 0; i < l; ++i) sum += file->at(55 + i);
    set_word(file, 55 + l, static_cast<uint16_t>(sum & 0xFFFF));
}

// Changes the first entry's name length to n (padding or cutting the name)
// and keeps every length field and the checksum consistent.
static Bytes renamed_length(const Bytes& file, size_t n) {
    size_t old_n = file.at(60);
    Bytes section = fx_section(file);
    // The six bytes before the name: header length, data size, type and name length. The first and
    // last of these are then set for n.
    Bytes e(section.begin(), section.begin() + 6);
    e[5] = static_cast<uint8_t>(n);
    set_word(&e, 0, static_cast<uint16_t>(4 + n));
    for (size_t i = 0; i < n; ++i) e.push_back(i < old_n ? section[6 + i] : 'X');
    // Everything after the old name moves along unchanged, including any later entries.
    e.insert(e.end(), section.begin() + 6 + static_cast<long>(old_n), section.end());
    Bytes f = fx_file(e);
    // fx_file wrote a comment field of its own, so the original 42 bytes are put back.
    std::copy_n(file.begin() + 11, 42, f.begin() + 11);
    return f;
}

// Works on its own copy, so the caller's file stays whole. It expects a file laid out as by
// fx_file, with an ordinary entry first for the type and name faults.
Bytes fx_break(Bytes file, FxFault fault) {
    switch (fault) {
    case FX_BAD_SIGNATURE: file[3] = 'Y'; break;
    case FX_BAD_CHECKSUM: set_word(&file, file.size() - 2, static_cast<uint16_t>(fx_word(file, file.size() - 2) + 1)); break;
    // The extra byte lies after the checksum, and the length word does not count it.
    case FX_WRONG_LENGTH: file.push_back(0); break;
    case FX_UNKNOWN_TYPE:
        // Offset 59 is the first entry's type; the checksum is redone so that the type is the only
        // fault.
        file.at(59) = 11;
        fx_fix_checksum(&file);
        break;
    // The cut falls just before the name length at 60, while the length word still announces the
    // full section.
    case FX_SHORT_FILE: file.resize(60); break;
    case FX_BAD_NAME_LENGTH: return renamed_length(file, 9);
    case FX_ZERO_NAME_LENGTH: return renamed_length(file, 0);
    case FX_TRAILING_BYTE: {
        Bytes section = fx_section(file);
        // Unlike FX_WRONG_LENGTH, this byte is inside the section and counted by length and
        // checksum, so only walking the entries shows it.
        section.push_back(0x55);
        Bytes f = fx_file(section);
        std::copy_n(file.begin() + 11, 42, f.begin() + 11);
        return f;
    }
    }
    return file;
}

// Stops at the first zero byte, or after 42 bytes when the field is full.
std::string fx_comment(const Bytes& file) {
    std::string s;
    for (size_t i = 11; i < 53 && file.at(i); ++i) s.push_back(static_cast<char>(file[i]));
    return s;
}

// The file must really hold as many bytes from 55 as its length word says; the iterators do not
// check.
Bytes fx_section(const Bytes& file) {
    uint16_t l = fx_word(file, 53);
    return Bytes(file.begin() + 55, file.begin() + 55 + l);
}

// The current directory belongs to the whole process, so nested FxDirs must end in reverse order
// to lead back to where the first began.
FxDir::FxDir() {
    char templ[] = "/tmp/zevo47-fx-XXXXXX";
    if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) previous_ = cwd;
    if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
}

FxDir::~FxDir() {
    // Leaving comes before removal, so the process does not stay in a deleted directory.
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) std::perror("chdir back");
    std::error_code error;   // a destructor does not throw: a failed removal is only reported
    std::filesystem::remove_all(path_, error);
    if (error) std::fprintf(stderr, "cannot remove %s: %s\n", path_.c_str(), error.message().c_str());
}

void FxDir::write(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write fixture " + name);
}

// A file that cannot be opened and an empty one both give an empty result; exists() tells a
// missing file apart.
Bytes FxDir::read(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    if (!in) return {};
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FxDir::exists(const std::string& name) const { return access((path_ + "/" + name).c_str(), F_OK) == 0; }

std::vector<std::string> FxDir::names(const std::string& sub) const {
    std::vector<std::string> out;
    if (DIR* d = opendir((sub.empty() ? path_ : path_ + "/" + sub).c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order, so sorting lets tests compare the list directly. A directory that
    // cannot be opened gives an empty list.
    std::sort(out.begin(), out.end());
    return out;
}
