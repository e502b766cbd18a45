// ports_test.cpp: `zevo47 ports` run as the real program beside another
// program's line: a pseudo-terminal with bytes waiting for that program and
// settings of its own. The listing must leave the line exactly as it was
// (waiting input, settings, modem lines where a pseudo-terminal shows
// them) and say who holds a line from its locks alone.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/cli_run.h"
#include "support/lock_holder.h"
#include "support/ser2net_process.h"
#include "support/varfile_fixture.h"

namespace {

// Another program's line: a pseudo-terminal at 38400 baud, 7E2, with bytes waiting.
struct OtherLine {
    int master = -1, slave = -1;
    std::string path, lock;
    termios settings{};
    Bytes waiting = fx_bytes(34, 0x30);

    OtherLine() {
        char name[256];
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        path = name;
        std::string below_dev = path.substr(5);
        for (char& c : below_dev)
            if (c == '/') c = '_';
        lock = "/var/lock/LCK.." + below_dev;
        std::filesystem::remove_all(lock);
        tcgetattr(slave, &settings);
        cfmakeraw(&settings);
        settings.c_cflag = (settings.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB | CSTOPB;
        cfsetispeed(&settings, B38400);
        cfsetospeed(&settings, B38400);
        tcsetattr(slave, TCSANOW, &settings);
        tcgetattr(slave, &settings);
        if (write(master, waiting.data(), waiting.size()) != static_cast<ssize_t>(waiting.size())) path.clear();
    }
    ~OtherLine() {
        std::filesystem::remove_all(lock);
        close(slave);
        close(master);
    }
    // Checks that the line is as it was: settings, and every waiting byte still there.
    void expect_untouched() const {
        termios now{};
        ASSERT_EQ(tcgetattr(slave, &now), 0);
        EXPECT_EQ(now.c_cflag, settings.c_cflag);
        EXPECT_EQ(now.c_iflag, settings.c_iflag);
        EXPECT_EQ(now.c_oflag, settings.c_oflag);
        EXPECT_EQ(now.c_lflag, settings.c_lflag);
        EXPECT_EQ(cfgetispeed(&now), B38400);
        EXPECT_EQ(std::memcmp(now.c_cc, settings.c_cc, sizeof now.c_cc), 0);
        int queued = -1;
        ASSERT_EQ(ioctl(slave, FIONREAD, &queued), 0);
        EXPECT_EQ(queued, static_cast<int>(waiting.size())) << "waiting input was thrown away";
    }
};

TEST(Ports, ListingALineLeavesItAsItWas) {
    FxDir dir;
    OtherLine other;
    ASSERT_FALSE(other.path.empty());
    int modem_before = 0;
    bool modem_lines = ioctl(other.slave, TIOCMGET, &modem_before) == 0;   // a pseudo-terminal may have none
    CliRun r = cli_run({"ports", other.path}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, other.path + " available\n  pseudo-terminal\n");
    other.expect_untouched();
    if (modem_lines) {
        int modem_after = 0;
        ASSERT_EQ(ioctl(other.slave, TIOCMGET, &modem_after), 0);
        EXPECT_EQ(modem_after, modem_before);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(other.lock))) << "a lock file was made";
}

// The name of this process's program, as the system gives it.
std::string own_program() {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// A holder named by a lock file is told with the file, and one that does
// not have the line open (a PID reused since, or a planted lock: `sleep`
// here) with the advice to remove it; its lock is honoured all the same.
TEST(Ports, TheHolderComesFromTheLocksAndWhatIsNoLineIsSaid) {
    FxDir dir;
    OtherLine flocked, lock_filed, bad_lock, stale;
    ASSERT_EQ(flock(flocked.slave, LOCK_EX), 0);
    std::ofstream(lock_filed.lock) << "      " << getpid() << "\n";
    ASSERT_EQ(mkfifo(bad_lock.lock.c_str(), 0666), 0);
    LockHolder sleeper;
    ASSERT_GT(sleeper.pid, 0);
    const std::string pid_line = sleeper.lock_text();
    std::ofstream(stale.lock) << pid_line;
    mkdir((dir.path() + "/SUB").c_str(), 0755);
    const std::string me = "in use by PID " + std::to_string(getpid()) + " (" + own_program() + ")";
    const std::string stale_why = "in use by PID " + std::to_string(sleeper.pid) + " (sleep), says the lock file " +
                                  stale.lock +
                                  "; that program does not have the device open: remove the file if the lock is stale";
    struct Case {
        std::string device, says;
    } cases[] = {
        {flocked.path, flocked.path + " unavailable: " + me + "\n"},
        {lock_filed.path, lock_filed.path + " unavailable: " + me + ", says the lock file " + lock_filed.lock + "\n"},
        {stale.path, stale.path + " unavailable: " + stale_why + "\n"},
        {bad_lock.path, bad_lock.path + " unavailable: the lock file " + bad_lock.lock + " is a FIFO, not a lock file"},
        {"/dev/null", "/dev/null unavailable: not a terminal line\n"},
        {dir.path() + "/SUB", dir.path() + "/SUB unavailable: not a terminal line\n"},
        {dir.path() + "/NONE", dir.path() + "/NONE unavailable: no such device\n"},
    };
    for (const Case& c : cases) {
        CliRun r = cli_run({"ports", c.device}, dir.path(), "");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind(c.says, 0), 0u) << r.out;
    }
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    CliRun send = cli_run({"send", "--port", stale.path, "A.47N"}, dir.path());
    EXPECT_EQ(send.status, 3) << send.err;
    EXPECT_EQ(send.err, "zevo47 send: " + stale.path + ": " + stale_why + "\n");
    std::ifstream kept(stale.lock);
    std::string kept_line;
    std::getline(kept, kept_line);
    EXPECT_EQ(kept_line + "\n", pid_line);   // honoured, left as it was
    for (const OtherLine* line : {&flocked, &lock_filed, &bad_lock, &stale}) line->expect_untouched();
}

TEST(Ports, ANetworkAddressIsNoLocalDeviceToListAndNothingConnects) {
    FxDir dir;
    OtherLine other;
    ASSERT_FALSE(other.path.empty());
    // A server that would take a client: the listing must not connect to it.
    int listening_port = 0;
    int listener = tcp_listen_local(4, &listening_port);
    ASSERT_GE(listener, 0);
    const std::string port = std::to_string(listening_port);
    const std::string tail = ": a network address is not a local device to list "
                             "(its server is reached only when a command uses the port)\n";
    for (const std::string& address : {"tcp:127.0.0.1:" + port, "tcp://127.0.0.1:" + port,
                                      "rfc2217://[::1]:" + port, "RFC2217:localhost:" + port}) {
        SCOPED_TRACE(address);
        // The devices beside it are listed all the same.
        CliRun r = cli_run({"ports", address, other.path}, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, other.path + " available\n  pseudo-terminal\n");
        EXPECT_EQ(r.err, "zevo47 ports: " + address + tail);
    }
    pollfd p{listener, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0) << "the listing connected to the server";
    close(listener);
}

}  // namespace
