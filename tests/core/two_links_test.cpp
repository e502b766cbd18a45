// two_links_test.cpp: two lines open at once in one process. Two
// simulated calculators, each on a pseudo-terminal of its own, are sent
// files in turn, one file to one and the next to the other, and each
// stores exactly the files that were meant for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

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

TEST(TwoLinks, EachCalculatorGetsExactlyItsFilesWhenSendsAlternate) {
    ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built";
    clock_set_virtual(false);
    kbd_abort_disarm();
    FxDir dir;
    const Bytes a1 = fx_entry(0, "A1", fx_bytes(10, 1)), a2 = fx_entry(4, "A2", fx_data(4, 300, 2));
    const Bytes b1 = fx_entry(12, "B1", {0x03, 0x00, 'h', 'e', 'y'}), b2 = fx_entry(0, "B2", fx_bytes(10, 7));
    dir.write("A1.47N", fx_file(a1));
    dir.write("A2.47L", fx_file(a2));
    dir.write("B1.47S", fx_file(b1));
    dir.write("B2.47N", fx_file(b2));

    SimProcess sim_a, sim_b;
    ASSERT_TRUE(sim_a.start("two-links-a", SIM_STORE));
    ASSERT_TRUE(sim_b.start("two-links-b", SIM_STORE));
    Link* link_a = link_open(sim_a.link.c_str());
    Link* link_b = link_open(sim_b.link.c_str());
    ASSERT_NE(link_a, nullptr);
    ASSERT_NE(link_b, nullptr);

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

    const Bytes eot = wire_packet(0x05, 0x92, {});
    Bytes wire_a = wire_of_entry(a1, true) + wire_of_entry(a2, true) + eot;
    Bytes wire_b = wire_of_entry(b1, true) + wire_of_entry(b2, true) + eot;
    EXPECT_EQ(sim_a.from_pc(wire_a.size()), wire_a) << sim_a.log_text();
    EXPECT_EQ(sim_b.from_pc(wire_b.size()), wire_b) << sim_b.log_text();
    auto files_a = stored(sim_a), files_b = stored(sim_b);
    ASSERT_EQ(files_a.size(), 2u);
    ASSERT_EQ(files_b.size(), 2u);
    EXPECT_EQ(files_a[0].first, "A1.47N");
    EXPECT_EQ(fx_section(files_a[0].second), a1);
    EXPECT_EQ(files_a[1].first, "A2.47L");
    EXPECT_EQ(fx_section(files_a[1].second), a2);
    EXPECT_EQ(files_b[0].first, "B1.47S");
    EXPECT_EQ(fx_section(files_b[0].second), b1);
    EXPECT_EQ(files_b[1].first, "B2.47N");
    EXPECT_EQ(fx_section(files_b[1].second), b2);
    link_close(link_a);
    link_close(link_b);
}

}  // namespace
