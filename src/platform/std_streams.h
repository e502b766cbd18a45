// std_streams.h: standard input, output and error held open from the start.
//
// A program started with one of descriptors 0, 1 and 2 closed (`cmd <&-`,
// a careless parent) would hand that number to the first file it opens
// (its start directory, a serial line, a file being written), which would
// then be read as standard input or written as standard output. So, first
// thing, each of them that is closed is taken by a descriptor that stands
// for nothing: /dev/null opened with O_PATH, on which every read and write
// fails with EBADF just as on a closed descriptor. The messages then say
// what they would say of a closed one ("standard input: Bad file
// descriptor"), and nothing of the program is ever mistaken for them.
#pragma once

// Fills each closed descriptor of 0, 1 and 2 as above; safe to call again.
void std_streams_hold();
