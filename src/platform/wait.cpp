// wait.cpp: blocking in poll() on the keyboard and one other source.
#include "platform/wait.h"

#include <poll.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"

// Runs one loop behind each wait: present the page, take in keyboard input, test the end
// conditions, then sleep in poll or move the virtual clock and go round again. An event that ends
// a sleep is not itself the result; the tests of the next round decide it. When several conditions
// hold at once, abort wins over key, key over source and source over timeout. The running wait's
// flags sit in a shared variable that the presenter can read.
static bool source_ready_now(const WaitSource* s) {
    if (s->ready) return s->ready(s->ctx);
    if (s->fd < 0) return false;
    pollfd p{s->fd, s->events, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (s->events | POLLHUP | POLLERR)) != 0;
}

static unsigned g_wait_flags = 0;

unsigned wait_current_flags() { return g_wait_flags; }

bool wait_abort_raised(const WaitAbort& abort) {
    return abort.raised && *abort.raised && (!abort.armed || *abort.armed);
}

// The wait itself; wait_until keeps its flags visible while it runs.
static int wait_run(const WaitSource* source, uint64_t deadline_ms, unsigned flags, const WaitAbort& abort) {
    for (;;) {
        video_present();
        kbd_pump();
        if (wait_abort_raised(abort)) return WAIT_ABORT;
        if ((flags & WAIT_ON_KEYS) && kbd_key_waiting()) return WAIT_KEY;
        if (source && source_ready_now(source)) return WAIT_READY;
        uint64_t now = clock_now_ms();
        // Tested last, so a deadline already past still gives one look at abort, keys and source.
        // It also keeps deadline_ms - now below from wrapping around.
        if (now >= deadline_ms) return WAIT_TIMEOUT;

        int key_fd = kbd_source_fd();
        int source_fd = (source && !source->ready) ? source->fd : -1;
        if (clock_is_virtual()) {
            uint64_t next = deadline_ms;
            next = std::min(next, kbd_script_next_ms());
            if (source && source->next_ms) next = std::min(next, source->next_ms(source->ctx));
            if (next == UINT64_MAX) {
                if (source_fd < 0 && key_fd < 0) return WAIT_STARVED;
                // A real descriptor under the virtual clock: give it real time.
                pollfd p[2];
                int n = 0;
                if (source_fd >= 0) p[n++] = {source_fd, source->events, 0};
                if (key_fd >= 0) p[n++] = {key_fd, POLLIN, 0};
                // Real input cannot be predicted from the virtual clock, so 100 ms of real silence
                // counts as starved.
                if (poll(p, n, 100) == 0) return WAIT_STARVED;
                continue;
            }
            if (next > now) clock_advance_ms(next - now);
            continue;
        }

        pollfd p[2];
        int n = 0;
        if (source_fd >= 0) p[n++] = {source_fd, source->events, 0};
        if (key_fd >= 0) p[n++] = {key_fd, POLLIN, 0};
        int timeout = -1;
        // poll takes an int, so a longer wait is cut to 1073741824 ms, about 12 days, and the next
        // round waits for the rest.
        if (deadline_ms != WAIT_FOREVER) timeout = static_cast<int>(std::min<uint64_t>(deadline_ms - now, 1u << 30));
        // A test double's source without a descriptor is looked at again every 10 ms.
        if (source && source->ready && (timeout < 0 || timeout > 10)) timeout = 10;
        if (n == 0 && timeout < 0) return WAIT_STARVED;
        poll(p, static_cast<nfds_t>(n), timeout);
    }
}

int wait_until(const WaitSource* source, uint64_t deadline_ms, unsigned flags, const WaitAbort& abort) {
    // A wait started inside another puts back the outer wait's flags, not 0.
    unsigned outer = g_wait_flags;
    g_wait_flags = flags | WAIT_RUNNING;
    int result = wait_run(source, deadline_ms, flags, abort);
    g_wait_flags = outer;
    return result;
}

int wait_until(const WaitSource* source, uint64_t deadline_ms, unsigned flags) {
    return wait_until(source, deadline_ms, flags, kbd_abort_source());
}

int wait_key(uint64_t deadline_ms) { return wait_until(nullptr, deadline_ms, WAIT_ON_KEYS); }
