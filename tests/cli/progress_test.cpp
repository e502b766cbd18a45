// The progress line in the process, under the virtual clock: when a figure
// is drawn while bytes move, and that the line ends with the final one.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_command.h"
#include "cli/cli_frontend.h"
#include "core/result.h"
#include "core/varfile.h"
#include "platform/clock.h"

namespace {

// Standard error goes into a file while the object lives.
class StderrFile {
public:
    StderrFile() {
        std::fflush(stderr);
        saved_ = dup(2);
        char path[] = "/tmp/zevo47-progress-XXXXXX";
        fd_ = mkstemp(path);
        unlink(path);
        dup2(fd_, 2);
    }
    ~StderrFile() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        close(fd_);
    }
    // What was written since the last call.
    std::string take() {
        std::fflush(stderr);
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = pread(fd_, buf, sizeof buf, read_)) > 0) {
            out.append(buf, static_cast<size_t>(n));
            read_ += n;
        }
        return out;
    }

private:
    int saved_ = -1, fd_ = -1;
    off_t read_ = 0;
};

// One figure drawn on the line: the virtual time and the text.
struct Drawn {
    uint64_t at_ms;
    std::string text;
};

// The texts drawn in what the line was sent ("\r\033[K" before each; a bare one rubs the line out).
std::vector<std::string> texts_of(const std::string& sent) {
    std::vector<std::string> texts;
    const std::string erase = "\r\033[K";
    for (size_t at = sent.find(erase); at != std::string::npos;) {
        size_t next = sent.find(erase, at + erase.size());
        std::string text = sent.substr(at + erase.size(), next == std::string::npos ? std::string::npos : next - at - erase.size());
        if (!text.empty()) texts.push_back(text);
        at = next;
    }
    return texts;
}

class ProgressLine : public ::testing::Test {
protected:
    CliContext ctx{};
    StderrFile err;
    std::vector<Drawn> drawn;
    StatusRow rows[2] = {{RES_BLANK, KIND_LIST, 0, "L1"}, {RES_BLANK, KIND_LIST, 0, "L2"}};

    void SetUp() override {
        clock_set_virtual(true);
        ctx.progress = true;
    }
    void TearDown() override {
        cli_progress_clear();
        clock_set_virtual(false);
    }
    // Records what the last call drew.
    void look() {
        for (const std::string& t : texts_of(err.take())) drawn.push_back({clock_now_ms(), t});
    }
};

// A 16 KB variable whose bytes are counted every 32 bytes, 33 ms apart
// (a 9600-baud line), in each of the two ways the line's count comes in.
TEST_F(ProgressLine, IsDrawnAtMostTenTimesASecondAndEndsWithTheFinalFigure) {
    const uint32_t total = 16384, step = 32;
    const uint64_t step_ms = 33;
    struct Case {
        const char* what;
        bool payload;   // receive's count within a payload, else the send's count of the row
    };
    for (const Case& c : {Case{"send", false}, Case{"receive", true}}) {
        SCOPED_TRACE(c.what);
        drawn.clear();
        CliFrontend fe(ctx, ON_EXISTS_FAIL);
        for (int row = 0; row < 2; ++row) {
            if (!c.payload) fe.row_begins(row);
            size_t first = drawn.size();
            for (uint32_t done = step; done <= total; done += step) {
                clock_advance_ms(step_ms);
                if (c.payload) fe.payload_bytes(row, rows[row], done, total);
                else fe.row_bytes(row, rows[row], done, total);
                look();
            }
            if (!c.payload) fe.row_bytes(row, rows[row], total, total);   // the rule's own count after the variable
            look();
            const std::string name = row == 0 ? "L1" : "L2";
            ASSERT_GT(drawn.size(), first + 2);
            EXPECT_EQ(drawn[first].text.rfind(name + " 32 of 16384 bytes (0%)", 0), 0u) << "the row's first figure at once";
            EXPECT_EQ(drawn.back().text, name + " 16384 of 16384 bytes (100%)") << "the line ends with the final figure";
            for (size_t i = first + 1; i < drawn.size(); ++i) {
                uint64_t gap = drawn[i].at_ms - drawn[i - 1].at_ms;
                if (i + 1 < drawn.size()) {
                    EXPECT_GE(gap, CLI_PROGRESS_PERIOD_MS) << drawn[i].text;
                }
                EXPECT_LE(gap, CLI_PROGRESS_PERIOD_MS + step_ms) << "the figure keeps moving: " << drawn[i].text;
            }
        }
    }
}

}  // namespace
