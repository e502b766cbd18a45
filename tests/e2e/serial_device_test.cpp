// The real program in a tmux pane on serial devices as a Linux user has
// them: a device given as the first argument (remembered, shown in System
// Setup), a device that will not open (the reason on standard error and in
// the unavailable-port box), an adapter unplugged mid-transfer and
// plugged in again, found at the next port check, and a port shared over
// the network by ser2net whose server stops and starts again. The
// calculator is vx47sim on a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/lock_holder.h"
#include "support/missing_tool.h"
#include "support/ser2net_process.h"
#include "support/sim_process.h"
#include "support/tmux_driver.h"
#include "support/varfile_fixture.h"
#include "support/wait_for.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string quote(const std::string& s) { return "'" + s + "'"; }

// The n cells from column col of a captured row (UTF-8: a frame glyph is one cell).
std::string cells(const std::string& row, int col, int n) {
    size_t at = 0;
    auto skip_cell = [&] {
        ++at;
        while (at < row.size() && (static_cast<unsigned char>(row[at]) & 0xC0) == 0x80) ++at;
    };
    for (int c = 0; c < col && at < row.size(); ++c) skip_cell();
    size_t from = at;
    for (int c = 0; c < n && at < row.size(); ++c) skip_cell();
    return row.substr(from, at - from);
}

// A string variable of n characters.
Bytes string_data(size_t n) {
    Bytes d = {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)};
    for (size_t i = 0; i < n; ++i) d.push_back(static_cast<uint8_t>('A' + i % 26));
    return d;
}

constexpr int SEND_REAL = 8, SEND_STRING = 14;   // entries of the Send pull-down

struct SerialInTmux : ::testing::Test {
    FxDir data;
    TmuxSession pane;
    std::string settings;

    void SetUp() override {
        ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built (target vx47sim)";
        REQUIRE_TOOL(tmux_available(), "tmux");
        setenv("LC_ALL", "C.UTF-8", 1);
        settings = data.path() + "/settings";
    }
    void TearDown() override { tmux_stop(&pane); }

    // The program with its settings in the data directory, COM2 on com2
    // when given, else like COM3 and COM4 on a name that is no device, and
    // args (a device first, if any); its standard error goes to data/err.
    // It starts in cwd (default: data).
    bool start(const std::string& args, const std::string& com2 = "", const std::string& cwd = "") {
        std::string run = quote(ZEVO_BINARY_DIR "/zevo47") + " " + args + " --settings=" + quote(settings);
        for (int port = 2; port <= 4; ++port)
            run += " --com" + std::to_string(port) + "=" + quote(port == 2 && !com2.empty() ? com2 : data.path() + "/no-tty");
        run += " 2>" + quote(data.path() + "/err");
        if (!tmux_start_shell(&pane, run, 80, 25, {"LC_ALL=C.UTF-8"}, (cwd.empty() ? data.path() : cwd).c_str()))
            return false;
        return tmux_wait_for(pane, "F10-Exit");
    }
    bool press(const char* key, const std::string& shows, int timeout_ms = 10000) {
        tmux_keys(pane, {key}, 0);
        return tmux_wait_for(pane, shows, timeout_ms);
    }
    // Opens Send for the kind at index of its pull-down, marks every file
    // listed and starts; true once the screen shows `then`.
    ::testing::AssertionResult send_kind(int index, const std::string& then) {
        if (!press("F1", "GDatabase")) return ::testing::AssertionFailure() << "no Send pull-down";
        tmux_keys(pane, {"Home"}, 0);   // the pull-down keeps its bar where it was left
        for (int i = 0; i < index; ++i) tmux_keys(pane, {"Down"}, 0);
        if (!press("Enter", "Include")) return ::testing::AssertionFailure() << "no file list";
        if (!press("+", "\u25A0")) return ::testing::AssertionFailure() << "nothing marked";
        if (!press("F1", then)) return ::testing::AssertionFailure() << "no \"" << then << "\"";
        return ::testing::AssertionSuccess();
    }
    // Sends the Real files from the main bar and leaves the program: true
    // once A's row says Done and the program has ended well.
    ::testing::AssertionResult send_real_and_leave() {
        if (!send_kind(SEND_REAL, "view results")) return ::testing::AssertionFailure() << "no results";
        if (tmux_capture(pane).find("A        REAL    Done") == std::string::npos)
            return ::testing::AssertionFailure() << "A not sent";
        if (!press("Escape", "F1-Xmit") || !press("Escape", "F10-Exit")) return ::testing::AssertionFailure() << "no main bar";
        if (!leave()) return ::testing::AssertionFailure() << "did not end well";
        return ::testing::AssertionSuccess();
    }
    // Closes the unavailable-port box with a key.
    bool close_box() {
        tmux_keys(pane, {"Enter"}, 0);
        return tmux_wait_gone(pane, "COM PORT #1 is unavailable.");
    }
    bool leave() {
        if (!press("F10", " No ")) return false;
        tmux_keys(pane, {"Enter"});
        int status = -1;
        return tmux_wait_exit(pane, &status) && status == 0;
    }
};


TEST_F(SerialInTmux, ADeviceArgumentIsUsedRememberedAndShownInSetup) {
    data.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    SimProcess sim;
    ASSERT_TRUE(sim.start("e2e-serial", SIM_STORE));
    ASSERT_TRUE(start(quote(sim.link))) << tmux_capture(pane);
    ASSERT_TRUE(send_kind(SEND_REAL, "view results")) << tmux_capture(pane);
    EXPECT_NE(tmux_capture(pane).find("A        REAL    Done"), std::string::npos) << tmux_capture(pane);
    ASSERT_TRUE(press("Escape", "F1-Xmit"));
    ASSERT_TRUE(press("Escape", "F10-Exit"));
    ASSERT_TRUE(leave()) << tmux_capture(pane);
    const std::string file = slurp(settings);
    EXPECT_NE(file.find("COM1=" + sim.link + "\n"), std::string::npos) << file;
    EXPECT_EQ(file.substr(file.size() - 77, 8), std::string("KELPSET\0", 8));

    // Started again without it: COM1 is that device, in System Setup and on the line.
    ASSERT_TRUE(start("")) << tmux_capture(pane);
    ASSERT_TRUE(press("F5", "System Setup")) << tmux_capture(pane);
    ASSERT_TRUE(press("s", "Your Settings:")) << tmux_capture(pane);
    const std::string setup = tmux_capture(pane);
    const int link_cells = static_cast<int>(sim.link.size());
    EXPECT_EQ(cells(tmux_row(setup, 9), 22, 6 + link_cells), "COM1  " + sim.link) << setup;
    EXPECT_EQ(cells(tmux_row(setup, 16), 8, 32 + link_cells), "Use Serial Port COM1            " + sim.link) << setup;
    const std::string no_tty = data.path() + "/no-tty";
    const std::string shown = no_tty.size() <= 38 ? no_tty : "..." + no_tty.substr(no_tty.size() - 35);
    EXPECT_EQ(cells(tmux_row(setup, 17), 40, static_cast<int>(shown.size())), shown) << setup;
    ASSERT_TRUE(press("Escape", "F10-Exit"));
    ASSERT_TRUE(send_real_and_leave()) << tmux_capture(pane);
    EXPECT_EQ(slurp(data.path() + "/err"), "");
}

// Paths are the user's own text: a data directory and a device whose
// names are not ASCII are shown by their characters in System Setup and
// in the unavailable-port box (each UTF-8 byte was a calculator character).
TEST_F(SerialInTmux, PathsThatAreNotAsciiAreShownByTheirCharacters) {
    const std::string folder = data.path() + "/Donn\u00E9es", dir = folder + "/\u03B8", tty = folder + "/t\u00E9";
    ASSERT_TRUE(std::filesystem::create_directories(dir));
    const int dir_cells = static_cast<int>(data.path().size()) + 10;   // the scratch folder is ASCII
    ASSERT_TRUE(start(quote(data.path() + "/no-tty"), tty, dir)) << tmux_capture(pane);
    ASSERT_TRUE(press("F5", "System Setup")) << tmux_capture(pane);
    ASSERT_TRUE(press("s", "Your Settings:")) << tmux_capture(pane);
    const std::string setup = tmux_capture(pane);
    EXPECT_EQ(cells(tmux_row(setup, 13), 7, dir_cells + 1), dir + " ") << setup;
    EXPECT_NE(cells(tmux_row(setup, 17), 40, 38).find("/Donn\u00E9es/t\u00E9 "), std::string::npos) << setup;
    ASSERT_TRUE(press("2", "COM PORT #2 is unavailable.")) << tmux_capture(pane);
    const std::string box = tmux_capture(pane);
    EXPECT_NE(cells(tmux_row(box, 17), 22, 36).find("/Donn\u00E9es/t\u00E9: no such device"), std::string::npos) << box;
    tmux_keys(pane, {"Enter"}, 0);
    ASSERT_TRUE(tmux_wait_gone(pane, "COM PORT #2 is unavailable."));
    ASSERT_TRUE(press("Escape", "F10-Exit"));
    ASSERT_TRUE(leave()) << tmux_capture(pane);
}

// A pseudo-terminal of the test's own (its descriptors closed on exec).
struct TestPty {
    int master = -1;
    std::string path;
    TestPty() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) path = ptsname(master);
    }
    ~TestPty() { close(master); }
};

TEST_F(SerialInTmux, APortThatWillNotOpenSaysWhyOnStandardErrorAndInTheBox) {
    std::ofstream(data.path() + "/plain") << "not a line";
    // A pseudo-terminal that this test process holds with an flock, as
    // another serial program would.
    TestPty held_pty, locked_pty;
    ASSERT_FALSE(held_pty.path.empty());
    ASSERT_FALSE(locked_pty.path.empty());
    const std::string held = held_pty.path;
    int holder = open(held.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    std::string program;
    std::getline(std::ifstream("/proc/self/comm"), program);
    // A lock file naming a running program that does not have the line
    // open (a reused PID or a planted lock).
    const std::string locked = locked_pty.path;
    std::string below_dev = locked.substr(5);
    for (char& c : below_dev)
        if (c == '/') c = '_';
    const std::string lock = "/var/lock/LCK.." + below_dev;
    LockHolder sleeper;
    ASSERT_GT(sleeper.pid, 0);
    std::ofstream(lock) << sleeper.lock_text();
    const std::string me = "in use by PID " + std::to_string(getpid());
    const std::string it = "in use by PID " + std::to_string(sleeper.pid);
    struct Case {
        std::string device, reason, line, holder_line;
    } cases[] = {
        {"/nonexistent/ttyUSB9", "no such device", "/nonexistent/ttyUSB9: no such device", ""},
        {data.path() + "/plain", "not a terminal line", "", ""},
        {held, me + " (" + program + ")", held + ": " + me, "program: " + program},
        {locked,
         it + " (sleep), says the lock file " + lock +
             "; that program does not have the device open: remove the file if the lock is stale",
         locked + ": " + it, "stale? remove " + lock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        ASSERT_TRUE(start(quote(c.device))) << tmux_capture(pane);
        EXPECT_EQ(slurp(data.path() + "/err"), "zevo47: COM1 (" + c.device + ") is unavailable: " + c.reason + "\n");
        ASSERT_TRUE(press("F2", "to Individual Files")) << tmux_capture(pane);
        ASSERT_TRUE(press("Enter", "COM PORT #1 is unavailable.")) << tmux_capture(pane);
        const std::string box = tmux_capture(pane);
        const std::string detail = cells(tmux_row(box, 17), 22, 36);
        if (!c.line.empty()) {
            EXPECT_EQ(detail.substr(0, c.line.size()), c.line) << box;
        } else {
            EXPECT_EQ(detail.substr(detail.find_last_not_of(' ') + 1 - 26, 26), "plain: not a terminal line") << box;
        }
        EXPECT_EQ(cells(tmux_row(box, 16), 25, 27), "COM PORT #1 is unavailable.") << box;
        EXPECT_EQ(cells(tmux_row(box, 18), 27, 26), "Press any key to continue.") << box;
        // The holder's line, within the box: the program, the lock file to remove.
        EXPECT_EQ(cells(tmux_row(box, 19), 22, 36), c.holder_line + std::string(36 - c.holder_line.size(), ' ')) << box;
        ASSERT_TRUE(close_box());
        ASSERT_TRUE(leave()) << tmux_capture(pane);
    }
    std::filesystem::remove(lock);
    close(holder);
}

// The device is a link in the data directory that the test points at each
// simulator in turn, as udev names an adapter plugged in again. In each
// screen the line goes away under a job (which ends with its failure word)
// or between two jobs; while it is missing the screen's next job shows the
// unavailable-port box, and once it is back the next job finds it, with no
// trip through System Setup. Send and CopyDisplay do all of it in one visit
// of the screen; Receive starts its one job on entering, so it is entered again.
TEST_F(SerialInTmux, AnAdapterUnpluggedIsFoundAgainAtTheNextPortCheck) {
    FxDir calc;   // what the simulator's calculator holds, for Receive
    calc.write("LONG.47S", fx_single(12, "LONG", string_data(6000)));
    calc.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    data.write("LONG.47S", fx_single(12, "LONG", string_data(6000)));
    const std::string link = data.path() + "/ttyUSB";
    using Step = std::function<::testing::AssertionResult(SimProcess&)>;
    auto fail = [this](const std::string& what) { return ::testing::AssertionFailure() << what << "\n" << tmux_capture(pane); };
    auto ok = [] { return ::testing::AssertionSuccess(); };
    auto shows = [&](const char* key, const std::string& text, int timeout_ms = 10000) {
        return press(key, text, timeout_ms) ? ok() : fail("no \"" + text + "\" after " + key);
    };
    auto receive_to_files = [&](const std::string& then) {
        if (!press("F2", "to Individual Files")) return fail("no Receive pull-down");
        tmux_keys(pane, {"Home", "Down", "Down"}, 0);
        return shows("Enter", then);
    };
    // A key typed while the last copy still holds the line (its closing
    // pause) is dropped, as every key typed during a transfer: it is
    // pressed again until the screen shows what it does.
    auto key_until = [&](const char* key, const std::string& text) {
        for (int i = 0; i < 5; ++i)
            if (press(key, text, 3000)) return ok();
        return fail("no \"" + text + "\" after " + key);
    };
    auto key_until_box = [&](const char* key) { return key_until(key, "COM PORT #1 is unavailable."); };
    const std::string sent_row = "LONG     STRNG   ";
    struct Case {
        const char* screen;
        unsigned features;
        std::vector<std::string> first_load, again_load;
        Step cut;       // from the main menu: a job, the line gone, the job's end
        Step missing;   // the next job while the device is missing: the box
        Step again;     // the device back: the next job works
    } cases[] = {
        {"Send", SIM_STORE, {}, {},
         [&](SimProcess& sim) {
             auto sending = send_kind(SEND_STRING, "Sending");
             if (!sending) return fail(sending.message());
             sim.stop();   // unplugged while the string is on its way (about 6 s at 9600 baud)
             if (!tmux_wait_for(pane, "view results", 15000)) return fail("no results");
             if (tmux_capture(pane).find(sent_row + "Transmit error") == std::string::npos) return fail("no failure word");
             return shows("Escape", "F1-Xmit");
         },
         [&](SimProcess&) { return key_until_box("F1"); },
         [&](SimProcess& again) {
             auto sent = shows("F1", "view results", 15000);
             if (!sent) return sent;
             if (tmux_capture(pane).find(sent_row + "Done") == std::string::npos) return fail("not sent");
             if (slurp(again.store + "/LONG.47S").empty()) return fail("nothing stored: " + again.log_text());
             auto back = shows("Escape", "F1-Xmit");
             return back ? shows("Escape", "F10-Exit") : back;
         }},
        {"CopyDisplay", 0, {}, {},
         [&](SimProcess& sim) {
             if (!press("F3", "to TIFF File")) return fail("no CopyDisplay pull-down");
             tmux_keys(pane, {"Home", "Down", "Down"}, 0);
             auto copying = shows("Enter", "F1-Copy Display");
             if (copying) copying = shows("F1", "Press ENTER when");
             if (copying) copying = shows("Enter", "COPYDISP TIFF    Done");
             if (!copying) return copying;
             sim.stop();   // unplugged between two copies
             return ok();
         },
         [&](SimProcess&) { return key_until_box("F1"); },
         [&](SimProcess&) {
             auto copied = shows("F1", "Press ENTER when");
             if (copied) {
                 tmux_keys(pane, {"P", "2", "Space"}, 0);
                 copied = shows("Enter", "P2       TIFF    Done");
             }
             if (!copied) return copied;
             if (!data.exists("P2.TIF")) return fail("no P2.TIF");
             return key_until("Escape", "F10-Exit");
         }},
        {"Receive", SIM_CONTROL, {"--load", calc.path() + "/LONG.47S"}, {"--load", calc.path() + "/A.47N"},
         [&](SimProcess& sim) {
             auto ready = receive_to_files("READY for data...");
             if (!ready) return ready;
             sim.tell("send LONG");
             if (!tmux_wait_for(pane, "RECEIVING data...")) return fail("not receiving");
             sim.stop();   // unplugged while the string is on its way
             if (!tmux_wait_for(pane, "view results", 15000)) return fail("no results");
             // The PC's acknowledgement or its reading meets the gone line first.
             const std::string rows = tmux_capture(pane);
             if (rows.find(sent_row + "Transmit error") == std::string::npos &&
                 rows.find(sent_row + "Receive error") == std::string::npos)
                 return fail("no failure word");
             return shows("Escape", "F10-Exit");
         },
         [&](SimProcess&) { return receive_to_files("COM PORT #1 is unavailable."); },
         [&](SimProcess& again) {
             auto ready = receive_to_files("READY for data...");
             if (!ready) return ready;
             again.tell("send A");
             if (!tmux_wait_for(pane, "view results", 15000)) return fail("no results");
             if (tmux_capture(pane).find("A        REAL    Done") == std::string::npos) return fail("not received");
             if (!data.exists("A.47N")) return fail("no A.47N");
             return shows("Escape", "F10-Exit");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        unlink(link.c_str());
        SimProcess sim;
        ASSERT_TRUE(sim.start("e2e-serial", c.features, c.first_load));
        ASSERT_EQ(symlink(sim.link.c_str(), link.c_str()), 0);
        ASSERT_TRUE(start(quote(link))) << tmux_capture(pane);
        ASSERT_TRUE(c.cut(sim));

        // Not back yet: the port check says so, with the device and the reason.
        ASSERT_TRUE(c.missing(sim));
        EXPECT_NE(tmux_row(tmux_capture(pane), 17).find("/ttyUSB: no such device"), std::string::npos) << tmux_capture(pane);
        ASSERT_TRUE(close_box());

        // Plugged in again.
        SimProcess again;
        ASSERT_TRUE(again.start("e2e-serial", c.features, c.again_load));
        ASSERT_EQ(unlink(link.c_str()), 0);
        ASSERT_EQ(symlink(again.link.c_str(), link.c_str()), 0);
        ASSERT_TRUE(c.again(again));
        ASSERT_TRUE(leave()) << tmux_capture(pane);
    }
}

}  // namespace

#if ZEVO_NETWORK
// A calculator plugged into another machine, shared by ser2net as a raw
// TCP port and as RFC 2217, named by its address as the device argument:
// Send works over it; the server stopped in the middle of a send ends it
// with its failure word; while the server is down the next Xmit shows the
// unavailable-port box with the address and the reason, and once it is
// started again the next Xmit connects again and sends.
TEST_F(SerialInTmux, ANetworkPortSendsAndConnectsAgainAfterItsServerStops) {
    REQUIRE_TOOL(!ser2net_program().empty(), "ser2net");
    data.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    data.write("LONG.47S", fx_single(12, "LONG", string_data(6000)));   // about 6 s on the line
    struct Case {
        const char* stack;
        const char* scheme;
    } cases[] = {{"tcp", "tcp:"}, {"telnet(rfc2217)", "rfc2217://"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        SimProcess sim;
        ASSERT_TRUE(sim.start("e2e-net", SIM_STORE, {"--timeout", "1000"}));
        Ser2netProcess server;
        ASSERT_TRUE(server.start(c.stack, sim.link));
        const int port = server.port;
        const std::string device = std::string(c.scheme) + "127.0.0.1:" + std::to_string(port);
        ASSERT_TRUE(start(quote(device))) << tmux_capture(pane);
        ASSERT_TRUE(send_kind(SEND_REAL, "view results")) << tmux_capture(pane);
        EXPECT_NE(tmux_capture(pane).find("A        REAL    Done"), std::string::npos) << tmux_capture(pane);
        ASSERT_TRUE(press("Escape", "F1-Xmit"));
        ASSERT_TRUE(press("Escape", "F10-Exit"));

        ASSERT_TRUE(send_kind(SEND_STRING, "Sending")) << tmux_capture(pane);
        // The calculator said clear to send: the server goes down while the string is on its way.
        ASSERT_TRUE(wait_for(15000, [&] {
            std::string log = sim.log_text();
            size_t offered = log.find("offered LONG");
            return offered != std::string::npos && log.find(" CTS ", offered) != std::string::npos;
        })) << sim.log_text();
        server.stop();
        ASSERT_TRUE(tmux_wait_for(pane, "view results", 15000)) << tmux_capture(pane);
        // Whichever the link met first, the next byte out or the next answer in, says so.
        const std::string rows = tmux_capture(pane);
        EXPECT_TRUE(rows.find("LONG     STRNG   Transmit error") != std::string::npos ||
                    rows.find("LONG     STRNG   Receive error") != std::string::npos)
            << rows;
        ASSERT_TRUE(press("Escape", "F1-Xmit"));
        // A key typed while the failed file's closing pause holds the line is dropped: pressed again.
        bool boxed = false;
        for (int i = 0; i < 5 && !boxed; ++i) boxed = press("F1", "COM PORT #1 is unavailable.", 3000);
        ASSERT_TRUE(boxed) << tmux_capture(pane);
        EXPECT_NE(tmux_row(tmux_capture(pane), 17).find(device + ": refused"), std::string::npos) << tmux_capture(pane);
        ASSERT_TRUE(close_box());

        // Started again where it was, once the calculator gave up the broken packet.
        ASSERT_TRUE(wait_for(10000, [&] {
            std::string log = sim.log_text();
            return log.find("incomplete packet") != std::string::npos || log.find("exchange ended") != std::string::npos;
        })) << sim.log_text();
        ASSERT_TRUE(server.start(c.stack, sim.link, "9600n81", port)) << server.output();
        ASSERT_TRUE(press("F1", "view results", 15000)) << tmux_capture(pane);
        EXPECT_NE(tmux_capture(pane).find("LONG     STRNG   Done"), std::string::npos) << tmux_capture(pane);
        EXPECT_TRUE(wait_for(5000, [&] { return !slurp(sim.store + "/LONG.47S").empty(); })) << sim.log_text();
        ASSERT_TRUE(press("Escape", "F1-Xmit"));
        ASSERT_TRUE(press("Escape", "F10-Exit"));
        ASSERT_TRUE(leave()) << tmux_capture(pane);
        EXPECT_EQ(slurp(data.path() + "/err"), "");
        // Remembered as COM1's device, and shown so in System Setup at the next start.
        EXPECT_NE(slurp(settings).find("COM1=" + device + "\n"), std::string::npos) << slurp(settings);
        ASSERT_TRUE(start("")) << tmux_capture(pane);
        ASSERT_TRUE(press("F5", "System Setup")) << tmux_capture(pane);
        ASSERT_TRUE(press("s", "Your Settings:")) << tmux_capture(pane);
        EXPECT_EQ(cells(tmux_row(tmux_capture(pane), 9), 22, 6 + static_cast<int>(device.size())), "COM1  " + device)
            << tmux_capture(pane);
        ASSERT_TRUE(press("Escape", "F10-Exit"));
        ASSERT_TRUE(leave()) << tmux_capture(pane);
    }
}

// A network port whose server serves another client already: the program
// starts without waiting on it, and Send's port check finds the server
// turning it away: the unavailable-port box names the address and the
// reason, and nothing is sent; once the other client has gone, Send sends.
TEST_F(SerialInTmux, ANetworkPortInUseShowsTheBoxAndSendsOnceTheOtherClientHasGone) {
    REQUIRE_TOOL(!ser2net_program().empty(), "ser2net");
    data.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    SimProcess sim;
    ASSERT_TRUE(sim.start("e2e-net-busy", SIM_STORE));
    Ser2netProcess server;
    ASSERT_TRUE(server.start("tcp", sim.link));
    int other = tcp_connect_local(server.port);
    ASSERT_GE(other, 0);
    const std::string device = "tcp:127.0.0.1:" + std::to_string(server.port);
    ASSERT_TRUE(start(quote(device))) << tmux_capture(pane);
    // Send's pull-down and its Real entry.
    auto pick_real = [&] {
        if (!press("F1", "GDatabase")) return false;
        tmux_keys(pane, {"Home"}, 0);
        for (int i = 0; i < SEND_REAL; ++i) tmux_keys(pane, {"Down"}, 0);
        tmux_keys(pane, {"Enter"}, 0);
        return true;
    };
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        ASSERT_TRUE(pick_real()) << tmux_capture(pane);
        ASSERT_TRUE(tmux_wait_for(pane, "COM PORT #1 is unavailable.")) << tmux_capture(pane);
        EXPECT_EQ(cells(tmux_row(tmux_capture(pane), 17), 22, static_cast<int>(device.size()) + 8), device + ": in use")
            << tmux_capture(pane);
        ASSERT_TRUE(close_box());
    }
    EXPECT_TRUE(std::filesystem::is_empty(sim.store)) << sim.log_text();

    // The server frees the port once it has seen the other client go.
    close(other);
    bool listed = false;
    for (int i = 0; i < 5 && !listed; ++i) {
        ASSERT_TRUE(pick_real()) << tmux_capture(pane);
        listed = tmux_wait_for(pane, "Include", 3000);
        if (!listed) {
            ASSERT_TRUE(close_box()) << tmux_capture(pane);
        }
    }
    ASSERT_TRUE(listed) << tmux_capture(pane);
    ASSERT_TRUE(press("+", "\u25A0")) << tmux_capture(pane);
    ASSERT_TRUE(press("F1", "view results")) << tmux_capture(pane);
    EXPECT_NE(tmux_capture(pane).find("A        REAL    Done"), std::string::npos) << tmux_capture(pane);
    EXPECT_TRUE(wait_for(5000, [&] { return !slurp(sim.store + "/A.47N").empty(); })) << sim.log_text();
    ASSERT_TRUE(press("Escape", "F1-Xmit"));
    ASSERT_TRUE(press("Escape", "F10-Exit"));
    ASSERT_TRUE(leave()) << tmux_capture(pane);
    EXPECT_EQ(slurp(data.path() + "/err"), "");
}

// Escape while System Setup connects COM2 to a network port whose server
// took the connection but never answers the COM-PORT-OPTION ends the wait
// at once: the unavailable-port box says it was stopped, and COM1 is kept.
TEST_F(SerialInTmux, EscapeEndsTheWaitForANetworkServersAnswer) {
    data.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    int port = 0;
    int listener = tcp_listen_local(1, &port);
    ASSERT_GE(listener, 0);
    const std::string device = "rfc2217://127.0.0.1:" + std::to_string(port);
    SimProcess sim;
    ASSERT_TRUE(sim.start("e2e-net-silent", SIM_STORE));
    ASSERT_TRUE(start(quote(sim.link), device)) << tmux_capture(pane);
    ASSERT_TRUE(press("F5", "System Setup")) << tmux_capture(pane);
    ASSERT_TRUE(press("s", "Your Settings:")) << tmux_capture(pane);
    tmux_keys(pane, {"2"}, 0);
    // Its first Telnet bytes show that the program waits for the answers.
    int conn = tcp_accept_heard(listener, 10000);
    ASSERT_GE(conn, 0);
    ASSERT_TRUE(press("Escape", "COM PORT #2 is unavailable.")) << tmux_capture(pane);
    EXPECT_EQ(cells(tmux_row(tmux_capture(pane), 17), 22, static_cast<int>(device.size()) + 9), device + ": stopped")
        << tmux_capture(pane);
    tmux_keys(pane, {"Enter"}, 0);
    ASSERT_TRUE(tmux_wait_gone(pane, "COM PORT #2 is unavailable.")) << tmux_capture(pane);
    EXPECT_EQ(cells(tmux_row(tmux_capture(pane), 9), 22, 4), "COM1") << tmux_capture(pane);
    ASSERT_TRUE(press("Escape", "F10-Exit"));
    ASSERT_TRUE(send_real_and_leave()) << tmux_capture(pane);
    close(conn);
    close(listener);
}
#endif
