// The link commands when the calculator goes wrong, run as the real
// program: a receive that the calculator leaves in the middle ends (the
// tick limits and --wait), a variable whose file could not be read back is
// refused with its reason, a failure after the calculator answered is
// exit 1 with the link's word (3 only for a calculator that never spoke),
// a line gone away says so (exit 3), and a first header that fails says why nothing
// came.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_run.h"
#include "support/scripted_peer.h"
#include "support/sim_process.h"
#include "support/varfile_fixture.h"

namespace {

// A string variable of S whose entry (header and data) takes entry bytes.
Bytes string_entry(size_t entry) {
    size_t chars = entry - 9 - 2;
    Bytes data = {static_cast<uint8_t>(chars & 0xFF), static_cast<uint8_t>(chars >> 8)};
    data.resize(chars + 2, 'a');
    return fx_entry(12, "S", data);
}

struct CliFaults : ::testing::Test {
    FxDir dir, calc;
    SimProcess sim;
    const Bytes x = fx_entry(0, "X", fx_bytes(10, 7));
    void SetUp() override {
        ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built";
        calc.write("X.47N", fx_file(x));
    }
    void start(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--load", calc.path()};
        all.insert(all.end(), args.begin(), args.end());
        ASSERT_TRUE(sim.start("cli-faults", SIM_STORE | SIM_CONTROL, all)) << "vx47sim did not start";
    }
    // A receive into the test's folder while the calculator does what control says.
    CliRun receive(const std::vector<std::string>& options, const std::string& control) {
        std::vector<std::string> args = {"receive", "--port", sim.link};
        // A group file goes to its own folder.
        if (std::find(options.begin(), options.end(), "--group") == options.end()) args.insert(args.end(), {"--dir", "."});
        args.insert(args.end(), options.begin(), options.end());
        int tty = -1;
        CliChild c = cli_start_on_tty(args, dir.path(), "Waiting for the calculator", &tty);
        sim.tell(control);
        return cli_finish_on_tty(&c, tty, 30000);
    }
};

// The calculator's bytes for X: its header packet (11), the acknowledge of
// the PC's clear to send (4) and its data packet (16).
TEST_F(CliFaults, AReceiveThatTheCalculatorLeavesEnds) {
    struct Case {
        const char* what;
        const char* silent_after;
        std::vector<std::string> options;
        const char* says;
        bool x_stored;
    } cases[] = {
        {"one variable, then nothing", "31", {"--wait", "2"}, "stopped before the end of transmission", false},
        {"in the middle of a packet", "20", {"--wait", "2"}, "stopped in the middle of a packet", false},
        {"one variable, then nothing, watched", "31", {"--wait", "2", "--watch"},
         "stopped before the end of transmission", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink((dir.path() + "/X.47N").c_str());
        start({"--silent-after", c.silent_after});
        CliRun r = receive(c.options, "send X");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(dir.exists("X.47N"), c.x_stored) << r.out;
        sim.stop();
    }
}

// The calculator sends X and L2 and stops in the middle of L2's data (its
// header 11 bytes, the acknowledge 4, its data 16; L2's header 12, the
// acknowledge 4, then 5 bytes of its data): X was taken, and is stored
// only when watching. A line never names a file that was not written, nor
// reads as a success, and standard error says once what was dropped.
TEST_F(CliFaults, VariablesTakenButNotStoredSaySo) {
    calc.write("L2.47L", fx_file(fx_entry(4, "L2", fx_data(4, 3, 8))));
    const std::string dropped = "nothing of the transmission was stored";
    struct Case {
        std::vector<std::string> options;
        const char* out;
        std::string says;   // a line of standard error; "": none about what was dropped
        bool x_stored;
    } cases[] = {
        {{}, "X REAL Not stored\nL2 LIST Receive error\n", dropped + "; --watch keeps each variable that came whole",
         false},
        {{"--group", "G.47G"}, "X REAL Not stored\nL2 LIST Receive error\n", dropped + "\r\n", false},
        {{"--watch"}, "X REAL Done ./X.47N\nL2 LIST Receive error\n", "", true},
        {{"--json"},
         "{\"type\": \"result\", \"command\": \"receive\", \"name\": \"X\", \"kind\": \"REAL\", \"status\": "
         "\"Not stored\", \"code\": 2, \"path\": null, \"bytes\": null}\n",
         dropped, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "files" : c.options[0]);
        for (const char* f : {"X.47N", "G.47G"}) unlink((dir.path() + "/" + f).c_str());
        start({"--silent-after", "52"});
        std::vector<std::string> options = {"--wait", "5"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        CliRun r = receive(options, "send X L2");
        EXPECT_EQ(r.status, 1) << r.err;
        if (c.options.empty() || c.options[0] != "--json") {
            EXPECT_EQ(r.out, c.out) << r.err;
        } else {
            EXPECT_EQ(r.out.substr(0, std::string(c.out).size()), c.out) << r.err;
        }
        if (c.says.empty()) {
            EXPECT_EQ(r.err.find(dropped), std::string::npos) << r.err;
        } else {
            size_t at = r.err.find(c.says);
            EXPECT_NE(at, std::string::npos) << r.err;
            EXPECT_EQ(r.err.find(dropped, at + 1), std::string::npos) << "said twice: " << r.err;
        }
        EXPECT_EQ(dir.exists("X.47N"), c.x_stored);
        EXPECT_FALSE(dir.exists("G.47G"));
        sim.stop();
    }
}

TEST_F(CliFaults, AVariableWhoseFileCouldNotBeReadBackIsRefused) {
    const Bytes largest = string_entry(42942), too_large = string_entry(42943);
    struct Case {
        Bytes entry;
        int status;
        const char* word;
    } cases[] = {{largest, 0, "Done"}, {too_large, 1, "File too large"}};
    for (const Case& c : cases) {
        calc.write("S.47S", fx_file(c.entry));
        unlink((dir.path() + "/S.47S").c_str());
        start({});
        CliRun r = receive({"--wait", "20"}, "send S");
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out.find(std::string("S STRNG ") + c.word), 0u) << r.out << r.err;
        if (c.status == 0) {
            EXPECT_EQ(dir.read("S.47S").size(), 42999u);
            CliRun listed = cli_run({"list", "S.47S"}, dir.path());
            EXPECT_EQ(listed.status, 0) << listed.out << listed.err;
            EXPECT_EQ(listed.out.find("invalid"), std::string::npos) << listed.out;
        } else {
            EXPECT_FALSE(dir.exists("S.47S"));
            EXPECT_NE(r.err.find("43000 bytes"), std::string::npos) << r.err;
            Bytes refusal = {0x05, 0x36, 0x01, 0x00, 0x01, 0x01, 0x00};
            Bytes pc = sim.from_pc(4 + refusal.size());
            EXPECT_EQ(Bytes(pc.end() - 7, pc.end()), refusal) << sim.log_text();
        }
        sim.stop();
    }
}

// Each failure has its one reason: no line failure is added to what the
// answer itself showed (an empty image, a packet past the buffer).
TEST_F(CliFaults, ScreenFailuresAfterTheCalculatorAnsweredAreNotASilentLine) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* word;
        std::string why;   // on standard error; a device's reason follows its name
        bool of_device;
    } cases[] = {
        {"silence after the acknowledge", {"--silent-after", "4"}, "Receive error",
         "the calculator did not send in time, or the line failed", true},
        {"a cut data packet", {"--silent-after", "20"}, "Receive error",
         "the calculator did not send in time, or the line failed", true},
        {"a data packet too long", {"--screen-length", "50000"}, "Receive error",
         "a packet of 50000 bytes did not fit the 43000 bytes that can be received at once", true},
        {"a data packet one checksum too long", {"--screen-length", "42999"}, "Receive error",
         "a packet of 42999 bytes did not fit the 43000 bytes that can be received at once", true},
        {"an empty data packet", {"--screen-length", "0"}, "Receive error", "the calculator sent an empty screen image",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.args);
        CliRun r = cli_run({"screen", "--port", sim.link, "shot.tif"}, dir.path());
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, std::string("shot.tif TIFF ") + c.word + "\n") << r.err;
        EXPECT_EQ(r.err, "zevo47 screen: " + (c.of_device ? sim.link + ": " : std::string()) + c.why + "\n");
        EXPECT_FALSE(dir.exists("shot.tif"));
        sim.stop();
    }
}

TEST_F(CliFaults, ALineGoneAwayDuringSendOrScreenSaysSo) {
    dir.write("X.47N", fx_file(x));
    struct Case {
        std::vector<std::string> sim_args, command;
        size_t pc_bytes;   // what the PC has sent when the calculator goes
    } cases[] = {
        {{"--think", "8000"}, {"send", "X.47N"}, 11},
        {{"--silent-after", "4"}, {"screen", "shot.tif"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command[0]);
        start(c.sim_args);
        std::vector<std::string> args = {c.command[0], "--port", sim.link};
        args.insert(args.end(), c.command.begin() + 1, c.command.end());
        CliChild child = cli_start(args, dir.path());
        EXPECT_GE(sim.from_pc(c.pc_bytes).size(), c.pc_bytes);
        sim.stop();   // its line hangs up
        CliRun r = cli_finish(&child, 30000);
        EXPECT_EQ(r.status, 3) << r.err;   // the link can no longer be used
        EXPECT_NE(r.err.find("the line went away"), std::string::npos) << r.err;
    }
}

// A calculator played byte by byte on a pseudo-terminal of the test's own.
TEST(CliFirstHeader, AFirstHeaderThatFailsSaysWhyNothingWasReceived) {
    FxDir dir;
    struct Case {
        const char* what;
        Bytes bytes;
        const char* says;
    } cases[] = {
        {"a wrong checksum", wire_packet(0x85, 0x06, {0x0A, 0x00, 0x00, 0x01, 'X'}) + Bytes{}, "a packet had a wrong checksum"},
        {"cut", Bytes{0x85, 0x06, 0x05, 0x00, 0x0A, 0x00}, "the calculator stopped in the middle of a packet"},
        {"too long", Bytes{0x85, 0x06, 0x50, 0xC3}, "a packet of 50000 bytes did not fit"},
    };
    // The checksum of the first case spoilt.
    cases[0].bytes.back() ^= 0x01;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int master = -1, slave = -1;
        char name[256];
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        int tty = -1;
        CliChild child = cli_start_on_tty({"receive", "--port", name, "--dir", ".", "--wait", "20"}, dir.path(),
                                          "Waiting for the calculator", &tty);
        ASSERT_EQ(write(master, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
        CliRun r = cli_finish_on_tty(&child, tty, 30000);
        close(slave);
        close(master);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(std::string("No files were received: ") + c.says), std::string::npos) << r.err;
    }
}

// A receive into a folder that takes no new file says so before the
// calculator is let send (it would send everything for nothing): no
// permission, and a read-only file system (a bind mount made read-only in
// a mount namespace of the command's own) for --dir, the group's folder
// and the current folder.
TEST(CliReceiveFolder, AFolderThatTakesNoFileIsSaidBeforeTheCalculatorSends) {
    FxDir dir;
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    const std::string port = name;
    CliRun denied = cli_run({"receive", "--port", port, "--dir", "/sys/kernel", "--wait", "2"}, dir.path());
    EXPECT_EQ(denied.status, 1) << denied.err;
    EXPECT_EQ(denied.err, "zevo47 receive: /sys/kernel: Permission denied\n");
    struct Case {
        const char* cd;
        const char* options;
        const char* says;
    } cases[] = {
        {".", "--dir RO", "zevo47 receive: RO: Read-only file system\n"},
        {".", "--group RO/G.47G", "zevo47 receive: RO: Read-only file system\n"},
        {"RO", "", "zevo47 receive: .: Read-only file system\n"},
    };
    const std::string unshare = geteuid() == 0 ? "unshare -m" : "unshare -Urm";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::string script = "mkdir -p RO\nexec " + unshare +
                             " sh -c 'mount --bind RO RO 2>/dev/null && mount -o remount,bind,ro RO 2>/dev/null || exit 77;"
                             " cd \"$0\" && exec \"$@\"' " + c.cd + " \"$Z\" receive --port " + port + " --wait 2 " +
                             c.options + "\n";
        CliRun r = cli_shell(script, dir.path());
        if (r.status == 77) GTEST_SKIP() << "no read-only bind mount can be made here";
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err, c.says);
        EXPECT_EQ(r.out, "");
    }
    close(slave);
    close(master);
}

// A calculator that never sends is told with the time waited.
TEST(CliReceiveWait, NothingReceivedSaysHowLongItWaited) {
    FxDir dir;
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    for (const char* wait : {"1", "2"}) {
        CliRun r = cli_run({"receive", "--port", name, "--wait", wait}, dir.path());
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err, std::string("zevo47 receive: nothing received within ") + wait +
                             (wait[0] == '1' ? " second\n" : " seconds\n"));
    }
    close(slave);
    close(master);
}

}  // namespace
