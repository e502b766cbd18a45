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

// Disk-error texts by the low byte of the error code, 22 characters each.
static const char* const g_crit_texts[16] = {
    "Write Protected Disk. ", "Unknown Disk Drive.   ", "Disk Drive not Ready. ",
    "Unknown Command.      ", "CRC Data Error.       ", "Data Length Error.    ",
    "Disk Seek Error.      ", "Unknown Medium Error. ", "Disk Sector Not Found.",
    "Printer Not Ready.    ", "Disk Write Error.     ", "Disk Read Error.      ",
    "General Disk Failure. ", "                      ", "                      ",
    "Invalid Disk Change.  ",
};
// Codes above 15 never come from the file services; should one appear it is named plainly.
static const char g_crit_other[] = "Unknown Disk Error.   ";

const char* crit_error_text(uint16_t code) {
    uint16_t low = code & 0xFF;
    return low < 16 ? g_crit_texts[low] : g_crit_other;
}
