// The headless harness's own rules, which every screen test relies on:
// one key per wait, pauses that cannot eat a key, keys for a running
// transfer, snapshots and running dry.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/wait.h"

#include "support/harness.h"
#include "ui/screen.h"

namespace {

class HarnessTest : public HxTest {};

TEST_F(HarnessTest, AFlushBeforeEveryReadLosesNoQueuedKey) {
    // A pause of the screen between flush and read, shorter and much longer
    // than the time a queued key waits before it is typed.
    for (uint64_t pause_ms : {2000u, 60000u}) {
        SCOPED_TRACE(pause_ms);
        hx_end();
        hx_begin();
        hx_text("AB");
        hx_key(KEY_F1);
        std::vector<uint16_t> got;
        for (int i = 0; i < 3; ++i) {
            kbd_flush_keys();
            wait_until(nullptr, clock_now_ms() + pause_ms, 0);
            kbd_flush_keys();
            got.push_back(kbd_read_key_code());
        }
        EXPECT_EQ(got, (std::vector<uint16_t>{0x1E41, 0x3042, KEY_F1}));
        EXPECT_FALSE(hx_ran_dry());
        EXPECT_EQ(hx_keys_left(), 0u);
    }
}

TEST_F(HarnessTest, KeysForATransferOnlyWhileTheAbortIsArmed) {
    hx_key_armed(KEY_ESC, 300);
    hx_key(KEY_ENTER);
    kbd_abort_arm();
    uint64_t start = clock_now_ms();
    // A transfer waiting for data that never comes; Escape ends it.
    EXPECT_EQ(wait_until(nullptr, start + 60000, 0), WAIT_ABORT);
    EXPECT_EQ(clock_now_ms() - start, 300u);
    EXPECT_EQ(g_user_abort, 1);
    // The ordinary key is not fed (and so not swallowed) while armed.
    EXPECT_EQ(wait_until(nullptr, clock_now_ms() + 60000, 0), WAIT_ABORT);
    kbd_abort_disarm();
    EXPECT_EQ(kbd_read_key_code(), KEY_ENTER);
    EXPECT_FALSE(hx_ran_dry());
}

TEST_F(HarnessTest, AnOrdinaryKeyWaitingDuringArmingIsTakenBack) {
    hx_key(KEY_F2);
    wait_until(nullptr, clock_now_ms() + 100, 0);   // feeds F2, not yet due
    kbd_abort_arm();
    wait_until(nullptr, clock_now_ms() + 60000, 0);   // a long transfer: F2 must not be swallowed
    EXPECT_EQ(g_user_abort, 0);
    kbd_abort_disarm();
    EXPECT_EQ(kbd_read_key_code(), KEY_F2);
}

TEST_F(HarnessTest, SnapshotsShowTheScreenAtEachWait) {
    hx_keys({'1', '2'});
    int seen = -1;
    hx_on_wait(1, [&](const HxScreen& s) { seen = s.code(0, 0); });
    screen_put_text(0, 0, WHITE, BLACK, "a");
    kbd_read_key_code();
    screen_put_text(0, 0, WHITE, BLACK, "b");
    kbd_read_key_code();
    screen_put_text(0, 0, WHITE, BLACK, "c");
    EXPECT_EQ(kbd_read_key_code(), KEY_ESC) << "the queue is empty: Escape";
    EXPECT_TRUE(hx_ran_dry());
    EXPECT_EQ(hx_at(0).code(0, 0), 'a');
    EXPECT_EQ(hx_at(1).code(0, 0), 'b');
    EXPECT_EQ(seen, 'b');
    EXPECT_EQ(hx_dry().code(0, 0), 'c');
    EXPECT_EQ(hx_keys_taken(), 2u);
}

TEST_F(HarnessTest, FindAndTextReadTheCalculatorCodes) {
    screen_put_text(5, 7, WHITE, BLACK, "X=\x1a" "1.5\x1b" "3");
    HxScreen s = hx_page();
    int col = -1;
    EXPECT_EQ(s.find("\x1a" "1.5", &col), 7);
    EXPECT_EQ(col, 7);
    EXPECT_EQ(s.find("nowhere"), -1);
    EXPECT_EQ(s.text(5, 7, 8), "X=\u207B1.5\u1D073");
    EXPECT_EQ(s.codes(5, 7, 3), "X=\x1a");
    EXPECT_NE(s.dump().find(" 7 |     X="), std::string::npos);
}

}  // namespace
