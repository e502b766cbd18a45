// crit_error.cpp: the critical-error flag, device word and code.
#include "platform/crit_error.h"

volatile uint16_t g_crit_flag = 0;
volatile uint16_t g_crit_device = 0;
volatile uint16_t g_crit_code = 0;

void crit_raise(uint16_t device, uint16_t code) {
    g_crit_device = device;
    g_crit_code = code;
    g_crit_flag = 1;
}
