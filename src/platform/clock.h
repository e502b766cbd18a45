// clock.h: the program's time.
//
// Principles of operation: everything that waits or counts time asks this
// module, never the system directly. Time is a monotonic millisecond count,
// either real (CLOCK_MONOTONIC) or virtual. The virtual clock stands still
// until a test moves it or a wait (wait.cpp) jumps it forward to the next
// moment something can happen, so time-outs cost no real time in tests.
//
// The 18.2 Hz tick of the PC timer is derived from the millisecond count:
// tick n starts at n * 10000 / 182 ms. The tick counter of the link time
// limits is kept as a start time; tick_count() gives the ticks elapsed since
// tick_reset(), saturating at 255 like a counter nobody lets run over.
#pragma once
#include <cstdint>

uint64_t clock_now_ms();
void clock_set_virtual(bool on);   // on: virtual time starting at 0
bool clock_is_virtual();
void clock_advance_ms(uint64_t ms); // virtual clock only; ignored when real

// Ticks at 18.2 Hz.
uint32_t clock_ms_to_ticks(uint64_t ms);      // whole ticks in ms
uint64_t clock_ticks_to_ms(uint32_t ticks);   // first ms at which that many ticks have passed

// The program's tick counter (callers set it to 0 and compare it with a limit).
void tick_reset();
uint8_t tick_count();
uint64_t tick_deadline_ms(uint32_t ticks);   // clock time at which tick_count() reaches ticks
