// receive_job.cpp: one transmission and the watch (see receive_job.h).
#include "core/receive_job.h"

#include "core/job_rows.h"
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

// Before anything is stored: the data directory entered anew by its path
// (the wait may have been long, and the folder moved or made again
// meanwhile). When it cannot be entered the front end hears why, and no
// variable of the transmission is stored anywhere: storing stops. The
// printer needs no folder.
static bool receive_enter_data_dir(const CoreContext& cx, ReceiveJob* job) {
    if (job->destination == RECEIVE_TO_PRINTER || core_enter_data_dir_or_tell(cx) == 0) return true;
    job->store_stopped = true;
    return false;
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
    // Stored as they come: the folder is needed before the first one.
    bool folder = !job.store_each || receive_enter_data_dir(cx, &job);
    run->failed = receive_transfer(cx, link, &job);
    receive_phase(run, RECEIVE_PHASE_RECEIVED);
    if (run->failed) {
        serial_flush(link);
        serial_pause(link);
    } else {
        if (!job.store_each) folder = receive_enter_data_dir(cx, &job);
        if (folder) receive_store(cx, &job);
    }
    // Without its folder every variable taken is a file that could not be made.
    if (!folder && !run->failed && cx.rows)
        for (int row = 0; row < job.rows; ++row)
            if (cx.rows->row[row].status == RES_RECEIVED) job_rows_result(cx, row, RES_CANNOT_OPEN);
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
