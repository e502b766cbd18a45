// bench_files.h: variable files and folders for the benchmarks.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/varfile.h"

// One real list's entry of a data section: H, D, the type, the name, D and
// the data (the count of elements and 10 bytes each).
inline std::vector<uint8_t> bench_list_entry(const std::string& name, uint16_t elements) {
    uint16_t data = static_cast<uint16_t>(2 + 10 * elements);
    std::vector<uint8_t> e(2 + 2 + 2 + name.size() + 2 + data);
    var_put_word(e.data(), static_cast<uint16_t>(4 + name.size()));
    var_put_word(e.data() + 2, data);
    e[4] = 4;   // a real list
    e[5] = static_cast<uint8_t>(name.size());
    std::memcpy(e.data() + 6, name.data(), name.size());
    var_put_word(e.data() + 6 + name.size(), data);
    var_put_word(e.data() + 8 + name.size(), elements);
    for (uint16_t k = 2; k < data; ++k) e[8 + name.size() + k] = static_cast<uint8_t>(k * 31 + name.size());
    return e;
}

// A list file (".47L") holding one entry, with a comment.
inline std::vector<uint8_t> bench_list_file(const std::string& name, const std::string& comment, uint16_t elements) {
    std::vector<uint8_t> entry = bench_list_entry(name, elements);
    std::vector<uint8_t> file(VF_DATA, 0);
    std::memcpy(file.data(), SIGNATURE_BLOCK, SIGNATURE_SIZE);
    std::memcpy(file.data() + VF_COMMENT, comment.data(), comment.size() < COMMENT_SIZE ? comment.size() : COMMENT_SIZE);
    var_put_word(file.data() + VF_LENGTH, static_cast<uint16_t>(entry.size()));
    file.insert(file.end(), entry.begin(), entry.end());
    uint16_t sum = var_sum(entry.data(), entry.size());
    file.push_back(static_cast<uint8_t>(sum & 0xFF));
    file.push_back(static_cast<uint8_t>(sum >> 8));
    return file;
}

inline void bench_write(const std::string& path, const std::vector<uint8_t>& bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    close(fd);
}

// A fresh folder under $TMPDIR (else /tmp); removed by bench_remove_dir.
inline std::string bench_make_dir(const char* what) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/zevo47-" + what + "-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back(0);
    if (!mkdtemp(path.data())) std::abort();
    return path.data();
}

inline void bench_remove_dir(const std::string& dir) {
    std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) std::abort();
}
