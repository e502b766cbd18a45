// main.cpp: the zevo47 program. Start-up, the main loop and shutdown live
// in app/app.cpp; this file only hands over the command line.
#include "app/app.h"

int main(int argc, char** argv) { return app_main(argc, argv); }
