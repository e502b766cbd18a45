// Sending over a real pseudo-terminal to the calculator simulator vx47sim,
// which shares no code with the link layer: the files it stores, the
// answers it gives, and the bytes on the line as its log records them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/result.h"
#include "core/send.h"
#include "core/link_line.h"
#include "core/serial.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "app/demo.h"

#include "support/missing_tool.h"
#include "support/scripted_peer.h"
#include "support/sim_process.h"
#include "support/tmux_driver.h"
#include "support/varfile_fixture.h"
#include "support/wait_for.h"
#include "screens/screen_frontend.h"

namespace {

// The whole of a file as text ("" when it cannot be read).
std::string file_text(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A key source on a pipe: a test thread writes 27 to give Escape.
int g_key_pipe[2] = {-1, -1};
bool pipe_key(uint16_t* code) {
    uint8_t c;
    if (read(g_key_pipe[0], &c, 1) != 1) return false;
    *code = kbd_code_for_char(static_cast<char>(c));   // 27 gives Escape
    return true;
}
const KeySource g_pipe_source = {-1, pipe_key};

struct SimSendTest : ::testing::Test {
    SimProcess sim;
    FxDir files;
    KeySource source = g_pipe_source;
    Link* link = nullptr;

    void SetUp() override {
        ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built (target vx47sim)";
        clock_set_virtual(false);
        kbd_abort_disarm();
        ASSERT_EQ(pipe2(g_key_pipe, O_NONBLOCK), 0);
        source.fd = g_key_pipe[0];
        kbd_set_source(&source);
    }
    void TearDown() override {
        kbd_abort_disarm();
        link_close(link);
        kbd_set_source(nullptr);
        close(g_key_pipe[0]);
        close(g_key_pipe[1]);
        sim.stop();
    }
    void start(const std::vector<std::string>& args) {
        ASSERT_TRUE(sim.start("e2e-link", SIM_STORE, args)) << "vx47sim did not start";
        link_close(link);
        link = link_open(sim.link.c_str());
        ASSERT_NE(link, nullptr);
        serial_flush(*link);
    }
};

TEST_F(SimSendTest, SingleFilesArriveWhole) {
    Bytes list = fx_entry(4, "L1", fx_data(4, 230));
    Bytes text = fx_entry(12, "S", {5, 0, 'h', 'e', 'l', 'l', 'o'});
    files.write("L1.47L", fx_file(list));
    files.write("S.47S", fx_file(text));
    start({});
    EXPECT_EQ(send_file(screens_context(), *link, "L1.47L", 4), RES_OK);
    EXPECT_EQ(send_file(screens_context(), *link, "S.47S", 16), RES_OK);
    Bytes wire = wire_of_entry(list, true) + wire_of_entry(text, true);
    EXPECT_EQ(sim.from_pc(wire.size()), wire);
    std::ifstream stored(sim.store + "/L1.47L", std::ios::binary);
    ASSERT_TRUE(stored.good()) << sim.log_text();
    Bytes got((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
    EXPECT_EQ(fx_section(got), list);
}

TEST_F(SimSendTest, GroupWithItsThirdVariableSkipped) {
    Bytes e1 = fx_entry(0, "A", fx_bytes(10)), e2 = fx_entry(1, "B", fx_bytes(20, 5));
    Bytes e3 = fx_entry(4, "C", fx_data(4, 30, 9)), e4 = fx_entry(12, "D", {1, 0, 'x'});
    files.write("G.47G", fx_group({e1, e2, e3, e4}));
    start({"--answer", "C=skip"});
    EXPECT_EQ(send_file(screens_context(), *link, "G.47G", 17), RES_OK) << sim.log_text();
    Bytes wire = wire_of_entry(e1, true) + wire_of_entry(e2, true) + wire_of_entry(e3, false) + wire_of_entry(e4, true);
    EXPECT_EQ(sim.from_pc(wire.size()), wire);
}

TEST_F(SimSendTest, AnswersThatEndAFile) {
    Bytes e = fx_entry(0, "X", fx_bytes(10));
    files.write("X.47N", fx_file(e));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int16_t want;
        Bytes wire;
    } cases[] = {
        {"skip of a single file", {"--answer", "X=skip"}, RES_SKIPPED, wire_of_entry(e, false)},
        {"refusal", {"--answer", "X=refuse"}, RES_NOT_ACCEPTED, wire_of_entry(e, false)},
        {"checksum error on the data", {"--nak", "3"}, RES_CHECKSUM, wire_of_entry(e, true)},
    };
    for (const Case& c : cases) {
        start(c.args);
        EXPECT_EQ(send_file(screens_context(), *link, "X.47N", 6), c.want) << c.what << "\n" << sim.log_text();
        EXPECT_EQ(sim.from_pc(c.wire.size()), c.wire) << c.what;
        link_close(link);
        link = nullptr;
        sim.stop();
    }
}

TEST_F(SimSendTest, InvalidAndOversizedFilesPutNothingOnTheLine) {
    files.write("BAD.47N", fx_break(fx_single(0, "X", fx_bytes(10)), FX_BAD_CHECKSUM));
    files.write("BIG.47L", fx_single(4, "BIG", fx_data(4, 43000 - 57 - 2 - 7 - 2)));
    Bytes good = fx_entry(0, "OK", fx_bytes(10));
    files.write("OK.47N", fx_file(good));
    start({});
    EXPECT_EQ(send_file(screens_context(), *link, "BAD.47N", 6), RES_INVALID_FILE);
    EXPECT_EQ(send_file(screens_context(), *link, "BIG.47L", 4), RES_INVALID_FILE);
    // The line carries the good file's exchange and nothing before it.
    EXPECT_EQ(send_file(screens_context(), *link, "OK.47N", 6), RES_OK) << sim.log_text();
    Bytes wire = wire_of_entry(good, true);
    EXPECT_EQ(sim.from_pc(wire.size()), wire) << sim.log_text();
}

TEST_F(SimSendTest, BackupArrivesAsABackup) {
    std::vector<Bytes> blocks = {fx_bytes(500), fx_bytes(40, 3), fx_bytes(2000, 7)};
    Bytes file = fx_backup(blocks);
    files.write("MEM.47B", file);
    start({});
    EXPECT_EQ(send_file(screens_context(), *link, "MEM.47B", 0), RES_OK) << sim.log_text();
    std::ifstream stored(sim.store + "/BACKUP.47B", std::ios::binary);
    ASSERT_TRUE(stored.good()) << sim.log_text();
    Bytes got((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
    EXPECT_EQ(fx_section(got), fx_section(file));
    // The description offered as the header, then each block as a data packet.
    Bytes section = fx_section(file);
    size_t h = fx_word(section, 0);
    Bytes wire = wire_packet(0x05, 0x06, Bytes(section.begin() + 2, section.begin() + 2 + static_cast<long>(h))) + PC_ACK;
    for (const Bytes& block : blocks) wire = wire + wire_packet(0x05, 0x15, block);
    EXPECT_EQ(sim.from_pc(wire.size()), wire) << sim.log_text();
}

TEST_F(SimSendTest, EscapeWhileTheCalculatorNeverAnswers) {
    files.write("X.47N", fx_single(0, "X", fx_bytes(10)));
    start({"--answer", "X=ignore"});
    // The user presses Escape once the calculator has the offer and stays silent.
    std::atomic<uint64_t> escape_at{0};
    std::thread user([&] {
        bool offered = wait_for(10000, [&] { return sim.log_text().find("offered X,") != std::string::npos; });
        escape_at = clock_now_ms();
        uint8_t esc = 27;
        if (write(g_key_pipe[1], &esc, 1) != 1) std::abort();
        EXPECT_TRUE(offered) << sim.log_text();
    });
    kbd_abort_arm();
    int16_t r = send_file(screens_context(), *link, "X.47N", 6);
    uint64_t ended = clock_now_ms();
    user.join();
    EXPECT_EQ(r, RES_ABORT);
    EXPECT_LT(ended - escape_at, 300u);   // at once, not at some time limit
}

// The real program in a tmux pane, sending to the simulator: the Send
// screen as a user sees it, and the packets it put on the line.
struct SendInTmux : ::testing::Test {
    SimProcess sim;
    FxDir data;
    TmuxSession pane;

    void SetUp() override {
        ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built (target vx47sim)";
        REQUIRE_TOOL(tmux_available(), "tmux");
        setenv("LC_ALL", "C.UTF-8", 1);
    }
    void TearDown() override {
        tmux_stop(&pane);
        sim.stop();
    }
    // Sends one key and waits until the screen shows what it leads to.
    bool press(const char* key, const std::string& shows) {
        tmux_keys(pane, {key}, 0);
        return tmux_wait_for(pane, shows, 10000);
    }
    // The commands of the PC's packets, in order.
    std::vector<uint8_t> pc_commands() const {
        std::vector<uint8_t> out;
        for (const SimLoggedPacket& p : sim.packets())
            if (p.from_pc) out.push_back(p.bytes[1]);
        return out;
    }
};

size_t count_of(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

TEST_F(SendInTmux, FilesThenABackup) {
    data.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    data.write("L1.47L", fx_single(4, "L1", fx_data(4, 200)));
    data.write("MEM.47B", fx_backup({fx_bytes(300), fx_bytes(20, 2), fx_bytes(900, 3)}));
    ASSERT_TRUE(sim.start("e2e-link", SIM_STORE));
    std::string binary = ZEVO_BINARY_DIR "/zevo47";
    ASSERT_TRUE(tmux_start(&pane, {binary, "--com1=" + sim.link, "--settings=" + sim.dir + "/settings"}, 80, 25,
                           {"LC_ALL=C.UTF-8"}, data.path().c_str()));
    ASSERT_TRUE(tmux_wait_for(pane, "F10-Exit"));

    // " All ": both ordinary files, marked with All+, then the end of transmission.
    ASSERT_TRUE(press("F1", "GDatabase"));
    ASSERT_TRUE(press("Enter", "Include"));
    ASSERT_TRUE(press("+", "\u25A0"));   // the mark glyph
    ASSERT_TRUE(press("F1", "view results")) << tmux_capture(pane);
    std::string shown = tmux_capture(pane);
    EXPECT_EQ(count_of(shown, "Done"), 2u) << shown;
    EXPECT_NE(shown.find("L1       LIST    Done"), std::string::npos) << shown;
    EXPECT_NE(shown.find("A        REAL    Done"), std::string::npos) << shown;
    ASSERT_TRUE(press("Escape", "F1-Xmit"));
    ASSERT_TRUE(press("Escape", "F10-Exit"));

    // " Backup ": sent block by block, and no end of transmission after it.
    ASSERT_TRUE(press("F1", "GDatabase"));
    tmux_keys(pane, {"Down", "Down"});
    ASSERT_TRUE(press("Enter", "MEM"));
    ASSERT_TRUE(press("F1", "view results")) << tmux_capture(pane);
    EXPECT_NE(tmux_capture(pane).find("MEM      BCKUP   Done"), std::string::npos) << tmux_capture(pane);
    ASSERT_TRUE(press("Escape", "F1-Xmit"));
    ASSERT_TRUE(press("Escape", "F10-Exit"));
    ASSERT_TRUE(press("F10", "Yes"));
    tmux_keys(pane, {"Enter"});
    int status = -1;
    ASSERT_TRUE(tmux_wait_exit(pane, &status));
    EXPECT_EQ(status, 0);

    const std::vector<uint8_t> want = {0x06, 0x56, 0x15, 0x06, 0x56, 0x15, 0x92,   // L1, A, end
                                       0x06, 0x56, 0x15, 0x15, 0x15};            // the backup
    EXPECT_EQ(pc_commands(), want) << sim.log_text();
    std::ifstream stored(sim.store + "/BACKUP.47B", std::ios::binary);
    EXPECT_TRUE(stored.good()) << sim.log_text();
}

// A scratch directory for a demonstration, removed with all it holds when
// the test leaves, however it leaves.
struct DemoScratch {
    std::string path;
    DemoScratch() {
        char tmpl[] = "/tmp/zevo47-e2e-demo-XXXXXX";
        if (mkdtemp(tmpl)) path = tmpl;
    }
    DemoScratch(const DemoScratch&) = delete;
    DemoScratch& operator=(const DemoScratch&) = delete;
    ~DemoScratch() {
        if (path.empty()) return;
        // A simulator told to end may still be removing its link: try again for a moment.
        bool removed = wait_for(1000, [&] {
            std::error_code error;
            std::filesystem::remove_all(path, error);
            return !error;
        });
        if (!removed) ADD_FAILURE() << "cannot remove " << path;
    }
};

TEST(DemoTest, TheDemonstrationRunsOnTheSimulatorAndEndsIt) {
    ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built (target vx47sim)";
    clock_set_virtual(false);
    DemoScratch tmp;
    ASSERT_FALSE(tmp.path.empty());
    Link* link = nullptr;
    struct EndDemo {   // runs before the scratch directory goes
        Link*& link;
        ~EndDemo() {
            link_close(link);
            demo_stop();
        }
    } end_demo{link};
    // The demonstration makes its directory under TMPDIR: here, inside the scratch one.
    // This test program is not zevo47, so nothing is beside it: the
    // simulator is found on PATH.
    const char* was = std::getenv("TMPDIR");
    std::string old_tmpdir = was ? was : "";
    const char* was_path = std::getenv("PATH");
    std::string old_path = was_path ? was_path : "";
    setenv("TMPDIR", tmp.path.c_str(), 1);
    std::string sim_dir = SIM_PROGRAM.substr(0, SIM_PROGRAM.rfind('/'));
    setenv("PATH", ("/nowhere:" + sim_dir + ":" + old_path).c_str(), 1);
    DemoSetup demo{};
    int started = demo_start(&demo);
    if (was)
        setenv("TMPDIR", old_tmpdir.c_str(), 1);
    else
        unsetenv("TMPDIR");
    setenv("PATH", old_path.c_str(), 1);
    ASSERT_EQ(started, 0) << demo.message;
    std::string dir = demo.data_dir;
    EXPECT_EQ(dir.rfind(tmp.path + "/", 0), 0u) << dir;
    EXPECT_EQ(access((dir + "/BACKUP.47B").c_str(), F_OK), 0) << "no sample files in " << dir;
    link = link_open(demo.com_device);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(serial_cable_ok(*link), 0);
    demo_stop();
    // The simulator is gone: its line hangs up.
    int16_t cable = 0;
    wait_for(2000, [&] {
        serial_waiting(*link);
        cable = serial_cable_ok(*link);
        return cable != 0;
    }, 10);
    EXPECT_EQ(cable, -1);
}

// The demonstration as a new user meets it: the real program in a tmux
// pane on the demo calculator. Send after the calculator has offered its
// variables to nobody for a while, a screen copy into a TIFF file, a
// Receive that the calculator's own SEND fills, and a normal exit that ends
// the simulator and keeps the directory with what the user made, saying
// where it is.
TEST(DemoInTmux, SendCopyReceiveThenTheDirectoryIsKept) {
    ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built (target vx47sim)";
    REQUIRE_TOOL(tmux_available(), "tmux");
    DemoScratch tmp;
    ASSERT_FALSE(tmp.path.empty());
    const std::string& tmpdir = tmp.path;
    TmuxSession pane;
    auto press = [&](const char* key, const std::string& shows, int limit_ms = 10000) {
        tmux_keys(pane, {key});
        return tmux_wait_for(pane, shows, limit_ms);
    };
    ASSERT_TRUE(tmux_start(&pane, {ZEVO_BINARY_DIR "/zevo47", "--demo"}, 80, 25,
                           {"LC_ALL=C.UTF-8", "TMPDIR=" + tmpdir}, tmpdir.c_str()));
    ASSERT_TRUE(tmux_wait_for(pane, "F10-Exit", 15000)) << tmux_capture(pane);
    std::string dir;
    for (const auto& e : std::filesystem::directory_iterator(tmpdir)) dir = e.path().string();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(std::filesystem::is_fifo(dir + "/CONTROL"));

    // " Real ", the ninth item: both files, sent once the calculator has
    // offered its variables to nobody and given up waiting for an answer.
    ASSERT_TRUE(press("F1", "GDatabase"));
    for (int i = 0; i < 8; ++i) tmux_keys(pane, {"Down"});
    ASSERT_TRUE(press("Enter", "AVOGADRO"));
    const std::string calc_log = dir + "/CALC/LINK.LOG";
    ASSERT_TRUE(wait_for(20000, [&] {
        std::string log = file_text(calc_log);
        size_t offer = log.find("auto press: offering");
        return offer != std::string::npos && log.find("no answer from the PC", offer) != std::string::npos;
    })) << file_text(calc_log);
    ASSERT_TRUE(press("+", "\u25A0"));
    ASSERT_TRUE(press("F1", "view results")) << tmux_capture(pane);
    std::string shown = tmux_capture(pane);
    EXPECT_NE(shown.find("A        REAL    Done"), std::string::npos) << shown;
    EXPECT_NE(shown.find("AVOGADRO REAL    Done"), std::string::npos) << shown;
    ASSERT_TRUE(press("Escape", "F1-Xmit"));
    ASSERT_TRUE(press("Escape", "F10-Exit"));

    // CopyDisplay " to TIFF File ".
    ASSERT_TRUE(press("F3", "to TIFF File"));
    tmux_keys(pane, {"Down", "Down"});
    ASSERT_TRUE(press("Enter", "F1-Copy Display"));
    ASSERT_TRUE(press("F1", "Please enter the filename")) << tmux_capture(pane);
    ASSERT_TRUE(press("Enter", "TIFF    Done")) << tmux_capture(pane);
    EXPECT_TRUE(std::filesystem::exists(dir + "/COPYDISP.TIF"));
    // The keyboard is emptied when the pause after a copy ends, so an Escape
    // typed during it is lost, as a person's would be: press it again until
    // the main screen shows.
    ASSERT_TRUE(wait_for(10000, [&] { return press("Escape", "F10-Exit", 500); }, 0)) << tmux_capture(pane);

    // Receive " to Individual Files ": the calculator presses SEND by itself.
    ASSERT_TRUE(press("F2", "to Individual Files"));
    tmux_keys(pane, {"Down", "Down"});
    ASSERT_TRUE(press("Enter", "view results", 20000)) << tmux_capture(pane);
    shown = tmux_capture(pane);
    EXPECT_NE(shown.find("X        REAL    Done"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("error"), std::string::npos) << shown;
    EXPECT_TRUE(std::filesystem::exists(dir + "/X.47N"));

    ASSERT_TRUE(press("Escape", "F10-Exit"));
    ASSERT_TRUE(press("F10", "Yes"));
    tmux_keys(pane, {"Enter"});
    int status = -1;
    ASSERT_TRUE(tmux_wait_exit(pane, &status, 10000));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir + "/X.47N")) << "what the user made stays";
    EXPECT_TRUE(std::filesystem::exists(dir + "/COPYDISP.TIF"));
    std::string said = tmux_capture(pane);
    said.erase(std::remove(said.begin(), said.end(), '\n'), said.end());   // the line wraps in the pane
    EXPECT_NE(said.find("zevo47: the demonstration directory is kept, as something was made or changed in it: " + dir),
              std::string::npos)
        << said;
}

// However the demonstration ends (Exit, SIGTERM, SIGHUP), its directory
// goes when the user made nothing in it, and stays, said so, when they did.
TEST(DemoInTmux, EveryEndRemovesAnUntouchedDirectoryAndKeepsAUsedOne) {
    ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built (target vx47sim)";
    REQUIRE_TOOL(tmux_available(), "tmux");
    struct Case {
        int sig;        // 0: Exit from the menu
        const char* file;   // made in the demonstration directory first (nullptr: none)
        bool made;          // by the user: the directory stays
        int status;
    };
    // A file in CALC/ stands for what a Send stored in the simulated calculator.
    const Case cases[] = {{0, nullptr, false, 0},          {SIGTERM, nullptr, false, 143},
                          {SIGHUP, nullptr, false, 129},   {0, "CALC/IN/SENT.47N", false, 0},
                          {SIGTERM, "NOTES.TXT", true, 143}, {SIGHUP, "NOTES.TXT", true, 129}};
    for (const Case& c : cases) {
        SCOPED_TRACE("signal " + std::to_string(c.sig) + ", " + (c.file ? c.file : "nothing") + " made");
        DemoScratch tmp;
        ASSERT_FALSE(tmp.path.empty());
        const std::string pid_file = tmp.path + ".pid";
        TmuxSession pane;
        const std::string run = "echo $$ > " + pid_file + "; exec " ZEVO_BINARY_DIR "/zevo47 --demo";
        ASSERT_TRUE(tmux_start(&pane, {"sh", "-c", run}, 80, 25, {"LC_ALL=C.UTF-8", "TMPDIR=" + tmp.path},
                               tmp.path.c_str()));
        ASSERT_TRUE(tmux_wait_for(pane, "F10-Exit", 15000)) << tmux_capture(pane);
        std::string dir;
        for (const auto& e : std::filesystem::directory_iterator(tmp.path)) dir = e.path().string();
        ASSERT_FALSE(dir.empty());
        if (c.file) {
            std::filesystem::create_directories(std::filesystem::path(dir + "/" + c.file).parent_path());
            std::ofstream(dir + "/" + c.file) << "mine\n";
        }
        if (c.sig) {
            std::ifstream in(pid_file);
            pid_t pid = 0;
            in >> pid;
            ASSERT_GT(pid, 0);
            ASSERT_EQ(kill(pid, c.sig), 0);
        } else {
            tmux_keys(pane, {"F10", "Enter"});
        }
        int status = -1;
        ASSERT_TRUE(tmux_wait_exit(pane, &status, 10000)) << tmux_capture(pane);
        EXPECT_EQ(status, c.status);
        std::string said = tmux_capture(pane);
        said.erase(std::remove(said.begin(), said.end(), '\n'), said.end());
        EXPECT_EQ(std::filesystem::exists(dir), c.made) << said;
        EXPECT_EQ(said.find("directory is kept, as something was made or changed in it: " + dir) != std::string::npos,
                  c.made)
            << said;
        if (c.made) {
            EXPECT_TRUE(std::filesystem::exists(dir + "/" + c.file));
            EXPECT_TRUE(std::filesystem::exists(dir + "/BACKUP.47B")) << "the sample files stay beside it";
        }
        unlink(pid_file.c_str());
    }
}

// The simulated calculator's folder (CALC, which goes with the
// demonstration) is refused as data directory in System Setup, so nothing
// received can be stored where the end of the demonstration removes it.
TEST(DemoInTmux, SetupRefusesTheSimulatedCalculatorsFolder) {
    ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built (target vx47sim)";
    REQUIRE_TOOL(tmux_available(), "tmux");
    DemoScratch tmp;
    ASSERT_FALSE(tmp.path.empty());
    TmuxSession pane;
    ASSERT_TRUE(tmux_start(&pane, {ZEVO_BINARY_DIR "/zevo47", "--demo"}, 80, 25,
                           {"LC_ALL=C.UTF-8", "TMPDIR=" + tmp.path}, tmp.path.c_str()));
    ASSERT_TRUE(tmux_wait_for(pane, "F10-Exit", 15000)) << tmux_capture(pane);
    std::string dir;
    for (const auto& e : std::filesystem::directory_iterator(tmp.path)) dir = e.path().string();
    ASSERT_FALSE(dir.empty());
    tmux_keys(pane, {"F5"});
    ASSERT_TRUE(tmux_wait_for(pane, "System Setup")) << tmux_capture(pane);
    tmux_keys(pane, {"Home", "Down", "Down", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(tmux_wait_for(pane, "Data Directory:")) << tmux_capture(pane);
    tmux_keys(pane, {"p"});
    ASSERT_TRUE(tmux_wait_for(pane, "Please enter the pathname")) << tmux_capture(pane);
    tmux_text(pane, dir + "/CALC/IN");   // typed over the field, longer than the path it holds
    ASSERT_TRUE(tmux_wait_for(pane, "/CALC/IN")) << tmux_capture(pane);
    tmux_keys(pane, {"Enter"});
    ASSERT_TRUE(tmux_wait_for(pane, "That folder is the simulated")) << tmux_capture(pane);
    tmux_keys(pane, {"Enter"});
    ASSERT_TRUE(tmux_wait_gone(pane, "That folder is the simulated")) << tmux_capture(pane);
    EXPECT_EQ(tmux_capture(pane).find("CALC/IN"), std::string::npos) << tmux_capture(pane);
    tmux_keys(pane, {"Escape"});
    ASSERT_TRUE(tmux_wait_gone(pane, "Data Directory:")) << tmux_capture(pane);
    tmux_keys(pane, {"F10", "Enter"});
    int status = -1;
    ASSERT_TRUE(tmux_wait_exit(pane, &status, 10000)) << tmux_capture(pane);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir)) << "nothing was made: the directory goes";
}

}  // namespace
