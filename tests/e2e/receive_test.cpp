// Receiving from the calculator simulator vx47sim over a real pseudo-
// terminal: the Receive and CopyDisplay screens run headless on the real
// clock and the real line, the simulator sends what a person would send
// from the calculator, and the test reads the files, the printed job and
// the screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "screens/prtscrn_dialog.h"
#include "core/serial.h"
#include "core/tiff_writer.h"
#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/keyboard.h"
#include "core/printer.h"
#include "screens/menus.h"
#include "screens/port_boxes.h"
#include "platform/serial_port.h"
#include "screens/screens.h"
#include "screens/state.h"
#include "platform/video.h"
#include "platform/wait.h"
#include "support/harness.h"
#include "support/printer_decode.h"
#include "support/recording_printer.h"
#include "support/sim_process.h"
#include "support/varfile_fixture.h"
#include "core/naming.h"
#include "core/varfile.h"
#include "screens/naming_dialogs.h"

namespace {

// The user at the PC: each step waits until its text is on the screen
// while the program waits for a key (or, for an armed step, for the
// calculator with the abort armed), then presses its key. The presenter
// looks at the page at every wait and makes the key pipe readable only
// then, so a key is never handed to a keyboard flush or to a timed pause
// (CopyDisplay's after a copy shows the same screen) and never swallowed
// by the abort watcher unless meant for it. A step with a calculator line
// is the person at the calculator instead: once its text is on the screen
// the simulator is told the line, and no key is pressed. A test that makes
// no progress for 20 s gets Escape from a watchdog and fails.
struct UserStep {
    const char* see;
    uint16_t key;
    bool armed = false;
    const char* calc = nullptr;   // a control line for the simulator instead of a key
};

struct User {
    std::vector<UserStep> steps;
    size_t next = 0;
    int pipe_fd[2] = {-1, -1};
    bool ready = false;                   // a byte sits in the pipe for steps[next]
    std::vector<std::string> pages;       // the screen as each key was pressed
    std::string stuck;                    // the step that was never seen
    const SimProcess* calc = nullptr;     // the calculator the steps with a line talk to
    std::atomic<uint64_t> progress_ms{0}; // last hand-over, for the watchdog
    std::atomic<bool> watchdog_fired{false};
    KeySource source{};
};
User g_user;

std::string page_text() {
    std::string t;
    for (int r = 0; r < VIDEO_ROWS; ++r) {
        for (int c = 0; c < VIDEO_COLS; ++c) t += static_cast<char>(video_cell(c, r) & 0xFF);
        t += '\n';
    }
    return t;
}

void user_present() {
    User& u = g_user;
    if (u.ready || u.next >= u.steps.size()) return;
    const UserStep& step = u.steps[u.next];
    bool key_wait = (wait_current_flags() & WAIT_ON_KEYS) != 0;
    bool moment = step.armed ? g_abort_armed != 0 : g_abort_armed == 0 && (key_wait || step.calc);
    if (!moment || page_text().find(step.see) == std::string::npos) return;
    if (step.calc) {
        u.calc->tell(step.calc);
        ++u.next;
        u.progress_ms = clock_now_ms();
        return;
    }
    uint8_t b = 1;
    if (write(u.pipe_fd[1], &b, 1) == 1) u.ready = true;
}

bool user_read(uint16_t* code) {
    User& u = g_user;
    uint8_t b = 0;
    bool fired = u.watchdog_fired.exchange(false);
    if (!u.ready && !fired) {
        while (read(u.pipe_fd[0], &b, 1) == 1) {   // wake-ups only
        }
        return false;
    }
    while (read(u.pipe_fd[0], &b, 1) == 1) {
    }
    u.ready = false;
    if (fired) u.stuck = u.next < u.steps.size() ? u.steps[u.next].see : "(after the last step)";
    *code = u.stuck.empty() ? u.steps[u.next].key : uint16_t{KEY_ESC};
    u.pages.push_back(page_text());
    ++u.next;
    u.progress_ms = clock_now_ms();
    return true;
}

// Presses Escape when nothing happened for 20 s, so a broken screen cannot hang the test.
void user_watchdog(std::atomic<bool>* done) {
    while (!*done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));   // a guard against a hang, not a wait for an outcome
        if (clock_now_ms() > g_user.progress_ms + 20000) {
            g_user.progress_ms = clock_now_ms();
            g_user.watchdog_fired = true;
            uint8_t b = 2;
            if (write(g_user.pipe_fd[1], &b, 1) < 0) {
            }
        }
    }
}

struct SimReceiveTest : ::testing::Test {
    std::atomic<bool> done{false};
    std::thread watchdog;
    SimProcess calc;
    FxDir* files = nullptr;
    std::string memory;   // the calculator's variables as files

    void SetUp() override {
        ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built (target vx47sim)";
        screen_begin();
        recording_printer_install();
        files = new FxDir();
        char tmpl[] = "/tmp/zevo47-e2e-calcmem-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        memory = tmpl;
    }
    void TearDown() override {
        port_close();
        calc.stop();
        delete files;
        if (std::system(("rm -rf '" + memory + "'").c_str()) != 0) ADD_FAILURE();
        recording_printer_remove();
        screen_end();
    }
    // A fresh screen, menus and dialogs, on the real clock, with the user's keys.
    void screen_begin() {
        hx_begin();
        hx_settings().port_ready = 1;   // the line is attached by start()
        clock_set_virtual(false);
        ASSERT_EQ(menus_create(), 0);
        naming_dialogs_reset();
        prtscrn_dialog_reset();
        g_user.steps.clear();
        g_user.next = 0;
        g_user.ready = false;
        g_user.pages.clear();
        g_user.stuck.clear();
        ASSERT_EQ(pipe2(g_user.pipe_fd, O_NONBLOCK), 0);
        g_user.source = KeySource{g_user.pipe_fd[0], user_read};
        g_user.progress_ms = clock_now_ms();
        g_user.watchdog_fired = false;
        g_user.calc = &calc;
        kbd_set_source(&g_user.source);
        video_set_presenter(user_present);
        done = false;
        watchdog = std::thread(user_watchdog, &done);
    }
    void screen_end() {
        done = true;
        watchdog.join();
        kbd_set_source(nullptr);
        video_set_presenter(nullptr);
        close(g_user.pipe_fd[0]);
        close(g_user.pipe_fd[1]);
        hx_end();
    }
    // A variable in the calculator's memory; gives the --load arguments.
    std::vector<std::string> holds(const std::string& file, const Bytes& bytes) {
        std::ofstream(memory + "/" + file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   static_cast<std::streamsize>(bytes.size()));
        return {"--load", memory + "/" + file};
    }
    void start(const std::vector<std::string>& args) {
        ASSERT_TRUE(calc.start("e2e-receive", SIM_CONTROL, args)) << "vx47sim did not start";
        port_attach(serial_port_open(calc.link.c_str()));
        ASSERT_TRUE(serial_is_open(port_link()));
    }
    // Runs the Receive screen: the menu letter, the steps after the
    // transfer, and Escape in the results view.
    void receive(char menu, const std::vector<UserStep>& steps = {}) {
        g_user.steps = {{"to Individual Files", kbd_code_for_char(menu)}};
        g_user.steps.insert(g_user.steps.end(), steps.begin(), steps.end());
        g_user.steps.push_back({"to view results.", KEY_ESC});
        g_user.progress_ms = clock_now_ms();
        EXPECT_EQ(screens_run_receive(), 0) << calc.log_text();
        EXPECT_EQ(g_user.next, g_user.steps.size()) << calc.log_text();
        EXPECT_EQ(g_user.stuck, "") << calc.log_text();
    }
    // The results view as the user left it.
    std::string results_row(int line, int col, int len) {
        if (g_user.pages.empty()) return "";
        const std::string& page = g_user.pages.back();
        return page.substr(static_cast<size_t>(7 + line) * (VIDEO_COLS + 1) + 21 + col, len);
    }
    std::string status(int line) { return results_row(line, 21, 15); }
    std::string name(int line) { return results_row(line, 4, 8); }
};

// Typed text as user steps, each when prompt is on the screen.
std::vector<UserStep> typed(const char* prompt, const char* text) {
    std::vector<UserStep> out;
    for (const char* c = text; *c; ++c) out.push_back({prompt, kbd_code_for_char(*c)});
    out.push_back({prompt, KEY_ENTER});
    return out;
}

// Joins argument lists, or byte strings.
template <typename T>
std::vector<T> join(std::initializer_list<std::vector<T>> parts) {
    std::vector<T> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
using Args = std::vector<std::string>;

const Bytes kX = fx_entry(0, "X", fx_bytes(10));
const Bytes kL1 = fx_entry(4, "L1", fx_data(4, 42, 3));
const Bytes kS = fx_entry(12, "S", {0x03, 0x00, 'A', 'B', 'C'});

TEST_F(SimReceiveTest, ThreeVariablesToAGroupFile) {
    start(join<std::string>({holds("X.47N", fx_file(kX)), holds("L1.47L", fx_file(kL1)), holds("S.47S", fx_file(kS)),
                             Args{"--auto-press", "1"}}));
    receive('G', typed("Please enter the filename", "TRI"));
    ASSERT_TRUE(files->exists("TRI.47G")) << calc.log_text();
    Bytes file = files->read("TRI.47G");
    EXPECT_EQ(var_check_image(file.data(), file.size()), 0);
    EXPECT_EQ(fx_section(file), join<uint8_t>({kX, kL1, kS}));
    for (int line : {0, 1, 2}) EXPECT_EQ(status(line), "Done           ") << line;
    EXPECT_EQ(results_row(3, 0, 36), std::string(36, ' '));
    EXPECT_EQ(name(4), "TRI     ");
    EXPECT_EQ(status(4), "Done           ");
}

TEST_F(SimReceiveTest, IndividualFilesByteExact) {
    const Bytes polar = fx_sample(12, "", 60);   // a Polar range variable
    start(join<std::string>({holds("X.47N", fx_file(kX)), holds("POLAR.47R", polar), holds("S.47S", fx_file(kS)),
                             Args{"--auto-press", "1"}}));
    receive('F');
    EXPECT_EQ(files->names(), (std::vector<std::string>{"POLAR.47R", "S.47S", "X.47N"})) << calc.log_text();
    EXPECT_EQ(fx_section(files->read("X.47N")), kX);
    EXPECT_EQ(fx_section(files->read("POLAR.47R")), fx_section(polar));
    EXPECT_EQ(fx_section(files->read("S.47S")), kS);
    EXPECT_EQ(name(1), "Polar   ");
    for (int line : {0, 1, 2}) EXPECT_EQ(status(line), "Done           ") << line;
}

// A string longer than the serial ring, which the simulator writes to the
// line as fast as the kernel takes it: it arrives whole, "Done".
void receive_long_string(SimReceiveTest* t, size_t chars) {
    Bytes text = {static_cast<uint8_t>(chars & 0xFF), static_cast<uint8_t>(chars >> 8)};
    for (size_t i = 0; i < chars; ++i) text.push_back(static_cast<uint8_t>('a' + i % 26));
    const Bytes entry = fx_entry(12, "LONG", text);
    t->start(join<std::string>({t->holds("LONG.47S", fx_file(entry)), Args{"--auto-press", "1"}}));
    t->receive('F');
    EXPECT_EQ(t->status(0), "Done           ") << t->calc.log_text();
    ASSERT_TRUE(t->files->exists("LONG.47S")) << t->calc.log_text();
    EXPECT_TRUE(fx_section(t->files->read("LONG.47S")) == entry) << "the string arrived changed";
}

TEST_F(SimReceiveTest, StringOf42000BytesInOneBurst) { receive_long_string(this, 42000); }

TEST_F(SimReceiveTest, ToThePrinter) {
    start(join<std::string>({holds("S.47S", fx_file(kS)), Args{"--auto-press", "1"}}));
    receive('P');
    EXPECT_EQ(printed_lines(g_recording.bytes, 0), (std::vector<std::string>{"S        \"ABC\"", ""}))
        << calc.log_text();
    EXPECT_EQ(status(0), "Done           ");
}

TEST_F(SimReceiveTest, BackupToFilesAndRefusedForAGroup) {
    const std::vector<Bytes> blocks = {fx_bytes(300), fx_bytes(20, 4), fx_bytes(900, 8)};
    const Bytes backup = fx_backup(blocks);
    start(holds("MEM.47B", backup));
    receive('F', {{"READY for data...", 0, true, "send-backup"}});
    ASSERT_EQ(files->names(), (std::vector<std::string>{"BACKUP.47B"})) << calc.log_text();
    EXPECT_EQ(fx_section(files->read("BACKUP.47B")), fx_section(backup));
    EXPECT_EQ(status(0), "Done           ");

    files->~FxDir();
    new (files) FxDir();
    screen_end();
    screen_begin();
    receive('G', {{"READY for data...", 0, true, "send-backup"}});
    EXPECT_TRUE(files->names().empty());
    EXPECT_EQ(name(0), "BACKUP  ");
    EXPECT_EQ(status(0), "Not Accepted   ") << calc.log_text();
}

TEST_F(SimReceiveTest, PrintScreenToTiffEpsOrSkipped) {
    Bytes image(1024);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>((i * 13) ^ (i >> 3));
    std::string screen = memory + "/screen.raw";
    std::ofstream(screen, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 1024);
    start({"--screen", screen});
    Bytes tiff(TIFF_FILE_BYTES);
    tiff_build(image.data(), tiff.data());
    struct Case {
        char key;
        const char* file;
        const char* status;
    } cases[] = {{'T', "PRTSCRN.TIF", "Done           "}, {'E', "PRTSCRN.EPS", "Done           "},
                 {'S', nullptr, "Skipped        "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        files->~FxDir();
        new (files) FxDir();
        screen_end();
        screen_begin();
        receive('G', {{"READY for data...", 0, true, "print-screen"},
                      {"Save the PrtScrn data to:", kbd_code_for_char(c.key)}});
        EXPECT_EQ(status(0), c.status) << calc.log_text();
        if (!c.file) {
            EXPECT_TRUE(files->names().empty());
            continue;
        }
        ASSERT_EQ(files->names(), (std::vector<std::string>{c.file}));
        Bytes got = files->read(c.file);
        if (c.key == 'T') {
            EXPECT_EQ(got, tiff);
        } else {
            EXPECT_EQ(got.size(), 5502u);
            std::string text(got.begin(), got.end());
            char first[8];
            std::snprintf(first, sizeof first, " %02x %02x", image[0], image[1]);
            EXPECT_EQ(text.substr(2085, 6), first);
        }
    }
}

TEST_F(SimReceiveTest, ChecksumErrorInTheSecondOfThree) {
    // Calculator packets: 1 offer X, 2 ack, 3 data X, 4 offer L1, 5 ack, 6 data L1.
    start(join<std::string>({holds("X.47N", fx_file(kX)), holds("L1.47L", fx_file(kL1)), holds("S.47S", fx_file(kS)),
                             Args{"--auto-press", "1", "--bad-checksum", "6"}}));
    receive('F');
    EXPECT_TRUE(files->names().empty());
    EXPECT_EQ(status(0), "Received       ") << calc.log_text();
    EXPECT_EQ(status(1), "Transmit error ");
    EXPECT_EQ(name(2), "        ");
}

// CopyDisplay asks for the screen; the file is the framed image.
TEST_F(SimReceiveTest, CopyDisplayToTiff) {
    Bytes image(1024);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 29 + 7);
    std::string screen = memory + "/screen.raw";
    std::ofstream(screen, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 1024);
    start({"--screen", screen});
    g_user.steps = {{"to TIFF File", kbd_code_for_char('T')},
                    {"F1-Copy Display", KEY_F1},
                    {"Please enter the filename", KEY_ENTER},
                    {"Done", KEY_ESC}};   // at the key wait after the 2-second pause
    g_user.progress_ms = clock_now_ms();
    EXPECT_EQ(screens_run_copydisplay(), 0);
    EXPECT_EQ(g_user.stuck, "") << calc.log_text();
    Bytes tiff(TIFF_FILE_BYTES);
    tiff_build(image.data(), tiff.data());
    ASSERT_EQ(files->names(), (std::vector<std::string>{"COPYDISP.TIF"})) << calc.log_text();
    EXPECT_EQ(files->read("COPYDISP.TIF"), tiff);
}

TEST_F(SimReceiveTest, EscapeInTheReadyBox) {
    start({});
    g_user.steps = {{"to Group File", kbd_code_for_char('G')},
                    {"READY for data...", KEY_ESC, true},
                    {"No files were received.", kbd_code_for_char('A')},
                    {"No files were received.", KEY_ESC}};
    g_user.progress_ms = clock_now_ms();
    EXPECT_EQ(screens_run_receive(), 0);
    EXPECT_EQ(g_user.next, 4u);
    EXPECT_EQ(g_user.stuck, "");
    EXPECT_EQ(calc.log_text().find(" PC "), std::string::npos) << calc.log_text();
}

}  // namespace
