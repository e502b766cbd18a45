// demodata.h: the sample variable files of the demonstration.
//
// demo_make fills a directory with one variable file of every kind the
// program handles (reals, complex numbers, vectors, lists, matrices,
// constants, an equation, a string, programs with tokens and as plain text,
// a picture, the four graph databases, the five ranges, a group and a
// backup) and a subdirectory CALC with the calculator's own sample memory
// (other names, so that receiving it into the same directory asks nothing),
// its backup and its sample screen SCREEN.PBM. Every file is built byte by
// byte and is a valid variable file.
#pragma once
#include <cstddef>

constexpr const char* DEMO_CALC_SUBDIR = "CALC";

// Makes dir (if missing) and dir/CALC and writes the sample files into them;
// gives 0, or -1 with a message in err.
int demo_make(const char* dir, char* err, size_t err_size);
