// kill_test.cpp: SIGKILL at random moments (from a fixed seed) while the
// Receive screen stores 30 variables, half of them over older files, and
// while Export writes a long text over an older one. The screens run
// headless in a child process, which the test kills. Afterwards every
// visible file is the old one or the new one, whole, nothing else is
// visible, and the next scan (or the next start of the program) leaves no
// temporary file behind. At least one kill must land while a file is being
// written (a temporary file is left), or the test has proved nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/filelist.h"
#include "platform/dosfile.h"
#include "platform/keyboard.h"
#include "receive/screen_fixture.h"
#include "screens/screens.h"
#include "support/tmux_program.h"

namespace {

using Files = std::map<std::string, Bytes>;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 24;
constexpr int kKillsMax = 120;
constexpr unsigned kSeed = 47;

bool hidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

struct KillTest : LinkScreenTest {
    Files old_files;   // the directory before each run

    void reset_dir() {
        for (const std::string& n : dir->names()) dosfile_remove(n.c_str());
        for (const auto& [name, bytes] : old_files) dir->write(name, bytes);
    }
    int mark_pipe[2] = {-1, -1};

    // In the child: tells the parent when the screen waits for key n, the
    // last key before the writing starts.
    void mark_at_key(size_t n) {
        hx_on_wait(n, [fd = mark_pipe[1]](const HxScreen&) {
            if (write(fd, "m", 1) != 1) _exit(3);
        });
    }
    // Runs job in a child process in the directory; kills it delay after
    // the job marked the start of its writing (never, when negative). Gives
    // how long the child ran after the mark.
    Clock::duration run_child(const std::function<void()>& job, std::chrono::microseconds delay) {
        std::fflush(nullptr);
        EXPECT_EQ(pipe(mark_pipe), 0);
        pid_t child = fork();
        if (child == 0) {
            close(mark_pipe[0]);
            job();
            _exit(0);
        }
        close(mark_pipe[1]);
        char m = 0;
        EXPECT_EQ(read(mark_pipe[0], &m, 1), 1) << "the job never reached its writing";
        Clock::time_point marked = Clock::now();
        close(mark_pipe[0]);
        if (delay.count() >= 0) {
            timespec ts{static_cast<time_t>(delay.count() / 1000000), static_cast<long>(delay.count() % 1000000) * 1000};
            nanosleep(&ts, nullptr);   // the chosen moment of the kill, not a wait for an outcome
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (delay.count() < 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run did not end";
        }
        return Clock::now() - marked;
    }
    // The visible files.
    Files visible() const {
        Files all;
        for (const std::string& n : dir->names())
            if (!hidden(n)) all[n] = dir->read(n);
        return all;
    }
    // Runs the job once to the end, then kills it at kKills moments of the
    // time it wrote, checking the directory after each.
    void kill_at_random(const std::function<void()>& job) {
        reset_dir();
        Clock::duration whole = run_child(job, std::chrono::microseconds(-1));
        const Files fresh = visible();
        int written = 0;
        for (const auto& [name, bytes] : fresh) written += !old_files.count(name) || old_files.at(name) != bytes;
        ASSERT_GT(written, 0) << "the job wrote nothing";
        std::mt19937 random(kSeed);
        auto span = std::chrono::duration_cast<std::chrono::microseconds>(whole).count();
        // Moments crowd the start, where the writing is (the rest of the
        // span is the screen closing and the process ending).
        // A kill that left a temporary file landed while a file was being
        // written; the moments go on (bounded) until at least one did, and
        // the test fails if none ever does.
        std::uniform_real_distribution<double> u(0, 1);
        int mid_write = 0, between = 0, k = 0;
        for (; (k < kKills || mid_write == 0) && k < kKillsMax; ++k) {
            double x = u(random);
            std::chrono::microseconds delay(static_cast<long>(static_cast<double>(span) * x * x));
            SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " us of " + std::to_string(span));
            reset_dir();
            run_child(job, delay);
            for (const auto& [name, bytes] : visible()) {
                bool as_old = old_files.count(name) && old_files.at(name) == bytes;
                bool as_new = fresh.count(name) && fresh.at(name) == bytes;
                EXPECT_TRUE(as_old || as_new) << name << " is neither the old file nor the new one, whole";
            }
            for (const auto& [name, bytes] : old_files) EXPECT_TRUE(dir->exists(name)) << name << " is gone";
            int temps = 0, done = 0;
            for (const std::string& n : dir->names()) temps += hidden(n);
            for (const auto& [name, bytes] : visible())
                done += fresh.count(name) && fresh.at(name) == bytes && !(old_files.count(name) && old_files.at(name) == bytes);
            mid_write += temps > 0;
            between += temps == 0 && done > 0 && done < written;
            static FileList list;
            filelist_scan(CoreContext{nullptr, nullptr, nullptr}, SCAN_MATCHING, &list);   // the next scan of the directory
            for (const std::string& n : dir->names()) EXPECT_FALSE(hidden(n)) << n << " left behind";
        }
        EXPECT_GT(mid_write, 0) << "no kill of " << k << " landed while a file was written";
        RecordProperty("kills", k);
        RecordProperty("kills_while_writing", mid_write);
        RecordProperty("kills_between_files", between);
    }
};

TEST_F(KillTest, ReceivingThirtyVariablesHalfOverwriting) {
    std::vector<Bytes> entries;
    for (int i = 0; i < 30; ++i) {
        char name[4];
        std::snprintf(name, sizeof name, "V%02d", i);
        Bytes text = {0xE8, 0x03};   // a string of 1000 characters
        Bytes chars = fx_bytes(1000, static_cast<uint8_t>(i));
        text.insert(text.end(), chars.begin(), chars.end());
        entries.push_back(fx_entry(12, name, text));
        if (i < 15) old_files[std::string(name) + ".47S"] = fx_single(12, name, {0x01, 0x00, 'o'}, "older");
    }
    kill_at_random([&] {
        using namespace calc_peer;
        for (const Bytes& e : entries) {
            const Bytes header(e.begin() + 2, e.begin() + 2 + fx_word(e, 0));
            sends_variable(peer, header, Bytes(e.begin() + 4 + header.size(), e.end()));
        }
        sends_eot(peer);
        peer.start_ms = 60000;
        attach_peer();
        hx_text("F");
        for (int i = 0; i < 15; ++i) hx_text("O");
        mark_at_key(1);   // storing begins: the first file-exists dialog
        hx_key(KEY_ESC);
        screens_run_receive();
    });
}

TEST_F(KillTest, ExportingALongText) {
    Bytes values = {0xE7, 0x03};   // a list of 999 reals
    for (int i = 0; i < 999; ++i) {
        const Bytes real = {static_cast<uint8_t>(i % 2 ? 0x80 : 0), 0x02, 0xFC, 0x31, 0x41, 0x59, 0x26, 0x53,
                            static_cast<uint8_t>(i % 100), 0x00};
        values.insert(values.end(), real.begin(), real.end());
    }
    old_files["L1.47L"] = fx_single(4, "L1", values);
    old_files["OUT.TXT"] = Bytes{'o', 'l', 'd'};
    kill_at_random([this] {
        hx_key(KEY_F1);
        hx_text("OUT.TXT\rO");
        mark_at_key(9);   // the file-exists dialog; the export follows
        hx_key(KEY_ESC);
        screens_run_export();
    });
}

class NextStart : public TmuxProgramTest {};

// A run killed while writing leaves its temporary file; the next start of
// the program removes it.
TEST_F(NextStart, RemovesTheTemporaryFileOfAKilledRun) {
    FxDir dir;
    pid_t child = fork();
    if (child == 0) {
        char name[DOSFILE_NAME_SIZE];
        int h = dosfile_create_temp(name, sizeof name);
        const Bytes part = fx_bytes(1400);
        if (h >= 0) dosfile_write(h, part.data(), part.size());
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string ours = ".zevo47-" + std::to_string(child) + "-";
    std::string left;
    for (const std::string& n : dir.names())
        if (n.compare(0, ours.size(), ours) == 0) left = n;
    ASSERT_EQ(dir.read(left).size(), 1400u) << "no temporary file left by the killed run";
    TmuxSession s;
    ASSERT_TRUE(tmux_program_start(&s, dir));
    EXPECT_FALSE(dir.exists(left));
    ASSERT_TRUE(tmux_program_exit(s));
    for (const std::string& n : dir.names()) EXPECT_FALSE(hidden(n)) << n;
}

}  // namespace
