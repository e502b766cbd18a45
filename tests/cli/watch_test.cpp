// The commands that go on until they are told to stop, run as the real
// program against the simulated calculator: receive --watch stores
// transmission after transmission and ends with 0 when told to stop (or
// after --count of them, or --wait seconds of silence); screen --every
// makes numbered copies. And screen checks its output before it asks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_run.h"
#include "support/scripted_peer.h"
#include "support/sim_process.h"
#include "support/varfile_fixture.h"

namespace {

// How many screen requests the PC made.
int screen_requests(const SimProcess& sim) {
    int n = 0;
    for (const SimLoggedPacket& p : sim.packets())
        if (p.from_pc && p.bytes.size() >= 2 && p.bytes[1] == 0x6D) ++n;
    return n;
}

struct CliWatch : ::testing::Test {
    FxDir dir, calc;
    SimProcess sim;
    const Bytes x = fx_entry(0, "X", fx_bytes(10, 7)), l2 = fx_entry(4, "L2", fx_data(4, 52, 8));
    void SetUp() override {
        ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built";
        calc.write("X.47N", fx_file(x));
        calc.write("L2.47L", fx_file(l2));
        ASSERT_TRUE(sim.start("cli-watch", SIM_STORE | SIM_CONTROL, {"--load", calc.path()}));
    }
    // Starts a receive --watch with extra options; gives the child, its terminal in *tty.
    CliChild watch(const std::vector<std::string>& options, int* tty) {
        std::vector<std::string> args = {"receive", "--port", sim.link, "--dir", ".", "--watch"};
        args.insert(args.end(), options.begin(), options.end());
        return cli_start_on_tty(args, dir.path(), "Waiting for the calculator", tty);
    }
    // The calculator sends line's variables; gives once the command waits for the next transmission.
    bool sends_and_is_waited_for(int tty, const std::string& line) {
        sim.tell(line);
        std::string seen;
        while (seen.find("Receiving") == std::string::npos && cli_read_tty(tty, &seen, 10000)) {
        }
        while (seen.find("Waiting for the calculator", seen.find("Receiving")) == std::string::npos &&
               cli_read_tty(tty, &seen, 10000)) {
        }
        return seen.find("Waiting for the calculator", seen.find("Receiving")) != std::string::npos;
    }
};

TEST_F(CliWatch, ReceiveWatchStoresTransmissionAfterTransmissionUntilToldToStop) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        int signal;   // sent once both transmissions are stored; 0: the command ends by itself
    } cases[] = {
        {"--count 2", {"--count", "2"}, 0},
        {"SIGTERM", {}, SIGTERM},
        {"Ctrl-C", {}, SIGINT},
        {"--wait 2", {"--wait", "2"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : {"X.47N", "L2.47L"}) unlink((dir.path() + "/" + f).c_str());
        int tty = -1;
        CliChild child = watch(c.options, &tty);
        ASSERT_GT(child.pid, 0);
        EXPECT_TRUE(sends_and_is_waited_for(tty, "send X"));
        // The first transmission's file is there while the command goes on.
        EXPECT_EQ(fx_section(dir.read("X.47N")), x);
        if (c.options.empty() || c.options[0] != "--count") {
            EXPECT_TRUE(sends_and_is_waited_for(tty, "send L2"));
        } else {
            sim.tell("send L2");
        }
        if (c.signal) kill(child.pid, c.signal);
        CliRun r = cli_finish_on_tty(&child, tty, 30000);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "X REAL Done ./X.47N\nL2 LIST Done ./L2.47L\n");
        EXPECT_EQ(fx_section(dir.read("L2.47L")), l2);
    }
}

// Watching, a variable's line (text or JSON) comes as soon as it is
// stored, while the transmission goes on: the calculator sends X (31
// bytes) and then nothing, no end of transmission, and X's line is out.
TEST_F(CliWatch, EachVariablesLineComesAsSoonAsItIsStored) {
    for (bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "text");
        unlink((dir.path() + "/X.47N").c_str());
        sim.stop();
        ASSERT_TRUE(sim.start("cli-watch", SIM_STORE | SIM_CONTROL, {"--load", calc.path(), "--silent-after", "31"}));
        int tty = -1;
        CliChild child = watch(json ? std::vector<std::string>{"--json"} : std::vector<std::string>{}, &tty);
        ASSERT_GT(child.pid, 0);
        sim.tell("send X");
        const std::string line = json ? "\"name\": \"X\", \"kind\": \"REAL\", \"status\": \"Done\", \"code\": 0, "
                                        "\"path\": \"./X.47N\", \"bytes\": " + std::to_string(fx_file(x).size()) + "}\n"
                                      : "X REAL Done ./X.47N\n";
        EXPECT_TRUE(cli_wait_output(&child, [&](const CliRun& r) { return r.out.find(line) != std::string::npos; },
                                    20000))
            << child.run.out;
        EXPECT_EQ(fx_section(dir.read("X.47N")), x);
        kill(child.pid, SIGINT);   // in the middle of the transmission
        CliRun r = cli_finish_on_tty(&child, tty, 30000);
        EXPECT_EQ(r.status, 130) << r.err;
        EXPECT_EQ(fx_section(dir.read("X.47N")), x);
    }
}

TEST_F(CliWatch, ScreenEveryMakesNumberedCopies) {
    CliRun r = cli_run({"screen", "--port", sim.link, "--every", "1", "--count", "3", "shot.png"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("./shot-001.png PNG Done"), 0u) << r.out;
    for (const char* f : {"shot-001.png", "shot-002.png", "shot-003.png"}) EXPECT_TRUE(dir.exists(f)) << f;
    EXPECT_FALSE(dir.exists("shot-004.png"));
    EXPECT_EQ(screen_requests(sim), 3);

    // Without a count it goes on until told to stop, and a stop while it waits is its end.
    // A copy takes its request and the pause after it; the stop comes while
    // the command waits for the next.
    CliChild every = cli_start({"screen", "--port", sim.link, "--every", "4", "more.tif"}, dir.path());
    EXPECT_TRUE(cli_wait_output(&every, [](const CliRun& run) { return run.out.find("more-002.tif") != std::string::npos; },
                                20000));
    kill(every.pid, SIGTERM);
    CliRun stopped = cli_finish(&every, 20000);
    EXPECT_EQ(stopped.status, 0) << stopped.err;
    EXPECT_TRUE(dir.exists("more-002.tif"));
}

// Not to overwrite, a series of copies takes the numbers after the highest
// its folder holds (in any case), so that it goes on in the order the
// copies were taken; a single copy's new name keeps the whole name (no
// calculator's 8 characters for an image of this system).
TEST_F(CliWatch, ScreenRenameGoesOnWithTheSeries) {
    struct Case {
        std::vector<std::string> present, args, made;
    } cases[] = {
        {{"lesson-001.png"}, {"--every", "1", "--count", "2", "lesson.png"}, {"lesson-002.png", "lesson-003.png"}},
        {{"s-001.png", "S-003.PNG"}, {"--every", "1", "--count", "2", "s.png"}, {"s-004.png", "s-005.png"}},
        {{"longername.png"}, {"longername.png"}, {"longername1.png"}},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const std::string sub = "c" + std::to_string(i++);
        ASSERT_EQ(mkdir((dir.path() + "/" + sub).c_str(), 0755), 0);
        for (const std::string& f : c.present) dir.write(sub + "/" + f, {1, 2, 3});
        std::vector<std::string> args = {"screen", "--port", sim.link, "--on-exists", "rename"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CliRun r = cli_run(args, dir.path() + "/" + sub);
        EXPECT_EQ(r.status, 0) << r.err;
        std::string lines;
        // The numbered files are the command's names in the folder (./), a renamed OUT keeps its spelling.
        for (const std::string& f : c.made) lines += (c.args.size() > 1 ? "./" : "") + f + " PNG Done\n";
        EXPECT_EQ(r.out, lines);
        std::vector<std::string> names = c.present;
        names.insert(names.end(), c.made.begin(), c.made.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(dir.names(sub), names);
        for (const std::string& f : c.present) EXPECT_EQ(dir.read(sub + "/" + f), (Bytes{1, 2, 3})) << f;
    }
}

TEST_F(CliWatch, ScreenChecksItsOutputBeforeItAsks) {
    dir.write("taken.tif", {1, 2, 3});
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"no/such/dir/shot.tif"}, "no/such/dir"},
        {{"taken.tif"}, "exists"},
        {{"--every", "1", "--count", "2", "no/such/dir/shot.tif"}, "no/such/dir"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"screen", "--port", sim.link};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CliRun r = cli_run(args, dir.path());
        EXPECT_EQ(r.status, 1) << c.args.back() << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(screen_requests(sim), 0) << sim.log_text();
    EXPECT_EQ(dir.read("taken.tif"), (Bytes{1, 2, 3}));
}

}  // namespace
