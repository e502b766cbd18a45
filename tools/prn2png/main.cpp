// prn2png: draws what ZEVO-47 sent to a printer as PNG pages.
//
//   zevo47 --lpt1=/tmp/job.prn      (print a listing to a file)
//   prn2png /tmp/job.prn            (writes /tmp/job-1.png, /tmp/job-2.png, ...)
//
// The printer family is told from the stream (LaserJet raster sequences,
// else Epson bit images) unless --epson or --laserjet says it. Only the
// sequences the program itself sends are drawn; other bytes are passed over.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "prn_raster.h"

// Where the pages go and how far the writing got.
struct PreviewOutput {
    std::string prefix;
    int dpi;
    int pages;
    bool failed;
};

// Writes one page as PREFIX-n.png and names it; false (stop) when it cannot.
static bool preview_page(const PrnPage& page, void* ctx) {
    auto* out = static_cast<PreviewOutput*>(ctx);
    std::string path = out->prefix + "-" + std::to_string(out->pages + 1) + ".png";
    if (prn_write_png(page, out->dpi, path.c_str()) != 0) {
        std::fprintf(stderr, "prn2png: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        out->failed = true;
        return false;
    }
    ++out->pages;
    std::printf("%s\n", path.c_str());
    return true;
}

// Reads the whole file at path into bytes; 0, or the system's error number.
static int preview_read(const char* path, std::vector<uint8_t>* bytes) {
    FILE* in = std::fopen(path, "rb");
    if (!in) return errno;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) bytes->insert(bytes->end(), buf, buf + n);
    int error = std::ferror(in) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(in);
    return error;
}

static void usage(FILE* out) {
    std::fprintf(out,
                 "usage: prn2png [--epson | --laserjet] INPUT [OUTPUT_PREFIX]\n"
                 "Draws the pages of a print job that ZEVO-47 sent to an Epson or LaserJet\n"
                 "printer (for example to a file named with --lpt1) as PNG pictures:\n"
                 "OUTPUT_PREFIX-1.png, OUTPUT_PREFIX-2.png, ... (the prefix defaults to\n"
                 "INPUT without its extension). The printer family is told from the\n"
                 "stream unless an option gives it.\n"
                 "  --epson              read the stream as Epson output\n"
                 "  --laserjet           read the stream as LaserJet output\n"
                 "  -h, --help           show this help and end\n"
                 "  -V, --version        show the version and end\n");
}

int main(int argc, char** argv) {
    int type = -1;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--epson")) {
            type = 0;
        } else if (!std::strcmp(argv[i], "--laserjet")) {
            type = 1;
        } else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            usage(stdout);
            return 0;
        } else if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "-V")) {
            std::printf("prn2png (ZEVO-47) %s\n", ZEVO_VERSION);
            return 0;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "prn2png: unknown option %s\n", argv[i]);
            usage(stderr);
            return 2;
        } else {
            names.emplace_back(argv[i]);
        }
    }
    if (names.empty() || names.size() > 2) {
        usage(stderr);
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (int error = preview_read(names[0].c_str(), &bytes)) {
        std::fprintf(stderr, "prn2png: cannot read %s: %s\n", names[0].c_str(), std::strerror(error));
        return 1;
    }
    if (type < 0) type = prn_guess_type(bytes.data(), bytes.size());

    std::string prefix = names.size() == 2 ? names[1] : names[0];
    if (names.size() == 1) {
        size_t dot = prefix.find_last_of('.');
        size_t slash = prefix.find_last_of('/');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) prefix.resize(dot);
    }
    PreviewOutput output = {prefix, type == 1 ? PRN_LASERJET_DPI : PRN_EPSON_DPI, 0, false};
    prn_render_pages(bytes.data(), bytes.size(), type, preview_page, &output);
    if (output.failed) return 1;
    if (output.pages == 0) {
        std::fprintf(stderr, "prn2png: %s prints nothing\n", names[0].c_str());
        return 1;
    }
    return 0;
}
