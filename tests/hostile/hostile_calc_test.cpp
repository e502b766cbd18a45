// hostile_calc_test.cpp: the real program against a hostile calculator on
// a pseudo-terminal. The calculator plays a right exchange with one packet
// spoilt, from a fixed seed: a byte changed, the packet cut short (then
// silence), a length far beyond any buffer (and that many bytes sent), the
// bytes paced slowly but within the time limit, a stall past it, junk behind
// the packet, another machine id, or silence from there on (the user then
// presses Escape). Receive (to files, a group and the printer), Send (whose
// replies are spoilt) and CopyDisplay each run a bounded number of cases in
// one program run. Every case must end with a status word on every row
// within its time limit, Escape must leave the results, and the data
// directory may hold only valid variable files with exactly what the
// calculator sent, or the image it sent, and nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/result.h"
#include "core/tiff_writer.h"
#include "core/varfile.h"
#include "support/scripted_peer.h"
#include "support/tmux_program.h"
#include "support/varfile_fixture.h"
#include "hostile/hostile_calc.h"

namespace {

using namespace hostile;
constexpr unsigned kSeed = 1647;
constexpr int kCaseLimitMs = 15000;   // the stall and the pause after a failure fit easily

// The status words a row may end with.
bool is_result_word(const std::string& row) {
    for (int code = RES_PRINTER; code <= RES_RECEIVE_FAIL; ++code) {
        std::string word = result_word(static_cast<int16_t>(code));
        while (!word.empty() && word.back() == ' ') word.pop_back();
        if (!word.empty() && row.find(word) != std::string::npos) return true;   // codes without a word are blank
    }
    return false;
}

class HostileCalc : public TmuxProgramTest {
protected:
    FxDir* data = nullptr;
    std::string scratch;   // settings and the printer's file, outside the data directory
    Calculator calc;
    TmuxSession s;
    std::mt19937 random{kSeed};

    void SetUp() override {
        TmuxProgramTest::SetUp();
        if (IsSkipped()) return;
        data = new FxDir();
        char tmpl[] = "/tmp/zevo47-hostile-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        scratch = tmpl;
        calc.fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(calc.fd, 0);
        ASSERT_EQ(grantpt(calc.fd), 0);
        ASSERT_EQ(unlockpt(calc.fd), 0);
        std::string run = std::string(ZEVO_BINARY_DIR) + "/zevo47 --settings=" + scratch +
                          "/settings --com1=" + ptsname(calc.fd) + " --lpt1=" + scratch + "/printed";
        for (int port = 2; port <= 4; ++port) run += " --com" + std::to_string(port) + "=" + scratch + "/no-tty";
        ASSERT_TRUE(tmux_start_shell(&s, run, 80, 25, {"LC_ALL=C.UTF-8"}, data->path().c_str()));
        ASSERT_TRUE(tmux_wait_for(s, "F10-Exit")) << tmux_capture(s);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        if (s.running) {
            EXPECT_TRUE(tmux_program_exit(s));
        }
        tmux_stop(&s);
        if (calc.fd >= 0) close(calc.fd);
        delete data;
        if (!scratch.empty() && std::system(("rm -rf '" + scratch + "'").c_str()) != 0) ADD_FAILURE();
    }

    // Answers the prompts of a storing until the results are shown; gives
    // the pane then, or "" when they did not come within the case's limit.
    std::string until_results(const char* done_text, Clock::time_point start, bool press_escape_at_1s) {
        // Each prompt is answered once, then given time to close.
        struct Answer {
            const char* prompt;
            const char* text;
            bool given;
        } answers[] = {{"Please enter the filename", "HOST\r", false},
                       {"Save the PrtScrn data to:", "T", false},
                       {"already exists.", "O", false},
                       {"contains invalid", "S", false}};
        bool escaped = false;
        while (ms_since(start) < kCaseLimitMs) {
            std::string pane = tmux_capture(s);
            if (pane.find(done_text) != std::string::npos || pane.find("No files were received.") != std::string::npos)
                return pane;
            if (press_escape_at_1s && !escaped && ms_since(start) > 1000) {
                tmux_keys(s, {"Escape"});
                escaped = true;
            }
            for (Answer& a : answers) {
                if (a.given || pane.find(a.prompt) == std::string::npos) continue;
                std::string text = a.text;
                if (text.back() == '\r') {
                    tmux_text(s, text.substr(0, text.size() - 1));
                    tmux_keys(s, {"Enter"});
                } else {
                    tmux_text(s, text);
                }
                a.given = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
    }
    // The rows of the status window that name something, each checked for a status word.
    void expect_status_words(const std::string& pane) {
        int named = 0;
        for (int row = 7; row <= 23; ++row) {
            // The status window's inside is the widest run between frame
            // lines (a file list behind it shows only its edges).
            std::string line = tmux_row(pane, row), inside;
            for (size_t from = 0; from < line.size();) {
                size_t bar = line.find("\u2551", from);
                std::string part = line.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
                if (part.size() > inside.size()) inside = part;
                if (bar == std::string::npos) break;
                from = bar + 3;
            }
            if (inside.find_first_not_of(' ') == std::string::npos) continue;
            if (inside.find("No files were received.") != std::string::npos) continue;   // failed before any row
            ++named;
            EXPECT_TRUE(is_result_word(inside)) << "row " << row << " \"" << inside << "\" has no status word\n"
                                                << pane;
        }
        if (pane.find("No files were received.") == std::string::npos) {
            EXPECT_GT(named, 0) << pane;
        }
    }
    // Escape leaves the results (and a second Escape the screen, when asked).
    void leave(int escapes) {
        for (int i = 0; i < escapes; ++i) {
            tmux_keys(s, {"Escape"});
            // A screen empties the keyboard before it reads a key, so a second Escape sent at
            // once can be lost, and what the first one shows differs from case to case.
            if (i + 1 < escapes) std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        EXPECT_TRUE(tmux_wait_for(s, "F10-Exit", 3000)) << "Escape did not leave\n" << tmux_capture(s);
    }
    // The files of the data directory, hidden ones included.
    std::vector<std::string> take_files() { return data->names(); }
    // An empty data directory for the next case.
    void empty_data() {
        for (const std::string& n : data->names()) std::remove((data->path() + "/" + n).c_str());
    }
    // One Receive case to destination letter: the offers, one step spoilt.
    void receive_case(char destination, int index) {
        Spoil spoil = static_cast<Spoil>(index % SPOIL_KINDS);
        std::vector<Offer> offers;
        size_t count = 1 + random() % 3;
        for (size_t i = 0; i < count; ++i) {
            bool no_kind = i == 1 && index % 3 == 0;   // now and then a type no file can hold
            Bytes text = fx_bytes(2 + random() % 200, static_cast<uint8_t>(index));
            text[0] = static_cast<uint8_t>(text.size() - 2);
            text[1] = 0;
            offers.push_back(
                {static_cast<uint8_t>(no_kind ? 11 : 12), std::string(1, 'A' + i) + std::to_string(index), text});
        }
        std::vector<Step> steps = offer_steps(offers);
        size_t at = random() % steps.size();
        SCOPED_TRACE(std::string("Receive to ") + destination + ", case " + std::to_string(index) + ": " +
                     kSpoilNames[spoil] + " at step " + std::to_string(at));

        tmux_keys(s, {"F2"});
        ASSERT_TRUE(tmux_wait_for(s, "to Individual Files")) << tmux_capture(s);
        tmux_text(s, std::string(1, destination));
        ASSERT_TRUE(tmux_wait_for(s, "READY for data...")) << tmux_capture(s);
        calc.drain();
        Clock::time_point start = Clock::now();
        std::thread peer([&] { calc.play(steps, at, spoil, random); });
        std::string pane = until_results("to view results.", start, spoil == SILENCE);
        peer.join();
        ASSERT_FALSE(pane.empty()) << "no results within " << kCaseLimitMs << " ms\n" << tmux_capture(s);
        expect_status_words(pane);
        bool failed = pane.find("error") != std::string::npos || pane.find("User abort") != std::string::npos ||
                      pane.find("No files were received.") != std::string::npos;
        // What may be stored: nothing after a failed transfer, else the variables with a kind.
        Bytes all_kept;
        std::vector<std::string> want;
        for (const Offer& o : offers) {
            if (o.type == 11) continue;
            all_kept = all_kept + o.entry();
            if (!failed && destination == 'F') want.push_back(o.name + ".47S");
        }
        if (!failed && destination == 'G') want.push_back("HOST.47G");
        std::sort(want.begin(), want.end());
        EXPECT_EQ(take_files(), want) << pane;
        for (const std::string& n : want) {
            if (!data->exists(n)) continue;
            Bytes file = data->read(n);
            EXPECT_EQ(var_check_image(file.data(), file.size()), 0) << n;
            Bytes want_section = all_kept;
            for (const Offer& o : offers)
                if (n == o.name + ".47S") want_section = o.entry();
            EXPECT_EQ(fx_section(file), want_section) << n;
        }
        leave(1);
        empty_data();
    }
    // One Send case: the PC offers one string; the calculator's replies are spoilt.
    void send_case(int index) {
        const Offer s1 = {12, "S1", {0x03, 0x00, 'A', 'B', 'C'}};
        const Bytes file = fx_file(s1.entry());
        data->write("S1.47S", file);
        Spoil spoil = static_cast<Spoil>(index);
        const std::vector<Step> steps = {
            {PEER_ACK, 0}, {wire_head(0x85, 0x09, 0), 4 + 4 + s1.data.size() + 2}, {PEER_ACK, 4}, {PEER_ACK, 0}};
        size_t at = random() % steps.size();
        SCOPED_TRACE(std::string("Send, case ") + std::to_string(index) + ": " + kSpoilNames[spoil] + " at reply " +
                     std::to_string(at));
        tmux_keys(s, {"F1"});
        ASSERT_TRUE(tmux_wait_for(s, " Backup ")) << tmux_capture(s);
        tmux_keys(s, {"Enter"});
        ASSERT_TRUE(tmux_wait_for(s, "F1-Xmit")) << tmux_capture(s);
        calc.drain();
        tmux_keys(s, {"F1"});
        Clock::time_point start = Clock::now();
        // The offer of the variable comes first: its head, header and sum.
        std::thread peer([&] {
            if (calc.hear(4 + s1.header().size() + 2, 3000)) calc.play(steps, at, spoil, random);
        });
        std::string pane = until_results("to view results.", start, spoil == SILENCE);
        peer.join();
        ASSERT_FALSE(pane.empty()) << "no results within " << kCaseLimitMs << " ms\n" << tmux_capture(s);
        expect_status_words(pane);
        EXPECT_EQ(take_files(), std::vector<std::string>{"S1.47S"});
        EXPECT_EQ(data->read("S1.47S"), file);
        leave(2);   // the results, then the file list
    }
    // One CopyDisplay case to a TIFF file: the reply to the screen request is spoilt.
    void copy_case(int index) {
        Bytes image(1024);
        for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(random());
        const std::vector<Step> steps = {{PEER_ACK, 0}, {wire_packet(0x85, 0x15, image), 4}};
        Spoil spoil = static_cast<Spoil>(index);
        size_t at = random() % steps.size();
        SCOPED_TRACE(std::string("CopyDisplay, case ") + std::to_string(index) + ": " + kSpoilNames[spoil] +
                     " at reply " + std::to_string(at));
        tmux_keys(s, {"F3"});
        ASSERT_TRUE(tmux_wait_for(s, "to TIFF File")) << tmux_capture(s);
        tmux_text(s, "T");
        ASSERT_TRUE(tmux_wait_for(s, "F1-Copy Display")) << tmux_capture(s);
        calc.drain();
        tmux_keys(s, {"F1"});
        Clock::time_point start = Clock::now();
        std::thread peer([&] {
            if (calc.hear(4, 3000)) calc.play(steps, at, spoil, random);   // the screen request
        });
        // The copy's line ends with its result word.
        std::string pane;
        bool escaped = false;
        while (ms_since(start) < kCaseLimitMs) {
            std::string now = tmux_capture(s);
            std::string line = tmux_row(now, 7);
            if (line.find("COPYDISP") != std::string::npos && is_result_word(line)) {
                pane = now;
                break;
            }
            if (spoil == SILENCE && !escaped && ms_since(start) > 500) {
                tmux_keys(s, {"Escape"});
                escaped = true;
            } else if (now.find("Please enter the filename") != std::string::npos) {
                tmux_keys(s, {"Enter"});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        peer.join();
        ASSERT_FALSE(pane.empty()) << "no result within " << kCaseLimitMs << " ms\n" << tmux_capture(s);
        std::vector<std::string> files = take_files();
        if (tmux_row(pane, 7).find("Done") != std::string::npos) {
            ASSERT_EQ(files, std::vector<std::string>{"COPYDISP.TIF"}) << pane;
            Bytes tiff(TIFF_FILE_BYTES);
            tiff_build(image.data(), tiff.data());
            EXPECT_EQ(data->read("COPYDISP.TIF"), tiff);
        } else {
            EXPECT_TRUE(files.empty()) << pane;
        }
        // Keys pressed during the pause that follows every copy are not
        // kept: Escape again until the screen is left.
        bool left = false;
        for (int i = 0; i < 6 && !left; ++i) {
            tmux_keys(s, {"Escape"});
            left = tmux_wait_for(s, "F10-Exit", 700);
        }
        EXPECT_TRUE(left) << "Escape did not leave\n" << tmux_capture(s);
        empty_data();
    }
};

// A group of cases of one screen, from one case index on; groups run side by side.
struct CaseGroup {
    const char* name;
    char screen;   // F, G, P: Receive to files, group, printer; S: Send; C: CopyDisplay
    int first;
};
void PrintTo(const CaseGroup& g, std::ostream* os) { *os << g.name; }
constexpr int kCasesPerGroup = SPOIL_KINDS / 2;
const CaseGroup kGroups[] = {
    {"ReceiveToFilesA", 'F', 0},
    {"ReceiveToFilesB", 'F', kCasesPerGroup},
    {"ReceiveToGroupA", 'G', 1},
    {"ReceiveToGroupB", 'G', 1 + kCasesPerGroup},
    {"ReceiveToPrinterA", 'P', 2},
    {"ReceiveToPrinterB", 'P', 2 + kCasesPerGroup},
    {"SendA", 'S', 0},
    {"SendB", 'S', kCasesPerGroup},
    {"CopyDisplayA", 'C', 0},
    {"CopyDisplayB", 'C', kCasesPerGroup},
};

class HostileCases : public HostileCalc, public ::testing::WithParamInterface<CaseGroup> {};

TEST_P(HostileCases, EndWithAStatusWordAndStoreOnlyWhatWasSent) {
    const CaseGroup& g = GetParam();
    for (int index = g.first; index < g.first + kCasesPerGroup; ++index) {
        if (g.screen == 'S') {
            send_case(index % SPOIL_KINDS);
        } else if (g.screen == 'C') {
            copy_case(index % SPOIL_KINDS);
        } else {
            receive_case(g.screen, index);
        }
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, HostileCases, ::testing::ValuesIn(kGroups),
                         [](const ::testing::TestParamInfo<CaseGroup>& info) { return std::string(info.param.name); });

}   // namespace
