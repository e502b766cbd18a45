// printer_port_test.cpp: LPT1 over its real targets: no target, a file
// that each job appends to, a missing device, a directory, and a spooler
// command that prints, fails or ends early. Real time and real processes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "support/varfile_fixture.h"

namespace {

struct PrinterPortTest : ::testing::Test {
    FxDir dir;
    void SetUp() override {
        clock_set_virtual(false);
        printer_port_set_backend(nullptr);
    }
    void TearDown() override {
        printer_port_close();
        printer_port_set_target(nullptr);
    }
    void target(const std::string& t) { printer_port_set_target(t.c_str()); }
    std::string file(const char* name) const { return dir.path() + "/" + name; }
    // Sends the bytes of text; gives the status after the last one.
    static uint8_t send(const char* text) {
        uint8_t status = 0;
        for (const char* p = text; *p; ++p) status = printer_port_write(static_cast<uint8_t>(*p));
        return status;
    }
};

}  // namespace

TEST_F(PrinterPortTest, WithoutATargetThePrinterIsNotReady) {
    target("");
    EXPECT_EQ(printer_port_status(), 0);
    EXPECT_EQ(printer_port_write('x') & PRN_IO_ERROR, PRN_IO_ERROR);
}

TEST_F(PrinterPortTest, EachJobAppendsToAFile) {
    target(file("out.prn"));
    EXPECT_EQ(printer_port_status(), PRN_SELECTED);
    EXPECT_EQ(send("one"), PRN_SELECTED);
    EXPECT_EQ(printer_port_close(), 0);
    EXPECT_EQ(send("two"), PRN_SELECTED);
    EXPECT_EQ(printer_port_close(), 0);
    EXPECT_EQ(dir.read("out.prn"), (Bytes{'o', 'n', 'e', 't', 'w', 'o'}));
}

TEST_F(PrinterPortTest, TargetsThatCannotPrint) {
    for (const std::string& t : {std::string("/dev/no-such-printer"), dir.path(), file("no/such/dir/out.prn"),
                                 std::string("|"), std::string("|  ")}) {
        SCOPED_TRACE(t);
        target(t);
        EXPECT_NE(printer_port_status() & 0x39, PRN_SELECTED);
        EXPECT_NE(printer_port_write('x') & PRN_IO_ERROR, 0);
        printer_port_close();
    }
    EXPECT_FALSE(dir.exists("no"));
}

TEST_F(PrinterPortTest, ATargetThatAppearsWhileNotReadyIsReadyAtTheNextLook) {
    // The not-ready box reads the status again after each key: a printer
    // switched on (a FIFO that gets its reader) or a directory made in the
    // meantime must count from then on, within the same job.
    std::string fifo = file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = -1;
    struct Case {
        std::string target;
        std::function<void()> make_ready;
        std::string output;   // the file that receives the bytes, "" for the FIFO
    } cases[] = {
        {fifo, [&] { reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK); }, ""},
        {file("later/out.prn"), [&] { mkdir(file("later").c_str(), 0700); }, "later/out.prn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        target(c.target);
        EXPECT_NE(printer_port_status(), PRN_SELECTED);
        c.make_ready();
        EXPECT_EQ(printer_port_status(), PRN_SELECTED);
        EXPECT_EQ(send("ok"), PRN_SELECTED);
        EXPECT_EQ(printer_port_close(), 0);
        if (!c.output.empty()) {
            EXPECT_EQ(dir.read(c.output), (Bytes{'o', 'k'}));
        }
    }
    ASSERT_GE(reader, 0);
    char got[4] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 2);
    EXPECT_STREQ(got, "ok");
    close(reader);
}

TEST_F(PrinterPortTest, ACharacterDeviceWithoutPrinterLinesIsReady) {
    target("/dev/null");
    EXPECT_EQ(printer_port_status(), PRN_SELECTED);
    EXPECT_EQ(send("abc"), PRN_SELECTED);
    EXPECT_EQ(printer_port_close(), 0);
}

TEST_F(PrinterPortTest, ASpoolerGetsTheJobOnItsInput) {
    target("|cat > '" + file("spool.out") + "'");
    EXPECT_EQ(printer_port_status(), PRN_SELECTED);
    EXPECT_EQ(send("hello\x0C"), PRN_SELECTED);
    EXPECT_EQ(printer_port_close(), 0);   // waits for the spooler to finish
    EXPECT_EQ(dir.read("spool.out"), (Bytes{'h', 'e', 'l', 'l', 'o', 0x0C}));
}

TEST_F(PrinterPortTest, EscapeStopsTheWaitForASlowSpooler) {
    // The spooler takes its time; the user need not wait the whole spooler
    // wait at the end of the job: Escape ends it, and the caller's
    // (disarmed) abort state is left as it was.
    target("|sleep 3");
    EXPECT_EQ(send("x"), PRN_SELECTED);
    clock_set_virtual(true);
    kbd_script_reset();
    uint64_t start = clock_now_ms();
    kbd_script_push(KEY_ESC, start + 100);
    printer_port_close();
    uint64_t waited = clock_now_ms() - start;
    clock_set_virtual(false);
    EXPECT_LT(waited, 1000u);
    EXPECT_EQ(g_abort_armed, 0);
    EXPECT_EQ(g_user_abort, 0);
    EXPECT_FALSE(kbd_key_waiting());
    kbd_script_reset();
}

// A spooler that fails after it has read its job loses the job; the
// failure says how it ended, an exit status or a signal.
TEST_F(PrinterPortTest, ASpoolerThatFailsLosesTheJobAndSaysHow) {
    struct Case {
        const char* command;
        const char* reason;
    } cases[] = {
        {"|cat > /dev/null; exit 3", "the spooler ended with status 3"},
        {"|cat > /dev/null; kill -TERM $$", "the spooler was ended by signal 15 (Terminated)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        target(c.command);
        EXPECT_EQ(send("data"), PRN_SELECTED);
        EXPECT_EQ(printer_port_close(), -1);
        char reason[160];
        EXPECT_STREQ(printer_port_failure_text(printer_port_failure(), reason, sizeof reason), c.reason);
    }
}

TEST_F(PrinterPortTest, ASpoolerThatEndsEarlyIsAnIOError) {
    target("|exit 0");
    uint8_t status = PRN_SELECTED;
    // The command is gone before it reads anything: a byte soon fails.
    uint64_t give_up = clock_now_ms() + 10000;
    while (!(status & PRN_IO_ERROR) && clock_now_ms() < give_up) status = printer_port_write('x');
    EXPECT_EQ(status & PRN_IO_ERROR, PRN_IO_ERROR);
    EXPECT_EQ(printer_port_status() & PRN_IO_ERROR, PRN_IO_ERROR);
    EXPECT_EQ(printer_port_close(), -1);
    char reason[160];
    EXPECT_STREQ(printer_port_failure_text(printer_port_failure(), reason, sizeof reason),
                 "the spooler ended before it had taken the whole job");
}

// A spooler that ends with status 0 but never read its input has not
// printed the job, whether its end shows under the job (a write refused) or
// only at the job's end (the bytes it left in the pipe).
TEST_F(PrinterPortTest, ASpoolerThatLeavesItsInputUnreadLosesTheJob) {
    target("|exec 0<&-");
    send("data");
    EXPECT_EQ(printer_port_close(), -1);
    char reason[160];
    EXPECT_STREQ(printer_port_failure_text(printer_port_failure(), reason, sizeof reason),
                 "the spooler ended before it had taken the whole job");
    EXPECT_TRUE(printer_port_left_partial());
}

TEST_F(PrinterPortTest, AFullPipeIsWaitedForNotSpunOn) {
    // The spooler reads nothing for a while; 100 kB fill the pipe, and the
    // writes wait in poll until it starts reading.
    target("|sleep 1; cat > /dev/null");
    uint64_t start = clock_now_ms();
    std::clock_t cpu = std::clock();
    uint8_t status = PRN_SELECTED;
    for (int i = 0; i < 100000 && status == PRN_SELECTED; ++i) status = printer_port_write('x');
    EXPECT_EQ(status, PRN_SELECTED);
    EXPECT_GE(clock_now_ms() - start, 500u);
    EXPECT_LT(static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC, 0.5);
    EXPECT_EQ(printer_port_close(), 0);
}
