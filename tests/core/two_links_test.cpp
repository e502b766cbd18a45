// two_links_test.cpp: two lines open at once in one process. Two
// simulated calculators, each on a pseudo-terminal of its own, are sent
// files in turn, one file to one and the next to the other, and each
// stores exactly the files that were meant for it; and a line stopped in
// the middle of its transfer ends it while the other line's completes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

#include "core/link.h"
#include "core/link_line.h"
#include "core/result.h"
#include "core/send.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "support/scripted_peer.h"
#include "support/sim_process.h"
#include "support/varfile_fixture.h"

namespace {

// The files a simulator stored, by name, with their bytes.
std::vector<std::pair<std::string, Bytes>> stored(const SimProcess& sim) {
    std::vector<std::pair<std::string, Bytes>> files;
    if (DIR* d = opendir(sim.store.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::ifstream in(sim.store + "/" + name, std::ios::binary);
            files.push_back({name, Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Each case's directory of files and two simulated calculators, each on
// a line of its own; B's two files are common to both cases.
struct TwoLinks : ::testing::Test {
    FxDir dir;
    SimProcess sim_a, sim_b;
    Link* link_a = nullptr;
    Link* link_b = nullptr;
    const Bytes b1 = fx_entry(12, "B1", {0x03, 0x00, 'h', 'e', 'y'});
    const Bytes b2 = fx_entry(0, "B2", fx_bytes(10, 7));

    void SetUp() override {
        ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built";
        clock_set_virtual(false);
        kbd_abort_disarm();
        dir.write("B1.47S", fx_file(b1));
        dir.write("B2.47N", fx_file(b2));
        ASSERT_TRUE(sim_a.start("two-links-a", SIM_STORE));
        ASSERT_TRUE(sim_b.start("two-links-b", SIM_STORE));
        link_a = link_open(sim_a.link.c_str());
        link_b = link_open(sim_b.link.c_str());
        ASSERT_NE(link_a, nullptr);
        ASSERT_NE(link_b, nullptr);
    }
    void TearDown() override {
        link_close(link_a);
        link_close(link_b);
        kbd_abort_disarm();
    }
};

// A calculator heard each of the files' entries in turn and then the end
// of transmission, and stored exactly those files (given in name order).
void expect_got(const SimProcess& sim, const std::vector<std::pair<std::string, Bytes>>& files) {
    Bytes wire;
    for (const auto& f : files) wire = wire + wire_of_entry(f.second, true);
    wire = wire + wire_packet(0x05, 0x92, {});
    EXPECT_EQ(sim.from_pc(wire.size()), wire) << sim.log_text();
    auto got = stored(sim);
    ASSERT_EQ(got.size(), files.size()) << sim.log_text();
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(got[i].first, files[i].first);
        EXPECT_EQ(fx_section(got[i].second), files[i].second) << files[i].first;
    }
}

TEST_F(TwoLinks, EachCalculatorGetsExactlyItsFilesWhenSendsAlternate) {
    const Bytes a1 = fx_entry(0, "A1", fx_bytes(10, 1)), a2 = fx_entry(4, "A2", fx_data(4, 300, 2));
    dir.write("A1.47N", fx_file(a1));
    dir.write("A2.47L", fx_file(a2));

    // One file to A, one to B, and again; each line keeps its own state.
    const struct {
        Link* link;
        const char* file;
        int16_t kind;
    } turns[] = {{link_a, "A1.47N", 6}, {link_b, "B1.47S", 16}, {link_a, "A2.47L", 4}, {link_b, "B2.47N", 6}};
    for (const auto& t : turns) {
        serial_flush(*t.link);
        EXPECT_EQ(send_file(CoreContext{}, *t.link, t.file, t.kind), RES_OK) << t.file;
    }
    EXPECT_EQ(link_end_transfer(*link_a), RES_OK);
    EXPECT_EQ(link_end_transfer(*link_b), RES_OK);

    expect_got(sim_a, {{"A1.47N", a1}, {"A2.47L", a2}});
    expect_got(sim_b, {{"B1.47S", b1}, {"B2.47N", b2}});
}

// Line A has an abort of its own; line B keeps the keyboard's. A is
// stopped while the data of its list is on its way, and while A's stop
// stands B's whole transfer runs: A's file ends as aborted and reaches its
// calculator only in part, B's two files reach theirs exactly.
struct StopOneLine {
    volatile uint8_t stop_a = 0;
    Link* link_b = nullptr;
    bool done = false;
    int16_t sent_b[2] = {RES_BLANK, RES_BLANK};
    int16_t end_b = RES_BLANK;
};

void stop_a_then_send_b(void* ctx, uint32_t done, uint32_t length) {
    auto* t = static_cast<StopOneLine*>(ctx);
    if (t->done || length < 300 || done >= length) return;   // in the middle of A's data, not its header
    t->done = true;
    t->stop_a = 1;
    const char* files[2] = {"B1.47S", "B2.47N"};
    const int16_t kinds[2] = {16, 6};
    for (int i = 0; i < 2; ++i) {
        serial_flush(*t->link_b);
        t->sent_b[i] = send_file(CoreContext{}, *t->link_b, files[i], kinds[i]);
    }
    t->end_b = link_end_transfer(*t->link_b);
}

TEST_F(TwoLinks, StoppingOneLineEndsOnlyItsTransfer) {
    const Bytes a = fx_entry(4, "A", fx_data(4, 600, 2));
    dir.write("A.47L", fx_file(a));
    StopOneLine t;
    t.link_b = link_b;
    link_a->abort = WaitAbort{&t.stop_a, nullptr};
    link_set_progress(*link_a, stop_a_then_send_b, &t);

    serial_flush(*link_a);
    EXPECT_EQ(send_file(CoreContext{}, *link_a, "A.47L", 4), RES_ABORT);
    ASSERT_TRUE(t.done) << "A's data never reached the line";
    EXPECT_EQ(t.sent_b[0], RES_OK);
    EXPECT_EQ(t.sent_b[1], RES_OK);
    EXPECT_EQ(t.end_b, RES_OK);
    expect_got(sim_b, {{"B1.47S", b1}, {"B2.47N", b2}});
    // A's calculator heard the offer of the list, never all of its data.
    const Bytes wire_a = wire_of_entry(a, true);
    Bytes heard_a = sim_a.from_pc(1);
    EXPECT_LT(heard_a.size(), wire_a.size()) << sim_a.log_text();
    EXPECT_TRUE(std::equal(heard_a.begin(), heard_a.end(), wire_a.begin())) << sim_a.log_text();
    EXPECT_TRUE(stored(sim_a).empty()) << sim_a.log_text();
}

}  // namespace
