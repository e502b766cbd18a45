// wait.h: the one place where the program blocks.
//
// Principles of operation: every wait for a key, for serial data or for a
// printer presents the screen first (video_present) and then blocks in
// poll() on the keyboard's descriptor and the caller's, with the time limit
// as its timeout; it never spins. A wait ends when the caller's source is
// ready, when a key is waiting (WAIT_ON_KEYS), when its abort is raised (the
// keyboard's user abort while armed, unless the caller names another), or at
// the deadline.
//
// Under the virtual clock nothing really sleeps: the wait jumps the clock to
// the next moment at which something can happen (the deadline, the next
// scripted key, the next event of a test double's source).
#pragma once
#include <cstdint>

constexpr uint64_t WAIT_FOREVER = UINT64_MAX;

// What a wait watches besides the keyboard. A real source gives an fd and
// the poll events; a test double gives ready() and next_ms() instead.
struct WaitSource {
    int fd;
    short events;
    bool (*ready)(void* ctx);
    uint64_t (*next_ms)(void* ctx);   // clock time at which it becomes ready, UINT64_MAX when never
    void* ctx;
};

enum WaitResult {
    WAIT_TIMEOUT = 0,
    WAIT_READY = 1,    // the source is ready
    WAIT_KEY = 2,      // a key is waiting (only with WAIT_ON_KEYS)
    WAIT_ABORT = 3,    // the wait's abort was raised (Escape while the keyboard's is armed)
    WAIT_STARVED = 4,  // virtual clock: nothing can ever happen (a test ran out of script)
};

enum : unsigned { WAIT_ON_KEYS = 1u };

// What ends a wait as an abort (WAIT_ABORT): a flag that reads non-zero,
// counted only while a second flag, when one is named, reads non-zero too.
// The keyboard's user abort is such a pair (raised by Escape while its
// watcher is armed, or by the command line's Ctrl-C: kbd_abort_source);
// a calculator line's waits end on the abort its Link names, which its
// owner may point at a flag of its own. With no flag nothing ends the wait
// as an abort (the fixed waits of the serial driver).
struct WaitAbort {
    const volatile uint8_t* raised;   // nullptr: no abort
    const volatile uint8_t* armed;    // nullptr: raised counts at all times
};
bool wait_abort_raised(const WaitAbort& abort);

// Ends on the keyboard's user abort.
int wait_until(const WaitSource* source, uint64_t deadline_ms, unsigned flags);
// Ends on the abort given instead.
int wait_until(const WaitSource* source, uint64_t deadline_ms, unsigned flags, const WaitAbort& abort);
int wait_key(uint64_t deadline_ms);   // wait_until(nullptr, deadline, WAIT_ON_KEYS)

// The flags of the wait in progress, with WAIT_RUNNING set while one runs
// (0 outside any wait). The presenter, called at the start of every wait,
// tells a key wait (WAIT_ON_KEYS) from a timed one this way.
enum : unsigned { WAIT_RUNNING = 1u << 15 };
unsigned wait_current_flags();
