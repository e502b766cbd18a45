// fuzz_scratch.h: a scratch directory for fuzz targets whose code works on
// names in the current directory, without moving the fuzzer's own.
//
// The fuzzer reads its corpus and writes what it finds relative to the
// directory it was started in, so that directory stays current between
// inputs: fuzz_scratch_enter() changes into the scratch directory for one
// input and fuzz_scratch_leave() changes back. A crash inside an input
// happens in the scratch directory, so fuzz_scratch_init() also gives the
// fuzzer an absolute artefact path (the starting directory) unless the
// command line sets one. The scratch directory and what is left in it are
// removed at exit.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

inline char g_fuzz_scratch[] = "/tmp/zevo47-fuzz-XXXXXX";
inline int g_fuzz_home = -1;   // the starting directory, open

// Removes every file of the scratch directory (it holds no subdirectories).
inline void fuzz_scratch_empty() {
    DIR* d = opendir(g_fuzz_scratch);
    if (!d) return;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        std::string path = std::string(g_fuzz_scratch) + "/" + e->d_name;
        unlink(path.c_str());
    }
    closedir(d);
}

inline void fuzz_scratch_remove() {
    fuzz_scratch_empty();
    rmdir(g_fuzz_scratch);
}

inline void fuzz_scratch_init(int* argc, char*** argv) {
    static std::vector<char*> args;
    static std::string prefix;
    bool has_prefix = false;
    for (int i = 0; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0) has_prefix = true;
    char cwd[4096];
    if (!has_prefix && getcwd(cwd, sizeof cwd)) {
        prefix = std::string("-artifact_prefix=") + cwd + "/";
        args.assign(*argv, *argv + *argc);
        args.insert(args.begin() + 1, prefix.data());   // before the corpus directories
        args.push_back(nullptr);
        *argc += 1;
        *argv = args.data();
    }
    g_fuzz_home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (g_fuzz_home < 0 || !mkdtemp(g_fuzz_scratch)) std::abort();
    std::atexit(fuzz_scratch_remove);
}

inline void fuzz_scratch_enter() {
    if (chdir(g_fuzz_scratch) != 0) std::abort();
}

// Empties the scratch directory and goes back to the starting directory.
inline void fuzz_scratch_leave() {
    fuzz_scratch_empty();
    if (fchdir(g_fuzz_home) != 0) std::abort();
}

// Writes bytes to a file of the current directory.
inline void fuzz_write_file(const char* name, const uint8_t* bytes, size_t n) {
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (n && std::fwrite(bytes, 1, n, f) != n) std::abort();
    std::fclose(f);
}
