// command.h: the simulator's settings and commands in their text forms.
//
// The same words serve the command line and the control channel, so a test
// can set a fault before starting the simulator or while it runs. Control
// lines (one per line, words separated by blanks):
//   send NAME...        send these variables, then end of transmission
//   send-all, press     send every variable of memory (what a person pressing SEND does)
//   send-backup         send the backup (no end of transmission)
//   print-screen        send the screen as a print-screen variable (type 0x14)
//   answer NAME=MODE    answer offers of NAME (* = every other) with accept,
//                       refuse, skip or ignore
//   fault NAME N        set a fault of the plan (names as the --options); fault clear
//   reset               end any exchange, clear the faults, count packets from 1 again
//   mark TEXT           write TEXT into the log
//   line                log the line's settings ("NOTE line 9600 8N1 flow none"; main.cpp)
//   quit                end the simulator
// Names may hold calculator characters written as \xNN.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sim.h"

int simcmd_answer(SimConfig* cfg, const char* rule_text);                  // "NAME=MODE": 0 or -1
int simcmd_fault(SimConfig* cfg, const char* name, const char* number); // 0 or -1
const char* simcmd_fault_name(int fault);                             // "bad-checksum", ...

// Runs one control line; gives 0, or -1 with the reason in reply.
int simcmd_run(Sim* sim, const char* line, uint64_t now_ms, char* reply, size_t reply_size);
