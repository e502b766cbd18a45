// The serial line as a Linux device: why a device will not open (missing,
// no permission, not a terminal line, held by another program), the locks
// that keep it ours while it is open, a line that hangs up mid-transfer and
// comes back, and pacing on a line whose transmit queue always reads empty.
// Everything runs on pseudo-terminals and files with the real clock.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/result.h"
#include "core/link_line.h"
#include "core/serial.h"
#include "platform/clock.h"
#include "platform/serial_fault.h"
#include "platform/serial_lock.h"
#include "platform/serial_port.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A pseudo-terminal whose slave side plays the serial device.
struct Pty {
    int master = -1;
    std::string slave;
    bool open() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        char name[256];
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0)
            return false;
        slave = name;
        return true;
    }
    void close_master() {
        if (master >= 0) ::close(master);
        master = -1;
    }
    ~Pty() { close_master(); }
};

// A child process that holds the device (an flock on it, or only a lock
// file naming it) until the test lets it go.
struct Holder {
    pid_t pid = -1;
    int stay = -1;   // closing it ends the child
    // The child's program name is "line-holder"; it opens the device when
    // asked (and takes its flock), or holds nothing of it.
    bool start(const std::string& device, bool with_flock, bool opens = false) {
        int ready[2], hold[2];
        if (pipe(ready) != 0 || pipe(hold) != 0) return false;
        pid = fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            prctl(PR_SET_NAME, "line-holder");
            if (with_flock || opens) {
                int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
                if (fd < 0 || (with_flock && flock(fd, LOCK_EX) != 0)) _exit(1);
            }
            char c = 'R';
            if (write(ready[1], &c, 1) != 1) _exit(1);
            while (read(hold[0], &c, 1) > 0) {
            }
            _exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        stay = hold[1];
        char c = 0;
        bool ok = pid > 0 && read(ready[0], &c, 1) == 1 && c == 'R';
        ::close(ready[0]);
        return ok;
    }
    ~Holder() {
        if (stay >= 0) ::close(stay);
        if (pid > 0) waitpid(pid, nullptr, 0);
    }
};

// The PID of a process that has ended and been reaped.
pid_t gone_pid() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

// The errno with which another user's program fails to open path (0 when
// it opens): as root the attempt is made by a child that has become nobody.
int open_errno_of_another_user(const std::string& path) {
    auto attempt = [&] {
        int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        return fd >= 0 ? 0 : errno;
    };
    if (geteuid() != 0) return attempt();
    pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
        _exit(attempt());
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string pid_text(pid_t pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(pid));
    return text;
}

struct SerialDeviceTest : ::testing::Test {
    std::string dir;
    Pty pty;
    Link* link = nullptr;   // the line opened by open_device
    SerialFault fault{};    // why the last open_device failed
    // Opens device as the link would (the line held so far is closed first): 0 or -1.
    int open_device(const std::string& device) {
        close_link();
        fault = SerialFault{};
        link = link_open(device.c_str(), &fault);
        return link ? 0 : -1;
    }
    void close_link() {
        link_close(link);
        link = nullptr;
    }
    void SetUp() override {
        clock_set_virtual(false);
        char tmpl[] = "/tmp/zevo47-serial-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        serial_lock_set_dir(dir.c_str());
        ASSERT_TRUE(pty.open());
    }
    void TearDown() override {
        close_link();
        serial_lock_set_dir("/var/lock");
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string lock_file(const std::string& device) const {
        char name[256];
        EXPECT_EQ(serial_lock_name(device.c_str(), name, sizeof name), 0);
        return dir + "/" + name;
    }
    // The brief line of the fault that opening path gives.
    std::string device_line(const std::string& path) {
        if (open_device(path) == 0) return "opened";
        char line[80];
        return serial_fault_line(path.c_str(), &fault, 36, line, sizeof line);
    }
};

TEST_F(SerialDeviceTest, DevicesThatAreNoTerminalLineSayWhy) {
    std::ofstream(dir + "/file") << "not a line";
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        SerialFaultKind kind;
        std::string line;
    } cases[] = {
        {"/nonexistent/ttyQ", SERIAL_FAULT_NO_DEVICE, "/nonexistent/ttyQ: no such device"},
        {"/dev/null", SERIAL_FAULT_NOT_TTY, "/dev/null: not a terminal line"},
        {dir + "/file", SERIAL_FAULT_NOT_TTY, "...-serial-XXXXXX/file: not a terminal line"},
        {dir + "/fifo", SERIAL_FAULT_NOT_TTY, ""},
        {dir, SERIAL_FAULT_NOT_TTY, ""},
        {"/nonexistent/a/very/long/path/to/the/ttyUSB0", SERIAL_FAULT_NO_DEVICE, "...th/to/the/ttyUSB0: no such device"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.path);
        SerialFault f = serial_fault_of_path(c.path.c_str());
        EXPECT_EQ(f.kind, c.kind);
        std::string line = device_line(c.path);
        EXPECT_LE(line.size(), 36u);
        // The scratch directory's name is random: compare the fixed parts.
        if (c.line.find("XXXXXX") != std::string::npos) {
            EXPECT_EQ(line.substr(0, 3), "...");
            EXPECT_EQ(line.substr(line.size() - 26), "/file: not a terminal line");
        } else if (!c.line.empty()) {
            EXPECT_EQ(line, c.line);
        }
    }
}

TEST_F(SerialDeviceTest, PermissionDeniedNamesTheGroupToJoin) {
    if (geteuid() != 0) {
        // Without root the device cannot be given to another group: take
        // away our own access instead.
        ASSERT_EQ(chmod(pty.slave.c_str(), 0), 0);
        SerialFault f = serial_fault_of_path(pty.slave.c_str());
        EXPECT_EQ(f.kind, SERIAL_FAULT_PERMISSION);
        EXPECT_STREQ(f.group, "");
        return;
    }
    // The device belongs to root:dialout, 0660, as a USB adapter's does; a
    // child that has become nobody tries it.
    const group* dialout = getgrnam("dialout");
    gid_t gid = dialout ? dialout->gr_gid : 20;
    std::string name = dialout ? dialout->gr_name : "";
    ASSERT_EQ(chown(pty.slave.c_str(), 0, gid), 0);
    ASSERT_EQ(chmod(pty.slave.c_str(), 0660), 0);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    if (child == 0) {
        ::close(out[0]);
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        SerialFault f = serial_fault_of_path(pty.slave.c_str());
        char full[300], line[80];
        serial_fault_text(&f, false, full, sizeof full);
        serial_fault_line("/dev/ttyUSB0", &f, 36, line, sizeof line);
        std::string report = std::to_string(f.kind) + "|" + f.group + "|" + full + "|" + line;
        if (write(out[1], report.data(), report.size()) < 0) _exit(1);
        _exit(0);
    }
    ::close(out[1]);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not become nobody";
    if (name.empty()) GTEST_SKIP() << "no group 20 by name on this machine";
    EXPECT_EQ(report, std::to_string(SERIAL_FAULT_PERMISSION) + "|dialout|" +
                          "permission denied; the device belongs to the group dialout: join it "
                          "(sudo usermod -aG dialout $USER) and log in again|" +
                          "/dev/ttyUSB0: not in group dialout");
}

// The holder is named with its program, and one read from a lock file with
// that file, so that a person can tell a lock whose program does not use
// the line and knows what to remove. The lock of a running program is
// honoured all the same.
TEST_F(SerialDeviceTest, ALineHeldByAnotherProgramIsInUseByItsPid) {
    struct Case {
        const char* what;
        bool flock_it, lock_file, opens;
        std::string full_after;   // the full reason after "in use by PID n (line-holder)"; LOCK: the lock file
        const char* holder_line;  // how the box's holder line starts
    } cases[] = {
        {"flock on the device", true, false, false, "", "program: line-holder"},
        {"a lock file of a running program that has the device open", false, true, true, ", says the lock file LOCK",
         "lock file ..."},
        {"a lock file of a running program that does not have the device open", false, true, false,
         ", says the lock file LOCK; that program does not have the device open: remove the file if the lock is stale",
         "stale? remove ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Holder holder;
        ASSERT_TRUE(holder.start(pty.slave, c.flock_it, c.opens));
        const std::string lock = lock_file(pty.slave);
        if (c.lock_file) std::ofstream(lock) << pid_text(holder.pid);
        SerialFault f{};
        EXPECT_EQ(serial_port_open_tty(pty.slave.c_str(), &f), nullptr);
        EXPECT_EQ(f.kind, SERIAL_FAULT_IN_USE);
        EXPECT_EQ(f.pid, holder.pid);
        const std::string pid = "in use by PID " + std::to_string(holder.pid);
        char text[700];
        EXPECT_EQ(std::string(serial_fault_text(&f, false, text, sizeof text)),
                  pid + " (line-holder)" + std::regex_replace(c.full_after, std::regex("LOCK"), lock));
        char line[80];
        EXPECT_EQ(std::string(serial_fault_line("/dev/ttyUSB0", &f, 36, line, sizeof line)), "/dev/ttyUSB0: " + pid);
        // The scratch folder's long name is cut; the lock file's own name stays whole.
        std::string shown = serial_fault_holder_line(&f, 36, line, sizeof line);
        EXPECT_EQ(shown.rfind(c.holder_line, 0), 0u) << shown;
        EXPECT_LE(shown.size(), 36u);
        // A lock file that was there stays as it was.
        if (c.lock_file) {
            EXPECT_EQ(lock.substr(lock.rfind('/')), shown.substr(shown.rfind('/'))) << shown;
            EXPECT_EQ(read_file(lock), pid_text(holder.pid));
        }
        std::filesystem::remove(lock);
    }
}

// The box's holder line: the program and the lock file to remove, the path
// whole before the program, cut at its start only when it does not fit alone.
TEST(SerialFaultText, TheHolderLineNamesTheProgramAndTheLockFileToRemove) {
    struct Case {
        const char* program;
        const char* lock;
        int8_t holds;
        const char* line;
    } cases[] = {
        {"minicom", "", -1, "program: minicom"},
        {"", "", -1, ""},
        {"cu", "/var/lock/LCK..S0", 1, "cu; lock file /var/lock/LCK..S0"},
        {"minicom", "/var/lock/LCK..ttyUSB0", 1, "lock file /var/lock/LCK..ttyUSB0"},
        {"sleep", "/var/lock/LCK..ttyUSB0", 0, "stale? remove /var/lock/LCK..ttyUSB0"},
        {"", "/var/lock/LCK..pts_9", 0, "stale? remove /var/lock/LCK..pts_9"},
        {"sleep", "/var/lock/LCK..pts_9", -1, "lock file /var/lock/LCK..pts_9"},
        {"sleep", "/run/lock/serial/LCK..ttyUSB10", 0, "stale? remove ...erial/LCK..ttyUSB10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.lock);
        SerialLockHolder holder{};
        holder.pid = 0;
        SerialFault f{};
        serial_fault_in_use(&f, "/nonexistent/tty", holder);
        f.pid = 4242;
        std::snprintf(f.program, sizeof f.program, "%s", c.program);
        std::snprintf(f.lock_path, sizeof f.lock_path, "%s", c.lock);
        f.holds_device = c.holds;
        char line[80];
        std::string shown = serial_fault_holder_line(&f, 36, line, sizeof line);
        EXPECT_EQ(shown, c.line);
        EXPECT_LE(shown.size(), 36u);
    }
}

TEST_F(SerialDeviceTest, AStaleLockFileIsTakenOverAndRemovedAtClose) {
    // A symbolic link to the device locks the device itself.
    const std::string alias = dir + "/ttyLINK";
    ASSERT_EQ(symlink(pty.slave.c_str(), alias.c_str()), 0);
    const std::string lock = lock_file(pty.slave);
    EXPECT_EQ(lock_file(alias), lock);
    EXPECT_EQ(lock.substr(dir.size() + 1, 9), "LCK..pts_");
    std::ofstream(lock) << pid_text(gone_pid());
    ASSERT_EQ(open_device(alias), 0);
    EXPECT_EQ(read_file(lock), pid_text(getpid()));
    close_link();
    EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST_F(SerialDeviceTest, WhileOpenTheLineIsOursAlone) {
    int other = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    ASSERT_EQ(open_device(pty.slave), 0);
    int excl = -1;
    ASSERT_EQ(ioctl(other, TIOCGEXCL, &excl), 0);
    EXPECT_EQ(excl, 1);
    ASSERT_EQ(chmod(pty.slave.c_str(), 0666), 0);
    EXPECT_EQ(open_errno_of_another_user(pty.slave), EBUSY);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(read_file(lock_file(pty.slave)), pid_text(getpid()));
    SerialFault f{};
    EXPECT_EQ(serial_port_open_tty(pty.slave.c_str(), &f), nullptr);
    EXPECT_EQ(f.kind, SERIAL_FAULT_IN_USE);
    EXPECT_EQ(f.pid, getpid());

    close_link();
    ASSERT_EQ(ioctl(other, TIOCGEXCL, &excl), 0);
    EXPECT_EQ(excl, 0);
    EXPECT_EQ(open_errno_of_another_user(pty.slave), 0);
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(std::filesystem::exists(lock_file(pty.slave)));
    ::close(other);
}

// The device is a link that the test points at a fresh pseudo-terminal, as
// udev names an adapter plugged in again.
TEST_F(SerialDeviceTest, AHangUpEndsTheTransferAndTheDeviceIsFoundAgain) {
    const std::string link_path = dir + "/ttyUSB";
    ASSERT_EQ(symlink(pty.slave.c_str(), link_path.c_str()), 0);
    ASSERT_EQ(open_device(link_path), 0);
    const std::string first_lock = lock_file(pty.slave);

    const uint8_t part[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(write(pty.master, part, sizeof part), 10);
    std::thread unplug([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the peer's doing, not a wait of the test
        pty.close_master();
    });
    uint8_t got[100] = {};
    uint64_t t0 = clock_now_ms();
    EXPECT_EQ(serial_receive(*link, got, sizeof got), RES_RECEIVE_FAIL);
    unplug.join();
    EXPECT_LT(clock_now_ms() - t0, 1500u) << "the gone line is noticed, not waited out";
    EXPECT_EQ(std::memcmp(got, part, sizeof part), 0);
    EXPECT_FALSE(serial_is_open(*link));
    EXPECT_EQ(serial_put_byte(*link, 0x55), RES_SEND_FAIL);
    EXPECT_EQ(serial_cable_ok(*link), -1);
    EXPECT_FALSE(std::filesystem::exists(first_lock));
    SerialFault gone{};
    EXPECT_EQ(link_open(link_path.c_str(), &gone), nullptr);   // not back yet
    EXPECT_EQ(gone.kind, SERIAL_FAULT_NO_DEVICE);

    Pty again;
    ASSERT_TRUE(again.open());
    ASSERT_EQ(unlink(link_path.c_str()), 0);
    ASSERT_EQ(symlink(again.slave.c_str(), link_path.c_str()), 0);
    ASSERT_EQ(open_device(link_path), 0);
    EXPECT_TRUE(serial_is_open(*link));
    ASSERT_EQ(write(again.master, part, 1), 1);
    uint8_t b = 0;
    EXPECT_EQ(serial_get_byte(*link, &b), RES_OK);
    EXPECT_EQ(b, 1);

    // Gone while sending: the write fails and the port is closed.
    again.close_master();
    Bytes data(2000, 0x33);
    EXPECT_EQ(serial_send(*link, data.data(), data.size()), RES_SEND_FAIL);
    EXPECT_FALSE(serial_is_open(*link));
}

// A burst longer than the ring, written to the line in one go, arrives whole.
TEST_F(SerialDeviceTest, ABurstOfFortyTwoThousandBytesArrivesWhole) {
    ASSERT_EQ(open_device(pty.slave), 0);
    Bytes burst(42000);
    for (size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<uint8_t>(i % 251);
    // As much as the kernel takes goes in at once; the rest follows as it
    // makes room (until the test is done with the line).
    ASSERT_EQ(fcntl(pty.master, F_SETFL, fcntl(pty.master, F_GETFL) | O_NONBLOCK), 0);
    size_t first = 0;
    for (ssize_t n; (n = write(pty.master, burst.data() + first, burst.size() - first)) > 0;)
        first += static_cast<size_t>(n);
    ASSERT_GT(first, 4096u);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        size_t done = first;
        while (done < burst.size() && !stop) {
            pollfd p{pty.master, POLLOUT, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            ssize_t n = write(pty.master, burst.data() + done, burst.size() - done);
            if (n > 0) done += static_cast<size_t>(n);
        }
    });
    Bytes got(burst.size());
    EXPECT_EQ(serial_receive(*link, got.data(), got.size()), RES_OK);
    stop = true;
    writer.join();
    EXPECT_TRUE(got == burst) << "the burst arrived changed";
    EXPECT_EQ(link->serial.line_error, 0);
}

// The calculator's side reads at 9600 baud and answers once it has every
// byte; a pseudo-terminal's transmit queue reads empty all the while.
TEST_F(SerialDeviceTest, SixteenKilobytesReachAPeerThatReadsAtNineThousandSixHundredBaud) {
    ASSERT_EQ(open_device(pty.slave), 0);
    const size_t size = 16384;
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 3);
    Bytes seen;
    std::atomic<bool> stop{false};
    ASSERT_EQ(fcntl(pty.master, F_SETFL, fcntl(pty.master, F_GETFL) | O_NONBLOCK), 0);
    std::thread peer([&] {
        const auto start = std::chrono::steady_clock::now();
        while (seen.size() < size && !stop) {
            auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
            size_t may = static_cast<size_t>(us.count() / 1042) + 1;
            if (may > seen.size()) {
                uint8_t buf[256];
                size_t want = std::min(sizeof buf, std::min(may - seen.size(), size - seen.size()));
                ssize_t n = read(pty.master, buf, want);
                if (n > 0) seen.insert(seen.end(), buf, buf + n);
            }
            pollfd p{pty.master, 0, 0};
            poll(&p, 1, 5);   // the line's pace
        }
        const uint8_t ack = 0x56;
        if (!stop && write(pty.master, &ack, 1) != 1) return;
    });
    EXPECT_EQ(serial_send(*link, data.data(), data.size()), RES_OK);
    uint8_t reply = 0;
    EXPECT_EQ(serial_get_byte(*link, &reply), RES_OK) << "the reply wait ran out while the peer was still reading";
    stop = true;
    peer.join();
    EXPECT_EQ(reply, 0x56);
    EXPECT_TRUE(seen == data) << "the peer read " << seen.size() << " bytes, not the data sent";
}

}  // namespace
