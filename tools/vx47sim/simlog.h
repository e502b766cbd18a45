// simlog.h: the text log of the line, one line per packet or note.
//
// Format (fields separated by one blank; times are seconds since start):
//   <t> PC|CALC #<n> <id> <cmd> <NAME> len=<length field>[ data=<hex bytes> sum=<hex4> ok|bad]
//   <t> NOTE <text>
// PC lines are packets that came from the PC, CALC lines packets the
// calculator put on the line, exactly as sent (a fault shows as it went
// out). Ids, commands and payload bytes are two hexadecimal digits each,
// the payload bytes separated by blanks. Every line is flushed at once so
// that a test can read the log while the simulator runs.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

void simlog_packet(FILE* log, uint64_t rel_ms, bool from_pc, uint32_t number,
                   const uint8_t head[4], const uint8_t* payload, size_t n, uint16_t stored_sum);
void simlog_note(FILE* log, uint64_t rel_ms, const char* format, va_list args);
