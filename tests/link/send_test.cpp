// send_file against a scripted calculator: what goes on the line for
// single files, groups and backups, how skips and refusals end a file, and
// that a file which fails its checks never puts a byte on the line.
#include <gtest/gtest.h>

#include "link/result.h"
#include "link/send.h"
#include "link/serial.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "shell/hooks.h"
#include "support/scripted_peer.h"
#include "support/varfile_fixture.h"

namespace {

const uint8_t CALC = 0x85;
const Bytes ACK = wire_head(CALC, 0x56, 0);
const Bytes CTS = wire_head(CALC, 0x09, 0);
const Bytes PC_ACK = {0x05, 0x56, 0x00, 0x00};
const Bytes SKIP = wire_packet(CALC, 0x36, {2});
const Bytes REFUSE = wire_packet(CALC, 0x36, {1});

// The parts of an ordinary entry as they travel.
Bytes header_of(const Bytes& e) { return Bytes(e.begin() + 2, e.begin() + 2 + fx_word(e, 0)); }
Bytes data_of(const Bytes& e) { return Bytes(e.begin() + 4 + fx_word(e, 0), e.end()); }
Bytes var_packet(const Bytes& e) { return wire_packet(0x05, 0x06, header_of(e)); }
Bytes data_packet(const Bytes& e) { return wire_packet(0x05, 0x15, data_of(e)); }

// Scripts the calculator's side of one offered variable and gives what the
// PC will have sent for it: the answer is CTS (the data follow) or a skip.
Bytes script_variable(const Bytes& e, const Bytes& answer) {
    peer_expect(var_packet(e).size());
    peer_send(ACK);
    peer_send(answer, 300);
    if (answer != CTS) return var_packet(e) + PC_ACK;
    peer_expect(PC_ACK.size() + data_packet(e).size());
    peer_send(ACK);
    return var_packet(e) + PC_ACK + data_packet(e);
}

struct SendTest : ::testing::Test {
    FxDir dir;
    void SetUp() override { peer_start(); }
    void TearDown() override {
        abort_disarm();
        serial_close();
    }
};

TEST_F(SendTest, SingleVariable) {
    Bytes e = fx_entry(4, "L1", fx_bytes(23));
    dir.write("L1.47L", fx_file(e));
    Bytes wire = script_variable(e, CTS);
    EXPECT_EQ(send_file("L1.47L", 4), R_OK);
    EXPECT_EQ(peer_received(), wire);
}

TEST_F(SendTest, GroupLeavesOutTheSkippedThirdVariable) {
    Bytes e1 = fx_entry(0, "X", fx_bytes(10)), e2 = fx_entry(12, "S", {'h', 'i'});
    Bytes e3 = fx_entry(4, "L3", fx_bytes(40)), e4 = fx_entry(1, "Z", fx_bytes(20, 9));
    dir.write("G.47G", fx_group({e1, e2, e3, e4}));
    Bytes wire = script_variable(e1, CTS);
    wire = wire + script_variable(e2, CTS);
    wire = wire + script_variable(e3, SKIP);
    wire = wire + script_variable(e4, CTS);
    EXPECT_EQ(send_file("G.47G", 17), R_OK);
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
        {"skip of a single variable", "X.47N", 6, SKIP, R_SKIPPED},
        {"refusal of a single variable", "X.47N", 6, REFUSE, R_NOT_ACCEPTED},
        {"refusal inside a group", "G.47G", 17, REFUSE, R_NOT_ACCEPTED},
    };
    for (const Case& c : cases) {
        peer_start();
        Bytes wire = script_variable(e1, c.answer);
        EXPECT_EQ(send_file(c.file, c.kind), c.want) << c.what;
        EXPECT_EQ(peer_received(), wire) << c.what;   // the group's second variable is never offered
    }
}

TEST_F(SendTest, BackupGoesBlockByBlock) {
    std::vector<Bytes> blocks = {fx_bytes(300), fx_bytes(2, 7), fx_bytes(1000, 3)};
    Bytes file = fx_backup(blocks);
    dir.write("MEM.47B", file);
    Bytes section = fx_section(file);
    Bytes description(section.begin() + 2, section.begin() + 2 + fx_word(section, 0));
    peer_expect(wire_packet(0x05, 0x06, description).size());
    peer_send(ACK);
    peer_send(CTS, 1000);
    Bytes wire = wire_packet(0x05, 0x06, description) + PC_ACK;
    size_t pc_ack_first = PC_ACK.size();   // the acknowledge of CTS goes before the first block
    for (const Bytes& b : blocks) {
        Bytes packet = wire_packet(0x05, 0x15, b);
        peer_expect(pc_ack_first + packet.size());
        pc_ack_first = 0;
        wire = wire + packet;
        peer_send(ACK);
    }
    EXPECT_EQ(send_file("MEM.47B", 0), R_OK);
    EXPECT_EQ(peer_received(), wire);
}

TEST_F(SendTest, FilesThatFailTheirChecksNeverReachTheLine) {
    Bytes good = fx_single(0, "X", fx_bytes(10));
    // 43000 bytes exactly, otherwise valid.
    Bytes big = fx_single(4, "BIG", fx_bytes(43000 - 57 - 2 - 7 - 2));
    ASSERT_EQ(big.size(), 43000u);
    dir.write("BIG.47L", big);
    dir.write("SIG.47N", fx_break(good, FX_BAD_SIGNATURE));
    dir.write("SUM.47N", fx_break(good, FX_BAD_CHECKSUM));
    dir.write("LEN.47N", fx_break(good, FX_WRONG_LENGTH));
    struct Case {
        const char* file;
        int16_t want;
    } cases[] = {
        {"BIG.47L", R_INVALID_FILE}, {"SIG.47N", R_INVALID_FILE}, {"SUM.47N", R_INVALID_FILE},
        {"LEN.47N", R_INVALID_FILE}, {"NONE.47N", R_CANNOT_OPEN},
    };
    for (const Case& c : cases) {
        peer_start();
        EXPECT_EQ(send_file(c.file, 6), c.want) << c.file;
        EXPECT_TRUE(peer_received().empty()) << c.file;
        EXPECT_FALSE(send_result_used_link(c.want)) << c.file;
    }
}

TEST_F(SendTest, EscapeWhileTheCalculatorHasNotAnswered) {
    Bytes e = fx_entry(0, "X", fx_bytes(10));
    dir.write("X.47N", fx_file(e));
    peer_expect(var_packet(e).size());
    peer_send(ACK);
    kbd_script_push(KEY_ESC, 40000);
    EXPECT_EQ(send_file("X.47N", 6), R_ABORT);
    EXPECT_EQ(clock_now_ms(), 40000u);
}

}  // namespace
