// receive_job_test.cpp: the Receive job through the core alone: what it
// refuses before the data come (a variable whose file could not be read
// back, one that no longer fits the buffer), a backup past the limit, and
// storing each variable as it comes, and the data directory found by its
// path when the folder was moved or made again during the wait.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <string>
#include <vector>

#include "core/receive_job.h"
#include "core/result.h"
#include "core/varfile.h"
#include "core_fixture.h"

namespace {

using namespace calc_peer;

// A string variable whose entry (header and data) takes entry bytes.
CalcVar string_var(const std::string& name, size_t entry) {
    size_t chars = entry - (8 + name.size()) - 2;
    Bytes data = {static_cast<uint8_t>(chars & 0xFF), static_cast<uint8_t>(chars >> 8)};
    data.resize(chars + 2, 'a');
    return CalcVar{12, name, data};
}

class ReceiveJobTest : public CoreTest {
protected:
    // Runs one transmission into destination; the calculator was scripted before.
    ReceiveRun run(int destination, bool store_each = false) {
        peer.attach();
        ReceiveRun r;
        r.job.destination = destination;
        r.job.store_each = store_each;
        receive_run(CoreContext{&config, &frontend, &rows}, *peer.link, &r);
        EXPECT_EQ(peer.pc_log, peer.pc_expected());
        return r;
    }
    // The calculator offers v and takes the PC's refusal.
    void refused(const CalcVar& v) {
        peer.calc(packet(0x06, v.header()));
        peer.pc(pc_ack());
        peer.pc(pc_refusal());
        peer.calc(calc_ack());
    }
};

TEST_F(ReceiveJobTest, OffersThatCouldNotBeKeptAreRefusedBeforeTheirData) {
    const CalcVar largest = string_var("S", 42942), too_large = string_var("T", 42943);
    const CalcVar big_a = string_var("A", 30000), big_b = string_var("B", 20000);
    const CalcVar half_a = string_var("A", 21000), half_b = string_var("B", 22000);
    struct Case {
        const char* what;
        int destination;
        std::vector<CalcVar> taken;
        CalcVar refused;
        uint32_t too_large;   // the file the refused one would have made; 0: it did not fit the buffer
        std::vector<std::string> files;
    } cases[] = {
        {"a file past the limit", RECEIVE_TO_FILES, {largest}, too_large, 43000, {"S.47S"}},
        {"no room left in the buffer", RECEIVE_TO_FILES, {big_a}, big_b, 0, {"A.47S"}},
        {"a group past the limit", RECEIVE_TO_GROUP, {half_a}, half_b, 21000 + 22000 + 57, {"G.47G"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FxDir folder;
        peer = Peer{};
        frontend = ScriptedFrontend{};
        frontend.script = {ScriptedFrontend::name("G")};
        for (const CalcVar& v : c.taken) sends_variable(peer, v.header(), v.data);
        refused(c.refused);
        ReceiveRun r = run(c.destination);
        EXPECT_FALSE(r.failed);
        ASSERT_GE(r.job.rows, 2);
        EXPECT_EQ(rows.row[0].status, RES_OK);
        EXPECT_EQ(rows.row[1].status, RES_TOO_LARGE);
        EXPECT_EQ(r.job.too_large, c.too_large);
        EXPECT_EQ(r.job.buffer_full, c.too_large == 0);
        EXPECT_EQ(folder.names(), c.files);
        Bytes stored = folder.read(c.files[0]);
        EXPECT_LT(stored.size(), DATA_BUFFER_SIZE);
        EXPECT_EQ(var_check_image(stored.data(), stored.size()), RES_OK);
    }
}

TEST_F(ReceiveJobTest, ABackupPastTheLimitFailsTheTransferWithItsReason) {
    const Bytes header = {0x20, 0x00, 0x1D, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    peer.calc(packet(0x06, header));
    peer.pc(pc_ack());
    peer.pc(pc_cts());
    peer.calc(calc_ack());
    peer.calc(packet(0x15, Bytes(30000, 1)));
    peer.pc(pc_ack());
    peer.calc(packet(0x15, Bytes(12000, 2)));   // 9 + 2 + 30000 + 2 + 12000 fit; the next block does not
    peer.pc(pc_ack());
    peer.calc(packet(0x15, Bytes(1000, 3)));
    ReceiveRun r = run(RECEIVE_TO_FILES);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.job.result, RES_TOO_LARGE);
    EXPECT_EQ(peer.link->receiver.fault, RECEIVE_FAULT_TOO_LARGE);
    ASSERT_EQ(r.job.rows, 1);
    EXPECT_EQ(rows.row[0].status, RES_TOO_LARGE);
    EXPECT_GE(peer.breaks, 1);   // the calculator is told to give up
    EXPECT_TRUE(dir.names().empty());
}

TEST_F(ReceiveJobTest, StoredAsTheyComeVariablesOutgrowTheBufferAndOutliveALaterFailure) {
    const CalcVar a = string_var("A", 20000), b = string_var("B", 20000), c = string_var("C", 20000);
    struct Case {
        bool store_each;
        bool fails;   // the fourth header comes with a wrong checksum
        std::vector<std::string> files;
    } cases[] = {
        {true, false, {"A.47S", "B.47S", "C.47S"}},
        {true, true, {"A.47S", "B.47S", "C.47S"}},
        {false, true, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.store_each ? "each" : "at the end") + (k.fails ? ", failing" : ""));
        FxDir folder;
        peer = Peer{};
        for (const CalcVar& v : {a, b, c}) {
            // Without storing each, the third would not fit the buffer: the
            // case that fails stops before it.
            if (!k.store_each && v.name == "C") break;
            sends_variable(peer, v.header(), v.data);
        }
        if (k.fails) {
            peer.calc(packet(0x06, kCalcReal.header(), 1));
            peer.pc(pc_err());
        } else {
            sends_eot(peer);
        }
        ReceiveRun r = run(RECEIVE_TO_FILES, k.store_each);
        EXPECT_EQ(r.failed, k.fails);
        EXPECT_EQ(folder.names(), k.files);
        for (const std::string& f : k.files) EXPECT_EQ(folder.read(f).size(), 20000u + 57) << f;
    }
}

// Stored as it comes, a variable is stored, and the front end told of it,
// as soon as its data are in: before the PC answers what the calculator
// sends next (here a header with a wrong checksum).
TEST_F(ReceiveJobTest, AVariableStoredAsItComesIsToldBeforeTheCalculatorGoesOn) {
    const CalcVar a = string_var("A", 100);
    sends_variable(peer, a.header(), a.data);
    peer.calc(packet(0x06, kCalcReal.header(), 1));
    peer.pc(pc_err());
    struct Seen {
        ReceiveJobTest* test = nullptr;
        std::vector<ReceivePhase> phases;
        int kept_row = -1;
        size_t pc_bytes = 0;   // what the PC had written when it was told
        bool on_disk = false;
    } seen;
    seen.test = this;
    peer.attach();
    ReceiveRun r;
    r.job.destination = RECEIVE_TO_FILES;
    r.job.store_each = true;
    r.hook_ctx = &seen;
    r.hook = [](void* ctx, ReceivePhase phase, const ReceiveRun& run) {
        auto* s = static_cast<Seen*>(ctx);
        s->phases.push_back(phase);
        if (phase != RECEIVE_PHASE_KEPT) return;
        s->kept_row = run.kept_row;
        s->pc_bytes = s->test->peer.pc_log.size();
        s->on_disk = s->test->dir.exists("A.47S");
    };
    receive_run(CoreContext{&config, &frontend, &rows}, *peer.link, &r);
    EXPECT_EQ(peer.pc_log, peer.pc_expected());
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(seen.phases, (std::vector<ReceivePhase>{RECEIVE_PHASE_WAIT, RECEIVE_PHASE_WAITED, RECEIVE_PHASE_TRANSFER,
                                                      RECEIVE_PHASE_KEPT, RECEIVE_PHASE_RECEIVED, RECEIVE_PHASE_STORED}));
    EXPECT_EQ(seen.kept_row, 0);
    EXPECT_TRUE(seen.on_disk);
    EXPECT_EQ(seen.pc_bytes, peer.pc_expected().size() - pc_err().size());
    EXPECT_EQ(rows.row[0].status, RES_OK);
    EXPECT_EQ(fx_section(dir.read("A.47S")), a.entry());
}

// The data directory is the path the front end names: a folder moved away
// while the program waited is not written to (the front end is told the
// path and the reason, the variables could not be stored), and one removed
// and made again under the path gets the files.
TEST_F(ReceiveJobTest, TheDataDirectoryIsTheFolderItsPathNamesWhenTheVariablesAreStored) {
    struct Case {
        const char* what;
        bool moved;   // else removed and made again
        int destination;
        bool store_each;
    } cases[] = {
        {"moved, individual files", true, RECEIVE_TO_FILES, false},
        {"moved, stored as they come", true, RECEIVE_TO_FILES, true},
        {"moved, a group file", true, RECEIVE_TO_GROUP, false},
        {"made again, individual files", false, RECEIVE_TO_FILES, false},
        {"made again, a group file", false, RECEIVE_TO_GROUP, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FxDir folder;
        const std::string data = folder.path() + "/data";
        ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
        ASSERT_EQ(chdir(data.c_str()), 0);   // entered by an earlier job
        config.data_dir = data.c_str();
        if (c.moved) {
            ASSERT_EQ(std::rename(data.c_str(), (data + ".gone").c_str()), 0);
        } else {
            ASSERT_EQ(rmdir(data.c_str()), 0);
            ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
        }
        peer = Peer{};
        frontend = ScriptedFrontend{};
        frontend.script = {ScriptedFrontend::name("G")};
        sends_variable(peer, kCalcReal.header(), kCalcReal.data);
        sends_eot(peer);
        ReceiveRun r = run(c.destination, c.store_each);
        EXPECT_FALSE(r.failed);
        ASSERT_GE(r.job.rows, 1);
        const std::string lost = "data_dir_lost " + data + ": No such file or directory";
        bool told = std::find(frontend.events.begin(), frontend.events.end(), lost) != frontend.events.end();
        EXPECT_EQ(told, c.moved);
        if (c.moved) {
            EXPECT_EQ(rows.row[0].status, RES_CANNOT_OPEN);
            EXPECT_EQ(folder.names(), std::vector<std::string>{"data.gone"});
            EXPECT_TRUE(folder.names("data.gone").empty());
        } else {
            EXPECT_EQ(folder.names("data"),
                      std::vector<std::string>{c.destination == RECEIVE_TO_GROUP ? "G.47G" : "X.47N"});
        }
        ASSERT_EQ(chdir(folder.path().c_str()), 0);
        config.data_dir = nullptr;
    }
}

}  // namespace
