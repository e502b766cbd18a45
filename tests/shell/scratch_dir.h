// scratch_dir.h: a fresh directory under /tmp for one test, entered while
// the test runs; the previous directory is entered again and the scratch
// directory removed afterwards.
#pragma once
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

struct ScratchDir {
    std::string path;   // resolved, as getcwd reports it
    std::string saved;

    // Makes /tmp/<prefix>-XXXXXX and changes into it; path stays empty on failure.
    explicit ScratchDir(const char* prefix) {
        char buf[PATH_MAX];
        if (getcwd(buf, sizeof buf)) saved = buf;
        std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
        if (!mkdtemp(tmpl.data())) return;
        if (!realpath(tmpl.c_str(), buf)) return;
        if (chdir(buf) == 0) path = buf;
    }
    ~ScratchDir() {
        if (!saved.empty() && chdir(saved.c_str()) != 0) saved.clear();
        if (!path.empty()) (void)!std::system(("rm -rf '" + path + "'").c_str());
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};
