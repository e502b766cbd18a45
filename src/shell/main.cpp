// main.cpp: the zevo47 program. Start-up, the main loop and shutdown live in
// shell/app.cpp; this file only hands over the command line.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::puts("ZEVO-47 " ZEVO_VERSION);
    return 0;
}
