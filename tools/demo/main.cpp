// main.cpp: vx47demo, the maker of the demonstration's sample files.
//
// "vx47demo --make DIR" writes the PC's sample data directory DIR and the
// calculator's sample memory DIR/CALC (see demodata.h).
#include <cstdio>
#include <cstring>

#include "demodata.h"

static const char demo_usage[] =
    "Usage: vx47demo --make DIR\n"
    "Writes sample variable files of every kind into DIR (the PC's data\n"
    "directory of the demonstration) and the calculator's sample memory, its\n"
    "backup and its sample screen SCREEN.PBM into DIR/CALC. Existing files\n"
    "of the same names are replaced whole.\n"
    "  -h, --help     show this help and end\n"
    "  -V, --version  show the version and end\n";

int main(int argc, char** argv)
{
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(demo_usage, stdout);
        return 0;
    }
    if (argc == 2 && (strcmp(argv[1], "--version") == 0 || strcmp(argv[1], "-V") == 0)) {
        puts("vx47demo (ZEVO-47) " ZEVO_VERSION);
        return 0;
    }
    if (argc != 3 || strcmp(argv[1], "--make") != 0) {
        fputs(demo_usage, stderr);
        return 2;
    }
    char err[512];
    if (demo_make(argv[2], err, sizeof err) != 0) {
        fprintf(stderr, "vx47demo: %s\n", err);
        return 1;
    }
    return 0;
}
