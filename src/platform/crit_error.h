// crit_error.h: the critical-error state the PC's DOS would have set.
//
// The file services (dosfile.cpp) clear the flag before each call and set
// it, with a device word and an error code, where DOS would have raised a
// critical error (an I/O error, a read-only file system, a missing medium).
// The code is the low byte used by the disk-error texts (0 write protected,
// 2 not ready, 10 write error, 11 read error, 12 general failure, ...).
// Bit 15 of the device word is set when the device is not a disk.
#pragma once
#include <cstdint>

extern volatile uint16_t g_crit_flag;
extern volatile uint16_t g_crit_device;
extern volatile uint16_t g_crit_code;

inline void crit_clear() { g_crit_flag = 0; }
void crit_raise(uint16_t device, uint16_t code);
// The 22-character text of a disk-error code (low byte 0..15; others get
// a plain fallback).
const char* crit_error_text(uint16_t code);
