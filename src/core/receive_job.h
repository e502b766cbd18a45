// receive_job.h: the Receive job for both front ends: one transmission
// (the wait, the transfer, then the storing), or a watch that goes on from
// one transmission to the next.
//
// Principles of operation: receive_run waits for the calculator's first
// byte, takes the whole transfer (core/receive_store.h) and, unless the
// link failed, stores it; after a failure the line is emptied and left
// quiet for 36 ticks so that the calculator gives up too, and nothing is
// stored. The front end follows the phases through the job's hook: the
// wait begins and ends, the transfer begins and ends (its rows are known),
// the storing is done; and when each variable is stored as it comes, each
// one stored. The Receive screen shows its READY and RECEIVING boxes
// there; the command line its progress and result lines (a variable's as
// soon as it is stored).
//
// Every wait for the calculator ends at the link's silence limit when its
// owner set one (serial_set_silence_limit), and on the link's request to
// stop: the first wait then ends the job with nothing taken, a later one
// fails the transfer.
//
// receive_watch runs transmission after transmission into the same
// destination, each with fresh rows, until count of them were received
// (0: no count), a wait for the next one ends without it (the silence
// limit, Escape or a request to stop, the line gone), or a transmission
// ends with the line gone.
//
// Interface summary:
//   receive_run(cx, link, job)               one transmission
//   receive_watch(cx, link, job, count)      transmissions until told to stop
#pragma once
#include <cstdint>

#include "core/frontend.h"
#include "core/receive_store.h"

struct Link;

enum ReceivePhase {
    RECEIVE_PHASE_WAIT,       // the wait for the first byte begins
    RECEIVE_PHASE_WAITED,     // it ended (job.wait_result says how)
    RECEIVE_PHASE_TRANSFER,   // the calculator began: the transfer runs
    RECEIVE_PHASE_KEPT,       // stored as it came (store_each): row run.kept_row has its result,
                              // and every row before it is final; the transfer goes on
    RECEIVE_PHASE_RECEIVED,   // the transfer is over: the rows are known, nothing stored yet
    RECEIVE_PHASE_STORED,     // the transmission is done: every row holds its result; one that
                              // still says RES_RECEIVED was taken and not stored (the
                              // transfer failed, or the storing stopped before it)
};

struct ReceiveRun;
// What the front end hears at each phase (may be nullptr).
using ReceivePhaseHook = void (*)(void* ctx, ReceivePhase phase, const ReceiveRun& run);

struct ReceiveRun {
    ReceiveJob job;              // destination and store_each set by the caller; the rest by the job
    ReceivePhaseHook hook = nullptr;
    void* hook_ctx = nullptr;
    int16_t wait_result = 0;     // the first wait: RES_OK, RES_ABORT, RES_RECEIVE_FAIL (line gone or silence)
    bool silence = false;        // the first wait ended at the silence limit
    bool failed = false;         // the transfer failed: nothing of it was stored (but what store_each kept)
    int transmissions = 0;       // receive_watch: transmissions received so far
    int kept_row = -1;           // RECEIVE_PHASE_KEPT: the row just stored
};

// One transmission into run->job's destination, from row 0 of cx.rows.
void receive_run(const CoreContext& cx, Link& link, ReceiveRun* run);
// Transmissions until count of them (0: no count) or the end (see above).
void receive_watch(const CoreContext& cx, Link& link, ReceiveRun* run, int count);
