// send_file against a scripted calculator: what goes on the line for
// single files, groups and backups, how skips and refusals end a file, and
// that a file which fails its checks never puts a byte on the line.
#include <gtest/gtest.h>

#include "core/result.h"
#include "core/job_files.h"
#include "core/job_rows.h"
#include "core/send.h"
#include "core/link_line.h"
#include "core/serial.h"
#include "platform/clock.h"
#include "platform/keyboard.h"

#include "support/scripted_peer.h"
#include "support/varfile_fixture.h"
#include "screens/screen_frontend.h"

namespace {

// Rebuilds the packet that offers entry e. The entry opens with a word giving its header's length,
// so the packet body is that many bytes from offset 2, without the length word or the variable's
// data.
Bytes var_packet(const Bytes& e) { return wire_packet(0x05, 0x06, Bytes(e.begin() + 2, e.begin() + 2 + fx_word(e, 0))); }

// Each test starts with a fresh peer. Disarming the keyboard abort afterwards keeps an Escape set
// up in one test from reaching the next.
struct SendTest : ::testing::Test {
    FxDir dir;
    void SetUp() override { peer_start(); }
    void TearDown() override { kbd_abort_disarm(); }
};

TEST_F(SendTest, SingleVariable) {
    Bytes e = fx_entry(4, "L1", fx_data(4, 23));
    dir.write("L1.47L", fx_file(e));
    // The peer_play calls must come before send_file, in the order the variables will be offered:
    // they script the calculator's answers and return the bytes those answers should draw.
    // Comparing the whole of peer_received() with that also catches extra bytes.
    Bytes wire = peer_play_variable(e, PEER_CTS);
    EXPECT_EQ(send_file(screens_context(), peer_link(), "L1.47L", 4), RES_OK);
    EXPECT_EQ(peer_received(), wire);
}

TEST_F(SendTest, GroupLeavesOutTheSkippedThirdVariable) {
    Bytes e1 = fx_entry(0, "X", fx_bytes(10)), e2 = fx_entry(12, "S", {2, 0, 'h', 'i'});
    Bytes e3 = fx_entry(4, "L3", fx_data(4, 40)), e4 = fx_entry(1, "Z", fx_bytes(20, 9));
    dir.write("G.47G", fx_group({e1, e2, e3, e4}));
    Bytes wire = peer_play_variable(e1, PEER_CTS);
    wire = wire + peer_play_variable(e2, PEER_CTS);
    // A skip inside a group costs only this variable: e4 is still offered and the file ends with
    // RES_OK. A skipped file of one variable ends with RES_SKIPPED instead.
    wire = wire + peer_play_variable(e3, PEER_SKIP);
    wire = wire + peer_play_variable(e4, PEER_CTS);
    EXPECT_EQ(send_file(screens_context(), peer_link(), "G.47G", 17), RES_OK);
    EXPECT_EQ(peer_received(), wire);
}

TEST_F(SendTest, SkipsAndRefusalsEndTheFile) {
    Bytes e1 = fx_entry(0, "X", fx_bytes(10)), e2 = fx_entry(0, "Y", fx_bytes(10, 4));
    dir.write("X.47N", fx_file(e1));
    dir.write("G.47G", fx_group({e1, e2}));
    struct Case {
        const char* what;
        const char* file;
        int16_t kind;
        Bytes answer;
        int16_t want;
    } cases[] = {
        {"skip of a single variable", "X.47N", 6, PEER_SKIP, RES_SKIPPED},
        {"refusal of a single variable", "X.47N", 6, PEER_REFUSE, RES_NOT_ACCEPTED},
        {"refusal inside a group", "G.47G", 17, PEER_REFUSE, RES_NOT_ACCEPTED},
    };
    for (const Case& c : cases) {
        // Starting the peer again drops what the previous case received, as the comparison below
        // covers everything on the line.
        peer_start();
        // One script serves all three cases, because X.47N holds just e1 and the group begins with
        // it.
        Bytes wire = peer_play_variable(e1, c.answer);
        EXPECT_EQ(send_file(screens_context(), peer_link(), c.file, c.kind), c.want) << c.what;
        EXPECT_EQ(peer_received(), wire) << c.what;   // the group's second variable is never offered
    }
}

TEST_F(SendTest, BackupGoesBlockByBlock) {
    // The blocks differ in length, so a block cut at the wrong place would change the bytes on the
    // line.
    std::vector<Bytes> blocks = {fx_bytes(300), fx_bytes(2, 7), fx_bytes(1000, 3)};
    Bytes file = fx_backup(blocks);
    dir.write("MEM.47B", file);
    Bytes wire = peer_play_backup(fx_section(file), 1000);
    EXPECT_EQ(send_file(screens_context(), peer_link(), "MEM.47B", 0), RES_OK);
    EXPECT_EQ(peer_received(), wire);
}

TEST_F(SendTest, FilesThatFailTheirChecksNeverReachTheLine) {
    Bytes good = fx_single(0, "X", fx_bytes(10));
    // 43000 bytes exactly, otherwise valid.
    Bytes big = fx_single(4, "BIG", fx_data(4, 43000 - 57 - 2 - 7 - 2));
    // The subtracted sizes add up to 68 bytes, leaving 42932 for the data. This assertion pins the
    // total, since a smaller file might be accepted and the case would prove nothing.
    ASSERT_EQ(big.size(), 43000u);
    dir.write("BIG.47L", big);
    dir.write("SIG.47N", fx_break(good, FX_BAD_SIGNATURE));
    dir.write("SUM.47N", fx_break(good, FX_BAD_CHECKSUM));
    dir.write("LEN.47N", fx_break(good, FX_WRONG_LENGTH));
    struct Case {
        const char* file;
        int16_t want;
    } cases[] = {
        {"BIG.47L", RES_INVALID_FILE}, {"SIG.47N", RES_INVALID_FILE}, {"SUM.47N", RES_INVALID_FILE},
        {"LEN.47N", RES_INVALID_FILE}, {"NONE.47N", RES_CANNOT_OPEN},
    };
    for (const Case& c : cases) {
        peer_start();
        EXPECT_EQ(send_file(screens_context(), peer_link(), c.file, 6), c.want) << c.file;
        EXPECT_TRUE(peer_received().empty()) << c.file;
        // The result code alone must tell a caller that the line was not used, whether the file
        // was invalid or could not be opened.
        EXPECT_FALSE(send_result_used_link(c.want)) << c.file;
    }
}

TEST_F(SendTest, EscapeWhileTheCalculatorHasNotAnswered) {
    Bytes e = fx_entry(0, "X", fx_bytes(10));
    dir.write("X.47N", fx_file(e));
    // The peer acknowledges the offer and then stays silent, so the sender is left waiting for the
    // calculator's decision.
    peer_expect(var_packet(e).size());
    peer_send(PEER_ACK);
    kbd_script_push(KEY_ESC, 40000);
    EXPECT_EQ(send_file(screens_context(), peer_link(), "X.47N", 6), RES_ABORT);
    // The clock stands exactly at the key's time: the wait neither gave up before 40000 ms nor ran
    // on after Escape.
    EXPECT_EQ(clock_now_ms(), 40000u);
}

// The Send job decides the end of transmission for both front ends: it
// follows when a file reached the line and the last one that did was no
// backup, and the sending was not ended by a failure.
TEST_F(SendTest, TheEndOfTransmissionFollowsTheLastFileThatReachedTheLineUnlessABackup) {
    Bytes x = fx_entry(0, "X", fx_bytes(10));
    std::vector<Bytes> blocks = {fx_bytes(30), fx_bytes(2, 7), fx_bytes(10, 3)};
    Bytes backup = fx_backup(blocks);
    dir.write("X.47N", fx_file(x));
    dir.write("MEM.47B", backup);
    const JobFile fx{nullptr, "X.47N", KIND_REAL, "X"}, fb{nullptr, "MEM.47B", KIND_BACKUP, "MEM"};
    // This file is never written, so it cannot be opened. Its kind is backup on purpose: after
    // X.47N it must not suppress the end, because it never reached the line.
    const JobFile gone{nullptr, "GONE.47B", KIND_BACKUP, "GONE"};
    struct Case {
        const char* what;
        std::vector<JobFile> files;
        std::vector<char> plays;   // v variable taken, V refused, b backup taken
        bool ended;
    } cases[] = {
        {"a variable", {fx}, {'v'}, true},
        {"a backup", {fb}, {'b'}, false},
        {"a variable, then a backup", {fx, fb}, {'v', 'b'}, false},
        {"a backup, then a variable", {fb, fx}, {'b', 'v'}, true},
        {"a variable, then a backup that cannot be opened", {fx, gone}, {'v'}, true},
        {"nothing reached the line", {gone}, {}, false},
        {"a refusal", {fx}, {'V'}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer_start();
        Bytes wire;
        // Only files that should reach the line have a letter in plays. For {fx, gone} that is 'v'
        // alone, so the expected bytes are X's exchange followed by the end of transmission.
        for (char p : c.plays)
            wire = wire + (p == 'b' ? peer_play_backup(fx_section(backup)) : peer_play_variable(x, p == 'v' ? PEER_CTS : PEER_REFUSE));
        if (c.ended) wire = wire + peer_play_end();
        JobRows rows{};
        SendOutcome out = send_files(CoreContext{nullptr, nullptr, &rows}, peer_link(), c.files.data(),
                                     static_cast<int>(c.files.size()));
        // The outcome's flag and the bytes are checked separately; an end sent when none is due
        // would make the received bytes longer than wire.
        EXPECT_EQ(out.ended, c.ended);
        EXPECT_EQ(peer_received(), wire);
    }
}

}  // namespace
