// Waits under the virtual clock: time-outs cost no real time, scripted keys
// arrive at their moment, and the abort watcher swallows keys.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/wait.h"

namespace {

struct VirtualClockTest : ::testing::Test {
    void SetUp() override {
        clock_set_virtual(true);
        kbd_set_source(nullptr);
        kbd_script_reset();
        kbd_abort_disarm();
    }
};

TEST_F(VirtualClockTest, DeadlinePassesWithoutKeys) {
    EXPECT_EQ(wait_key(5000), WAIT_TIMEOUT);
    EXPECT_EQ(clock_now_ms(), 5000u);
}

TEST_F(VirtualClockTest, ScriptedKeyWakesAtItsMoment) {
    kbd_script_push(KEY_F1, 1200);
    EXPECT_EQ(wait_key(5000), WAIT_KEY);
    EXPECT_EQ(clock_now_ms(), 1200u);
    EXPECT_EQ(kbd_read_key_code(), KEY_F1);
}

TEST_F(VirtualClockTest, ArmedAbortSwallowsKeysAndSeesEscape) {
    kbd_abort_arm();
    kbd_script_text("ab", 10);
    kbd_script_push(KEY_ESC, 300);
    kbd_script_push(KEY_F2, 400);
    EXPECT_EQ(wait_until(nullptr, 10000, 0), WAIT_ABORT);
    EXPECT_EQ(clock_now_ms(), 300u);
    kbd_abort_disarm();
    EXPECT_EQ(kbd_read_key_code(), KEY_F2);   // "a" and "b" were swallowed
}

// A wait ends on the abort it is given: a flag of its own (counted while
// its armed flag, when named, is up), or none; the keyboard's Escape ends
// only a wait on the keyboard's abort, and stays raised.
TEST_F(VirtualClockTest, AWaitEndsOnTheAbortItIsGiven) {
    static volatile uint8_t raised = 0, armed = 0;
    struct Case {
        const char* what;
        uint8_t raised, armed;
        WaitAbort abort;
        int want;
        uint64_t at_ms;
    } cases[] = {
        {"keyboard's", 0, 0, kbd_abort_source(), WAIT_ABORT, 300},
        {"none", 0, 0, WaitAbort{}, WAIT_TIMEOUT, 1000},
        {"own, low", 0, 0, WaitAbort{&raised, nullptr}, WAIT_TIMEOUT, 1000},
        {"own, raised", 1, 0, WaitAbort{&raised, nullptr}, WAIT_ABORT, 0},
        {"own, raised, not armed", 1, 0, WaitAbort{&raised, &armed}, WAIT_TIMEOUT, 1000},
        {"own, raised and armed", 1, 1, WaitAbort{&raised, &armed}, WAIT_ABORT, 0},
    };
    for (const Case& c : cases) {
        clock_set_virtual(true);
        kbd_script_reset();
        raised = c.raised;
        armed = c.armed;
        kbd_abort_arm();
        kbd_script_push(KEY_ESC, 300);
        EXPECT_EQ(wait_until(nullptr, 1000, 0, c.abort), c.want) << c.what;
        EXPECT_EQ(clock_now_ms(), c.at_ms) << c.what;
        if (c.at_ms >= 300) {
            EXPECT_EQ(g_user_abort, 1) << c.what;
        }
        kbd_abort_disarm();
    }
}

TEST_F(VirtualClockTest, EmptyScriptStarvesAndGivesEscape) {
    EXPECT_EQ(kbd_read_key_code(), KEY_ESC);
    EXPECT_TRUE(kbd_starved());
}

TEST(TickTest, EighteenPointTwoPerSecond) {
    clock_set_virtual(true);
    tick_reset();
    clock_advance_ms(1000);
    EXPECT_EQ(tick_count(), 18);
    clock_advance_ms(977);   // 36 ticks need 1978.02 ms
    EXPECT_EQ(tick_count(), 35);
    clock_advance_ms(2);
    EXPECT_EQ(tick_count(), 36);
    EXPECT_EQ(tick_deadline_ms(36), 1979u);
}

TEST(KeyCodeTest, CharactersCarryPcScanCodes) {
    struct Case { char c; uint16_t code; } cases[] = {
        {'a', 0x1E61}, {'A', 0x1E41}, {'m', 0x326D}, {'1', 0x0231}, {' ', 0x3920}, {'\r', 0x1C0D}, {'/', 0x352F},
    };
    for (const Case& k : cases) EXPECT_EQ(kbd_code_for_char(k.c), k.code) << "char " << k.c;
}

}  // namespace

namespace {

// A terminal delivers a paste as one burst of keys: a long path reaches the
// prompt whole, where a 15-key buffer would cut it to another path.
TEST_F(VirtualClockTest, APastedLineReachesTheReaderWhole) {
    const std::string path = "/home/someone/calculator/backups/2026/december";
    kbd_script_text(path.c_str(), 0);
    kbd_pump();   // the whole burst arrives before the program reads a key
    std::string got;
    while (kbd_key_waiting()) got += static_cast<char>(kbd_read_key_code() & 0xFF);
    EXPECT_EQ(got, path);
}

}  // namespace
