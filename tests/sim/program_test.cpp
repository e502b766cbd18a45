// The real vx47sim program on a pseudo-terminal: its link, control pipe,
// log, pace and shutdown. Every wait here has a real-time limit.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "support/wait_for.h"

// POSIX leaves the declaration of environ to the program. Both spawns below pass it on, so the
// simulator runs in the environment of the test itself.
extern char** environ;

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

namespace {

// A file that cannot be opened gives empty Bytes, not an error, so log() may be polled before the
// simulator has written anything.
Bytes read_file(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Reads exactly n bytes from fd within limit_ms; gives what came.
Bytes read_exactly(int fd, size_t n, int limit_ms)
{
    Bytes out;
    auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
    while (out.size() < n) {
        // The time left is worked out anew on each turn, so limit_ms covers the whole read however
        // many pieces the bytes come in.
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        struct pollfd p = {fd, POLLIN, 0};
        // The check of left must come before poll, which takes a negative timeout as no limit at
        // all.
        if (left <= 0 || poll(&p, 1, left) <= 0)
            break;
        uint8_t buf[4096];
        // Asking for no more than is still missing leaves the bytes of a following packet in the
        // line for the next call.
        ssize_t got = read(fd, buf, std::min(sizeof buf, n - out.size()));
        // A read of 0 is the end of the stream. Callers that want everything from a pipe pass a
        // large n and rely on stopping here.
        if (got <= 0)
            break;
        out.insert(out.end(), buf, buf + got);
    }
    return out;
}

// Waits for the process to end; its exit status (128 for a signal), or -1
// when it has not ended after limit_ms, and then it is killed.
int finish_within(pid_t pid, int limit_ms)
{
    int status = 0;
    // With WNOHANG waitpid gives 0 while the process still runs, so the condition holds only once
    // it has been reaped and status is filled in.
    if (wait_for(limit_ms, [&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10))
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this blocking wait is short; it reaps the process so that no
    // zombie stays behind.
    waitpid(pid, nullptr, 0);
    return -1;
}

// One running simulator: started with the given options, its line opened.
class SimProcess {
public:
    fs::path dir;
    pid_t pid = -1;
    int out_fd = -1;
    int line = -1;
    std::string ready;

    // A step that fails leaves pid or line at -1 instead of reporting, as gtest's ASSERT macros
    // cannot be used in a constructor. Tests check these members before they go on.
    explicit SimProcess(std::vector<std::string> extra)
    {
        char name[] = "/tmp/vx47sim_run_XXXXXX";
        if (!mkdtemp(name))
            return;
        dir = name;
        std::vector<std::string> args = {VX47SIM_PATH, "--link", (dir / "COM").string(),
                                         "--control", (dir / "ctl").string(),
                                         "--log", (dir / "log").string()};
        // All arguments must be in place before argv is filled: argv points into these strings,
        // and a later insert could move them.
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        // posix_spawn returns its error number, and after a failure the value of pid is not to be
        // relied on, so it goes back to -1 for the destructor.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent's copy of the write end must go, or reading out_fd would never meet the end
        // of the stream once the simulator has exited.
        close(pipe_fds[1]);
        out_fd = pipe_fds[0];
        // The line is "READY ", the path and a newline: for /tmp/vx47sim_run_abcdef/COM that is 6
        // + 27 + 1 = 34 bytes. Waiting for it puts the open below after the simulator's
        // announcement.
        Bytes first = read_exactly(out_fd, 6 + (dir / "COM").string().size() + 1, 10000);
        ready.assign(first.begin(), first.end());
        // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test.
        line = open((dir / "COM").c_str(), O_RDWR | O_NOCTTY);
        struct termios t;
        if (line >= 0 && tcgetattr(line, &t) == 0) {
            // Without raw mode the terminal would hold input back until a newline, echo it and act
            // on bytes such as 03 or 0D, which are plain data in packets.
            cfmakeraw(&t);
            tcsetattr(line, TCSANOW, &t);
        }
    }
    ~SimProcess()
    {
        if (line >= 0)
            close(line);
        // A simulator still running when its test leaves early gets 2 s to end and is then killed,
        // before its directory is removed.
        if (pid > 0)
            finish(2000);
        if (out_fd >= 0)
            close(out_fd);
        fs::remove_all(dir);
    }
    void control(const std::string& text)
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // it, so the line is written out before control returns.
        std::ofstream(dir / "ctl") << text << "\n";
    }
    // A failed ASSERT returns from send only; the calling test is marked as failed but runs on.
    void send(const Bytes& b) { ASSERT_EQ(write(line, b.data(), b.size()), ssize_t(b.size())); }
    // Waits for the process to end; its exit status, or -1 (and killed) after limit_ms.
    int finish(int limit_ms)
    {
        int status = finish_within(pid, limit_ms);
        // The number is dropped once the process is reaped, as the system may reuse it. Do not
        // call finish again after this: with -1, waitpid takes any child and kill signals every
        // process it may reach.
        pid = -1;
        return status;
    }
    std::string log() const
    {
        Bytes b = read_file(dir / "log");
        return std::string(b.begin(), b.end());
    }
};

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A scratch directory, removed with all it holds however the test leaves.
struct Scratch {
    fs::path path;
    Scratch()
    {
        char name[] = "/tmp/vx47sim_test_XXXXXX";
        if (mkdtemp(name))
            path = name;
    }
    // A copy would remove the directory in its destructor while the original still uses it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch()
    {
        // The overload with an error code does not throw on file system errors; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
};

const Bytes PC_ACK = {0x05, 0x56, 0x00, 0x00};
const Bytes PC_CTS = {0x05, 0x09, 0x00, 0x00};
const Bytes PC_SCREEN = {0x05, 0x6D, 0x00, 0x00};

TEST(Program, ServesAScreenRequestAndSendsOnAControlLine)
{
    Scratch scratch;
    ASSERT_FALSE(scratch.path.empty());
    const fs::path& demo = scratch.path;
    {
        // Declared after scratch, the simulator is destroyed first and has ended before its demo
        // directory goes.
        SimProcess sim({"--demo", demo.string(), "--auto-press", "0"});
        ASSERT_GT(sim.pid, 0);
        EXPECT_EQ(sim.ready, "READY " + (sim.dir / "COM").string() + "\n");
        ASSERT_GE(sim.line, 0);

        sim.send(PC_SCREEN);
        // The acknowledge takes 4 bytes, the data packet 4 of head, 1024 of image and 2 of
        // checksum.
        Bytes reply = read_exactly(sim.line, 4 + 1030, 5000);
        Bytes pbm = read_file(demo / "CALC" / "SCREEN.PBM");
        ASSERT_EQ(reply.size(), 1034u);
        ASSERT_GE(pbm.size(), 1024u);
        EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 8),
                  (Bytes{0x85, 0x56, 0x00, 0x00, 0x85, 0x15, 0x00, 0x04}));
        // Counting back from the end of the file skips the PBM header, whatever its length.
        EXPECT_EQ(Bytes(reply.begin() + 8, reply.begin() + 1032), Bytes(pbm.end() - 1024, pbm.end()));
        sim.send(PC_ACK);

        // X is 42 in the calculator's sample memory.
        sim.control("send X");
        EXPECT_EQ(read_exactly(sim.line, 11, 5000),
                  (Bytes{0x85, 0x06, 0x05, 0x00, 0x0A, 0x00, 0x00, 0x01, 0x58, 0x63, 0x00}));
        sim.send(PC_ACK);
        sim.send(PC_CTS);
        // 42 is 4.2 times ten to the 1, so the exponent word is FC01, where 1.5 has FC00. The sum
        // is 01 + FC + 42 = 013F, low byte first.
        EXPECT_EQ(read_exactly(sim.line, 4 + 16, 5000),
                  (Bytes{0x85, 0x56, 0x00, 0x00, 0x85, 0x15, 0x0A, 0x00, 0x00, 0x01, 0xFC, 0x42,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x01}));
        sim.send(PC_ACK);
        EXPECT_EQ(read_exactly(sim.line, 4, 5000), (Bytes{0x85, 0x92, 0x00, 0x00}));
        sim.send(PC_ACK);

        sim.control("quit");
        EXPECT_EQ(sim.finish(5000), 0);
        // symlink_status looks at the link itself; a plain exists would follow it and miss a link
        // left dangling after its terminal has gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(sim.dir / "COM")));
        EXPECT_FALSE(fs::exists(sim.dir / "ctl"));
        std::string log = sim.log();
        // Each side numbers its own packets. The calculator's acknowledge and image come before
        // its VAR, which is #3; the PC's request and two acknowledges come before its CTS, which
        // is #4.
        EXPECT_NE(log.find(" PC #1 05 6D SCREEN len=0\n"), std::string::npos) << log;
        EXPECT_NE(log.find(" CALC #3 85 06 VAR len=5 data=0A 00 00 01 58 sum=0063 ok\n"),
                  std::string::npos) << log;
        EXPECT_NE(log.find(" PC #4 05 09 CTS len=0\n"), std::string::npos) << log;
    }
}

TEST(Program, AutoPressWaitsUntilThePcHasReadTheLastOffer)
{
    Scratch scratch;
    ASSERT_FALSE(scratch.path.empty());
    const fs::path& demo = scratch.path;
    {
        // Offers after 0.3 s of quiet line and gives each up after 0.3 s.
        SimProcess sim({"--demo", demo.string(), "--auto-press", "0.3", "--timeout", "300"});
        ASSERT_GE(sim.line, 0);
        // The PC looks elsewhere: one offer waits unread until a press is due again.
        ASSERT_TRUE(wait_for(5000, [&] { return sim.log().find("auto press held back") != std::string::npos; }))
            << sim.log();
        Bytes head = read_exactly(sim.line, 4, 1000);
        ASSERT_EQ(head.size(), 4u);
        EXPECT_EQ(head[1], 0x06);
        // The length field is low byte first and the checksum adds 2: a length of 05 00 leaves 7
        // bytes to read, 11 in all.
        size_t rest = 2 + (head[2] | head[3] << 8);
        Bytes first = head + read_exactly(sim.line, rest, 1000);
        // 200 ms is shorter than the quiet period of 300 ms, so a byte arriving now would have
        // been waiting in the line already.
        EXPECT_EQ(read_exactly(sim.line, 1, 200), Bytes{}) << "a second offer piled up";
        // Reading it was activity: the next offer comes a quiet period later.
        Bytes again = read_exactly(sim.line, first.size(), 3000);
        EXPECT_EQ(again, first);
        sim.control("quit");
        EXPECT_EQ(sim.finish(5000), 0);
    }
}

TEST(Program, PacesItsBytesAtTheLinesSpeedAndEndsOnSignal)
{
    SimProcess sim({"--pace", "9600"});
    ASSERT_GE(sim.line, 0);
    auto start = Clock::now();
    sim.send(PC_SCREEN);
    Bytes reply = read_exactly(sim.line, 1034, 10000);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_EQ(reply.size(), 1034u);
    // 1034 bytes of 10 bits at 9600 baud take 1.077 s.
    EXPECT_GE(seconds, 1.0);
    // The upper bound catches a pace that is far too slow: at 1200 baud the reply would take 8.6
    // s.
    EXPECT_LT(seconds, 5.0);
    kill(sim.pid, SIGTERM);
    // finish gives 128 for a process killed by a signal, so 0 shows that the simulator handles
    // SIGTERM and exits by itself.
    EXPECT_EQ(sim.finish(5000), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(sim.dir / "COM")));
}

TEST(Program, RefusesBadCommandLinesAndExplainsItself)
{
    Scratch scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string link = (scratch.path / "COM").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;   // start of standard output; "" when there must be none
        const char* err;   // part of standard error; "" when there must be none
    };
    // Each row uses one stream only: status 0 goes with text on standard output, status 2 with a
    // message on standard error.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: vx47sim --link PATH", ""},
        {{"--version"}, 0, "vx47sim (ZEVO-47) " ZEVO_VERSION "\n", ""},
        {{"-V"}, 0, "vx47sim (ZEVO-47) " ZEVO_VERSION "\n", ""},
        {{}, 2, "", "give either --link PATH or --device TTY"},
        {{"--link", link, "--answer", "A=maybe"}, 2, "", "bad value for --answer: A=maybe"},
        {{"--link", link, "--bad-checksum", "0"}, 2, "", "--bad-checksum or bad value 0"},
        {{"--link", link, "--frobnicate", "1"}, 2, "", "unknown option --frobnicate"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {VX47SIM_PATH};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string shown;
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
            shown += " " + a;
        }
        argv.push_back(nullptr);
        int out_fds[2], err_fds[2];
        ASSERT_EQ(pipe(out_fds), 0);
        ASSERT_EQ(pipe(err_fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out_fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err_fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, out_fds[0]);
        posix_spawn_file_actions_addclose(&actions, err_fds[0]);
        pid_t pid;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Both write ends must be closed here, or the reads below would wait out their 5 s instead
        // of stopping when the program exits.
        close(out_fds[1]);
        close(err_fds[1]);
        // Both read to their end: the help fits in a pipe, an error is a line.
        Bytes out = read_exactly(out_fds[0], 1 << 16, 5000);
        Bytes err = read_exactly(err_fds[0], 1 << 16, 5000);
        close(out_fds[0]);
        close(err_fds[0]);
        EXPECT_EQ(finish_within(pid, 5000), c.status) << shown;
        std::string out_text(out.begin(), out.end()), err_text(err.begin(), err.end());
        // rfind with position 0 can match at the very start only, which makes it a test for a
        // prefix; the error text may stand anywhere.
        if (*c.out)
            EXPECT_EQ(out_text.rfind(c.out, 0), 0u) << shown << "\n" << out_text;
        else
            EXPECT_EQ(out_text, "") << shown;
        if (*c.err)
            EXPECT_NE(err_text.find(c.err), std::string::npos) << shown << "\n" << err_text;
        else
            EXPECT_EQ(err_text, "") << shown;
        EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << shown << ": a line was made";
        std::error_code ignored;
        fs::remove(link, ignored);   // so the next case meets no line of this one
    }
}

} // namespace
