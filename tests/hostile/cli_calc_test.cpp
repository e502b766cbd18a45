// cli_calc_test.cpp: the real program's link commands against the hostile
// calculator (hostile/hostile_calc.h) on a pseudo-terminal: receive to
// files and to a group with each --on-exists, screen, and send, whose
// replies are spoilt. Each case runs one command, bounded in time (it is
// killed past kCaseLimitMs), and checks that it ends with a documented exit
// status that agrees with its result lines, that its folder holds no file
// but the old ones and whole valid ones with exactly what the calculator
// sent, that nothing outside its folder changed, and that the sanitizers
// of the build said nothing. Fixed cases add a calculator that stops in the
// middle of a transfer and a variable too large for a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_run.h"
#include "core/result.h"
#include "core/tiff_writer.h"
#include "core/varfile.h"
#include "hostile/hostile_calc.h"

namespace {

using namespace hostile;
constexpr unsigned kSeed = 2247;
// A command ends within this: a stall, the pause after a failure, --wait 5
// and the calculator's own waits fit easily.
constexpr int kCaseLimitMs = 25000;
const char* const kModes[] = {"fail", "skip", "overwrite", "rename"};

// Every file below a folder but one subfolder, by its path, with its bytes
// (a link: where it leads; a folder: nothing).
std::map<std::string, std::string> tree_of(const std::string& root, const std::string& left_out) {
    std::map<std::string, std::string> files;
    namespace fs = std::filesystem;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string path = it->path().string();
        if (path == left_out) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink()) files[path] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file()) {
            std::ifstream in(path, std::ios::binary);
            files[path] = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        } else files[path] = "(folder)";
    }
    return files;
}

struct CliHostile : ::testing::Test {
    FxDir root;   // the command's start directory; IN is its folder
    Calculator calc;
    int slave = -1;
    std::string line;
    std::mt19937 random{kSeed};

    void SetUp() override {
        int master = -1;
        char name[256];
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);   // as the command leaves it: no echo between two cases
        calc.fd = master;
        line = name;
        ASSERT_EQ(mkdir(in().c_str(), 0755), 0);
    }
    void TearDown() override {
        close(slave);
        close(calc.fd);
    }
    std::string in() const { return root.path() + "/IN"; }

    // A fresh case: the folder emptied and given the old files, the line empty both ways.
    void fresh(const std::map<std::string, Bytes>& old) {
        for (const std::string& n : root.names("IN")) std::filesystem::remove_all(in() + "/" + n);
        for (const auto& [name, bytes] : old) root.write("IN/" + name, bytes);
        tcflush(slave, TCIOFLUSH);
        calc.drain();
    }
    // Runs a command against the calculator playing steps with step `at`
    // spoilt; a receive is started first and the calculator speaks once it
    // waits, the others speak first and the calculator hears before it plays.
    CliRun run(std::vector<std::string> args, const std::vector<Step>& steps, size_t at, Spoil spoil, size_t hear_first) {
        args.insert(args.begin() + 1, {"--port", line});
        calc.said = 0;
        int tty = -1;
        CliChild c;
        if (args[0] == "receive") {
            std::string seen;
            c = cli_start_on_tty(args, root.path(), "Waiting for the calculator", &tty, &seen);
            EXPECT_NE(seen.find("Waiting for the calculator"), std::string::npos) << seen;
        } else {
            c = cli_start(args, root.path());
        }
        std::thread peer([&] {
            if (hear_first == 0 || calc.hear(hear_first, 5000)) calc.play(steps, at, spoil, random);
        });
        CliRun r = tty >= 0 ? cli_finish_on_tty(&c, tty, kCaseLimitMs) : cli_finish(&c, kCaseLimitMs);
        peer.join();
        EXPECT_NE(r.status, 128 + SIGKILL) << "did not end within " << kCaseLimitMs << " ms";
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
        return r;
    }
    // The exit status is a documented one and agrees with what the command
    // said: 0 with every result line Done and no complaint; 3 exactly when
    // the calculator said nothing (receive: never; it says so and ends 1).
    void expect_status(const CliRun& r, const std::string& command) {
        bool all_done = !r.out.empty();
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);) all_done = all_done && l.find(" Done") != std::string::npos;
        bool complained = r.err.find("zevo47 " + command + ":") != std::string::npos;
        if (r.status == 0) {
            EXPECT_TRUE(all_done && !complained) << r.out << r.err;
        } else {
            EXPECT_TRUE(!all_done || complained) << "status " << r.status << " without a reason\n" << r.out << r.err;
        }
        bool silent = calc.said == 0;
        if (command == "receive") {
            EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << r.err;
        } else if (silent) {
            EXPECT_EQ(r.status, 3) << r.err;
        } else {
            EXPECT_TRUE(r.status == 0 || r.status == 1) << "the calculator answered: " << r.status << "\n" << r.err;
        }
    }
    // Every file of the folder is an old one as it was, or a whole valid
    // variable file that one of `wanted` accepts; no temporary file stays.
    void expect_only(const std::map<std::string, Bytes>& old, const std::function<bool(const std::string&, const Bytes&)>& wanted) {
        for (const std::string& n : root.names("IN")) {
            Bytes bytes = root.read("IN/" + n);
            if (old.count(n) && old.at(n) == bytes) continue;
            EXPECT_NE(n[0], '.') << n << " left behind";
            EXPECT_TRUE(wanted(n, bytes)) << n << " is neither an old file nor what the calculator sent, whole";
        }
    }
};

// The file name of an offer as the command stores it, and as --on-exists rename would.
std::string file_of(const Offer& o) { return o.name + ".47S"; }

// True when the file holds the offer's variable (under the file's own name, as a rename gives it).
bool holds(const Bytes& file, const Offer& o, const std::string& stem) {
    if (var_check_image(file.data(), file.size()) != RES_OK) return false;
    Offer named = o;
    named.name = stem;
    return fx_section(file) == named.entry();
}

class CliReceive : public CliHostile, public ::testing::WithParamInterface<int> {
protected:
    void receive_case(int index, bool group) {
        Spoil spoil = static_cast<Spoil>(index % SPOIL_KINDS);
        const char* mode = kModes[index % 4];
        std::vector<Offer> offers;
        size_t count = 1 + random() % 3;
        for (size_t i = 0; i < count; ++i) {
            std::string name = std::string(1, static_cast<char>('A' + i)) + std::to_string(index);
            // Now and then a name no file may have, or a type no file can hold.
            if (i == 1 && index % 3 == 1) name = index % 2 ? "../X" : "-rf";
            bool no_kind = i == 1 && index % 3 == 0;
            offers.push_back({static_cast<uint8_t>(no_kind ? 11 : 12), name, fx_data(12, 2 + random() % 300, static_cast<uint8_t>(index))});
        }
        std::map<std::string, Bytes> old;
        if (index % 2 == 0) old[group ? "HOST.47G" : file_of(offers[0])] = fx_single(12, "OLD", fx_data(12, 9, 99));
        std::vector<Step> steps = offer_steps(offers);
        size_t at = random() % steps.size();
        SCOPED_TRACE(std::string(group ? "receive --group" : "receive --dir") + " --on-exists " + mode + ", case " +
                     std::to_string(index) + ": " + kSpoilNames[spoil] + " at step " + std::to_string(at));
        fresh(old);
        const auto outside = tree_of(root.path(), in());
        std::vector<std::string> args = {"receive", "--wait", "5", "--on-exists", mode};
        args.insert(args.end(), group ? std::initializer_list<std::string>{"--group", "IN/HOST.47G"}
                                      : std::initializer_list<std::string>{"--dir", "IN"});
        CliRun r = run(args, steps, at, spoil, 0);
        expect_status(r, "receive");
        // A group holds every variable with a kind whose name a group may hold (no "/").
        Bytes all;
        for (const Offer& o : offers)
            if (o.type != 11 && o.name.find('/') == std::string::npos) all = all + o.entry();
        expect_only(old, [&](const std::string& n, const Bytes& file) {
            if (group) return (n == "HOST.47G" || n == "HOST1.47G") && var_check_image(file.data(), file.size()) == RES_OK &&
                              fx_section(file) == all;
            for (const Offer& o : offers) {
                std::string stem = n.substr(0, n.rfind('.'));
                if (o.type != 11 && (n == file_of(o) || stem == o.name.substr(0, 7) + "1") && holds(file, o, stem)) return true;
            }
            return false;
        });
        EXPECT_EQ(tree_of(root.path(), in()), outside) << "something changed outside the folder";
        if (r.status == 0) {   // all done: every variable with a kind is stored
            for (const Offer& o : offers) {
                if (o.type == 11 || group) continue;
                bool stored = false;
                for (const std::string& n : root.names("IN")) stored = stored || holds(root.read("IN/" + n), o, n.substr(0, n.rfind('.')));
                EXPECT_TRUE(stored) << o.name << " not stored though the command says all was done\n" << r.out;
            }
        }
    }
};

TEST_P(CliReceive, ToFilesEndsAsDocumentedAndStoresOnlyWhatWasSent) {
    for (int index = GetParam(); index < GetParam() + SPOIL_KINDS / 2; ++index) {
        receive_case(index, false);
        if (HasFatalFailure()) return;
    }
}

TEST_P(CliReceive, ToAGroupEndsAsDocumentedAndStoresOnlyWhatWasSent) {
    for (int index = GetParam(); index < GetParam() + SPOIL_KINDS / 2; ++index) {
        receive_case(index, true);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CliReceive, ::testing::Values(0, SPOIL_KINDS / 2));

// A calculator that stops in the middle of a transfer (BREAK, ON, the
// cable pulled: no end of transmission) ends the receive through the
// link's own time limits, with nothing stored and the reason said; a
// silence between two variables ends the receive as one within a packet does.
TEST_F(CliHostile, ACalculatorThatStopsMidTransferEndsTheReceive) {
    const std::vector<Offer> offers = {{12, "A", fx_data(12, 40)}, {12, "B", fx_data(12, 50, 3)}};
    const std::vector<Step> steps = offer_steps(offers);
    struct Case {
        const char* what;
        size_t at;
        Spoil spoil;
    } cases[] = {
        {"after the first header", 1, SILENCE},
        {"in the first data", 2, CUT},
        {"after one whole variable", 3, SILENCE},
        {"in the second header", 3, CUT},
        {"before the end of transmission", 6, SILENCE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh({});
        CliRun r = run({"receive", "--wait", "5", "--dir", "IN"}, steps, c.at, c.spoil, 0);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.err.find("zevo47 receive: " + line + ":"), std::string::npos) << r.err;
        EXPECT_TRUE(root.names("IN").empty()) << "stored from a transfer that failed";
    }
}

// A variable that fits the 43000-byte receive buffer but whose file would
// be 43000 bytes or more (which no reader takes): what is stored must be a
// file that list and send accept, for files and groups alike: receive
// refuses such an offer up front.
TEST_F(CliHostile, AVariableTooLargeForAFileIsNeverStoredBroken) {
    const Offer big = {12, "BIG", fx_data(12, 42950)};   // the entry 42961 bytes, its file 43018
    for (bool group : {false, true}) {
        SCOPED_TRACE(group ? "to a group" : "to files");
        fresh({});
        std::vector<std::string> args = {"receive", "--wait", "5"};
        args.insert(args.end(), group ? std::initializer_list<std::string>{"--group", "IN/HOST.47G"}
                                      : std::initializer_list<std::string>{"--dir", "IN"});
        CliRun r = run(args, offer_steps({big}), 0, SLOW, 0);   // spoilt by nothing but a slow header
        expect_status(r, "receive");
        expect_only({}, [](const std::string&, const Bytes& file) {
            return var_check_image(file.data(), file.size()) == RES_OK;
        });
        if (r.status != 0) {
            EXPECT_NE(r.err.find("zevo47 receive:"), std::string::npos) << "refused without a reason\n" << r.err;
        }
    }
}

class CliReplies : public CliHostile, public ::testing::WithParamInterface<int> {};

// The calculator's answer to a screen request is spoilt.
TEST_P(CliReplies, ScreenEndsAsDocumentedAndWritesOnlyTheWholeImage) {
    for (int index = GetParam(); index < GetParam() + SPOIL_KINDS / 2; ++index) {
        Bytes image(1024);
        for (uint8_t& b : image) b = static_cast<uint8_t>(random());
        const std::vector<Step> steps = {{PEER_ACK, 0}, {wire_packet(0x85, 0x15, image), 4}};
        Spoil spoil = static_cast<Spoil>(index);
        const char* mode = kModes[index % 4];
        size_t at = random() % steps.size();
        SCOPED_TRACE(std::string("screen --on-exists ") + mode + ", case " + std::to_string(index) + ": " +
                     kSpoilNames[spoil] + " at reply " + std::to_string(at));
        std::map<std::string, Bytes> old;
        if (index % 2) old["S.TIF"] = Bytes{'o', 'l', 'd'};
        fresh(old);
        const auto outside = tree_of(root.path(), in());
        // An existing file that --on-exists keeps is settled before the calculator is asked.
        if (index % 2 && std::string(mode) == "skip") {
            CliRun kept = run({"screen", "--on-exists", mode, "IN/S.TIF"}, {}, 0, spoil, 0);
            EXPECT_EQ(kept.status, 1) << kept.err;
            EXPECT_EQ(kept.out.find("IN/S.TIF TIFF Skipped"), 0u) << kept.out;
            EXPECT_EQ(root.read("IN/S.TIF"), old["S.TIF"]);
            continue;
        }
        CliRun r = run({"screen", "--on-exists", mode, "IN/S.TIF"}, steps, at, spoil, 4);   // the request first
        expect_status(r, "screen");
        Bytes tiff(TIFF_FILE_BYTES);
        tiff_build(image.data(), tiff.data());
        expect_only(old, [&](const std::string& n, const Bytes& file) { return (n == "S.TIF" || n == "S1.TIF") && file == tiff; });
        EXPECT_EQ(tree_of(root.path(), in()), outside) << "something changed outside the folder";
        if (HasFatalFailure()) return;
    }
}

// The calculator's replies to one string sent are spoilt.
TEST_P(CliReplies, SendEndsAsDocumentedAndChangesNoFile) {
    for (int index = GetParam(); index < GetParam() + SPOIL_KINDS / 2; ++index) {
        const Offer s1 = {12, "S1", Bytes{3, 0, 'A', 'B', 'C'}};
        const std::map<std::string, Bytes> old = {{"S1.47S", fx_file(s1.entry())}};
        const std::vector<Step> steps = {
            {PEER_ACK, 0}, {wire_head(0x85, 0x09, 0), 4 + 4 + s1.data.size() + 2}, {PEER_ACK, 4}, {PEER_ACK, 0}};
        Spoil spoil = static_cast<Spoil>(index);
        size_t at = random() % steps.size();
        SCOPED_TRACE(std::string("send, case ") + std::to_string(index) + ": " + kSpoilNames[spoil] + " at reply " +
                     std::to_string(at));
        fresh(old);
        const auto outside = tree_of(root.path(), in());
        CliRun r = run({"send", "IN/S1.47S"}, steps, at, spoil, 4 + s1.header().size() + 2);   // the offer first
        expect_status(r, "send");
        expect_only(old, [](const std::string&, const Bytes&) { return false; });
        EXPECT_EQ(tree_of(root.path(), in()), outside) << "something changed outside the folder";
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CliReplies, ::testing::Values(0, SPOIL_KINDS / 2));

}   // namespace
