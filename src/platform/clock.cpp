// clock.cpp: real and virtual monotonic time, and the 18.2 Hz tick counter.
#include "platform/clock.h"

#include <time.h>

// Supplies milliseconds from the monotonic clock or a hand-advanced counter, and measures 18.2 Hz
// ticks from a shared base that tick_reset moves.
static bool g_virtual = false;
static uint64_t g_virtual_ms = 0;
static uint64_t g_tick_base_ms = 0;

uint64_t clock_now_ms() {
    if (g_virtual) return g_virtual_ms;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void clock_set_virtual(bool on) {
    g_virtual = on;
    g_virtual_ms = 0;
    // Read after the switch, so the base comes from the newly selected clock and tick differences
    // never mix the two.
    g_tick_base_ms = clock_now_ms();
}

bool clock_is_virtual() { return g_virtual; }

void clock_advance_ms(uint64_t ms) {
    if (g_virtual) g_virtual_ms += ms;
}

// Rounds down: 54 ms gives 0 ticks, 55 ms gives 1.
uint32_t clock_ms_to_ticks(uint64_t ms) { return static_cast<uint32_t>(ms * 182u / 10000u); }

uint64_t clock_ticks_to_ms(uint32_t ticks) {
    // Smallest ms with ms * 182 / 10000 >= ticks.
    return (static_cast<uint64_t>(ticks) * 10000u + 181u) / 182u;
}

void tick_reset() { g_tick_base_ms = clock_now_ms(); }

uint8_t tick_count() {
    uint32_t t = clock_ms_to_ticks(clock_now_ms() - g_tick_base_ms);
    // Stays at 255 from 14011 ms on, where a bare cast would wrap to 0 at tick 256.
    return t > 255 ? 255 : static_cast<uint8_t>(t);
}

// An absolute clock_now_ms time; a later tick_reset does not move a deadline already returned.
uint64_t tick_deadline_ms(uint32_t ticks) { return g_tick_base_ms + clock_ticks_to_ms(ticks); }
