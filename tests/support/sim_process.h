// sim_process.h: the calculator simulator vx47sim as a child process of an
// end-to-end test.
//
// Principles of operation: a SimProcess runs one vx47sim in a scratch
// directory of its own (/tmp/zevo47-<tag>-XXXXXX). The simulator opens a
// fresh pseudo-terminal and publishes it there as ttyCALC, the device the
// test gives the PC side, and logs every packet both ways to link.log. Its
// standard input is a pipe the test holds (--watch-stdin), so it ends with
// the test process even when that dies. On request it also stores each
// variable the PC sends in dir/in (SIM_STORE) and reads control lines from
// the named pipe dir/control (SIM_CONTROL). stop(), also run by the
// destructor, ends it, waits for it and removes the whole directory.
//
//   SimProcess sim;
//   ASSERT_TRUE(sim.start("e2e-link", SIM_STORE, {"--answer", "X=skip"}));
//   ... serial device sim.link, files in sim.store ...
//   EXPECT_EQ(sim.from_pc(wire.size()), wire) << sim.log_text();
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The simulator program of this build.
inline const std::string SIM_PROGRAM = ZEVO_BINARY_DIR "/tools/vx47sim/vx47sim";

enum SimFeature : unsigned {
    SIM_STORE = 1,     // --store dir/in
    SIM_CONTROL = 2,   // --control dir/control
};

// One packet of the simulator's log.
struct SimLoggedPacket {
    bool from_pc;
    Bytes bytes;   // head, and payload and checksum when there is a payload
};

struct SimProcess {
    std::string dir, link, log;
    std::string store, control;   // empty unless asked for at the start
    pid_t pid = -1;
    int to_sim = -1;   // the simulator's standard input

    SimProcess() = default;
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    ~SimProcess() { stop(); }

    // Starts vx47sim with the features and the extra arguments; true once
    // it said READY (within 10 s). A running one is stopped first.
    bool start(const char* tag, unsigned features, const std::vector<std::string>& extra = {});
    // Ends the simulator, waits for it and removes its directory; a
    // directory that cannot be removed is a test failure.
    void stop();

    // The whole log as text.
    std::string log_text() const;
    // The packets of the log, in order.
    std::vector<SimLoggedPacket> packets() const;
    // Everything the PC put on the line, as the simulator logged it. Waits
    // up to 2 s for at least `expected` bytes, since the simulator may not
    // have taken the last packet yet when the PC is done.
    Bytes from_pc(size_t expected) const;

    // Writes one control line now (the simulator must have been started
    // with SIM_CONTROL), as a person at the calculator acting.
    void tell(const std::string& line) const;
    // Writes one control line after_ms from now, from a thread of its own,
    // as a person at the calculator acting while the test's screen runs.
    // Prefer tell() at the moment the test sees the PC ready for it.
    void later(const std::string& line, int after_ms) const;
};
