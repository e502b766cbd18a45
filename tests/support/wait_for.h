// wait_for.h: an end-to-end test's wait for what it expects to see.
//
// What these tests watch (a pane's text, a simulator's log, a child's exit,
// a file going away) has no descriptor to block on, so the condition is
// looked at again every few milliseconds until it holds or the real-time
// limit passes. The limit is generous: a wait that holds ends at once, and
// only a failing test waits it out.
//
//   ASSERT_TRUE(wait_for(5000, [&] { return sim.log_text().find("READY") != std::string::npos; }));
#pragma once
#include <chrono>
#include <thread>

// Looks at cond every step_ms until it holds (true) or timeout_ms of real
// time have passed (false, after one last look).
template <typename Cond>
bool wait_for(int timeout_ms, Cond cond, int step_ms = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (cond()) return true;
        if (std::chrono::steady_clock::now() >= end) return cond();
        std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));   // nothing to block on: look again soon
    }
}
