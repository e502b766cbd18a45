// receive_job.cpp: one transmission and the watch (see receive_job.h).
#include "core/receive_job.h"

#include "core/link_line.h"
#include "core/result.h"
#include "core/serial.h"

static void receive_phase(ReceiveRun* run, ReceivePhase phase) {
    if (run->hook) run->hook(run->hook_ctx, phase, *run);
}

// A variable stored as it came: the front end hears of it at once.
static void receive_kept(void* ctx, int row) {
    auto* run = static_cast<ReceiveRun*>(ctx);
    run->kept_row = row;
    receive_phase(run, RECEIVE_PHASE_KEPT);
}

void receive_run(const CoreContext& cx, Link& link, ReceiveRun* run) {
    ReceiveJob& job = run->job;
    job.kept = receive_kept;
    job.kept_ctx = run;
    run->kept_row = -1;
    job.rows = 0;
    job.end = 0;
    job.rows_full = false;
    job.store_stopped = false;
    job.result = RES_OK;
    job.too_large = 0;
    job.buffer_full = false;
    run->failed = false;
    run->silence = false;
    receive_phase(run, RECEIVE_PHASE_WAIT);
    run->wait_result = receive_wait(link);
    run->silence = run->wait_result != RES_OK && serial_silence_ended(link);
    receive_phase(run, RECEIVE_PHASE_WAITED);
    if (run->wait_result != RES_OK) return;
    receive_phase(run, RECEIVE_PHASE_TRANSFER);
    run->failed = receive_transfer(cx, link, &job);
    receive_phase(run, RECEIVE_PHASE_RECEIVED);
    if (run->failed) {
        serial_flush(link);
        serial_pause(link);
    } else {
        receive_store(cx, &job);
    }
    receive_phase(run, RECEIVE_PHASE_STORED);
}

void receive_watch(const CoreContext& cx, Link& link, ReceiveRun* run, int count) {
    run->transmissions = 0;
    while (count <= 0 || run->transmissions < count) {
        receive_run(cx, link, run);
        if (run->wait_result != RES_OK) return;
        ++run->transmissions;
        if (!serial_is_open(link) || link_stop_requested(link)) return;
    }
}
