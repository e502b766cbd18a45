// recording_printer.cpp: the printer double of the tests.
#include "support/recording_printer.h"

#include "platform/clock.h"

RecordingPrinter g_recording;

// Counts bytes already taken: with fail_after = 100, the 100th is stored and the next refused.
static bool recording_failing() { return g_recording.bytes.size() >= g_recording.fail_after; }
static bool recording_offline() { return clock_now_ms() < g_recording.online_at_ms; }
static bool recording_waiting() { return recording_offline() || clock_now_ms() < g_recording.busy_until_ms; }

static uint8_t recording_status(void*) {
    // A failure outranks being off line, here and in recording_write. Being busy does not show in
    // the status at all.
    if (recording_failing()) return g_recording.fail_status;
    if (recording_offline()) return 0;
    return g_recording.status;
}

static int recording_write(void*, uint8_t byte) {
    if (recording_failing()) return -1;
    if (recording_waiting()) return 0;
    g_recording.bytes.push_back(byte);
    return 1;
}

static int recording_close(void*) {
    ++g_recording.jobs_closed;
    return g_recording.close_result;
}

static bool recording_ready(void*) { return !recording_waiting(); }
static uint64_t recording_next_ms(void*) {
    uint64_t online = g_recording.online_at_ms, free = g_recording.busy_until_ms;
    // Bytes are taken only once both moments have passed, so the later one is the time to wait
    // for.
    return online > free ? online : free;
}

static const PrinterBackend g_recording_backend = {
    recording_status, recording_write, recording_close, {-1, 0, recording_ready, recording_next_ms, nullptr}, nullptr};

void recording_printer_install() {
    // Starting from a fresh object drops the bytes, the faults and the job count of an earlier
    // test.
    g_recording = RecordingPrinter();
    printer_port_set_backend(&g_recording_backend);
}

void recording_printer_remove() { printer_port_set_backend(nullptr); }
