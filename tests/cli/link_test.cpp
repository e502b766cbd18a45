// The command line's link commands run as the real program against the
// calculator simulator vx47sim on a pseudo-terminal: the bytes each send
// puts on the line (from the simulator's log), the files each receive
// stores with each --on-exists, the three screen formats (the PNG read
// back with libpng and compared pixel for pixel with the TIFF), the exit
// statuses of a refusal, a missing port and a silent line, and Ctrl-C in
// the middle of a transfer.
#include <gtest/gtest.h>
#include <dirent.h>
#include <png.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "cli_run.h"
#include "core/eps_writer.h"
#include "core/tiff_writer.h"
#include "support/printer_decode.h"
#include "support/scripted_peer.h"
#include "support/sim_process.h"
#include "support/varfile_fixture.h"

namespace {

// Closes a run of ordinary variables; a backup is sent without it.
const Bytes WIRE_EOT = wire_packet(0x05, 0x92, {});

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The names in a directory (temporary files included).
std::vector<std::string> all_names(const std::string& path) {
    // The order is the directory's own, so the results are compared with lists of at most one
    // name. A directory that is not there gives an empty list too, which is why the tests create
    // it first.
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

struct CliLink : ::testing::Test {
    FxDir dir;
    SimProcess sim;
    void SetUp() override { ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built"; }
    void start(const std::vector<std::string>& args, unsigned features = SIM_STORE) {
        ASSERT_TRUE(sim.start("cli-link", features, args)) << "vx47sim did not start";
    }
    CliRun run(std::vector<std::string> args) {
        args.insert(args.begin() + 1, {"--port", sim.link});
        return cli_run(args, dir.path());
    }
    // Starts a receive with its standard error on a pseudo-terminal (held
    // in *tty) and waits until it says it waits for the calculator
    // (before_exec as for cli_start).
    CliChild start_receive(std::vector<std::string> args, int* tty,
                           const std::function<void(pid_t)>& before_exec = nullptr) {
        args.insert(args.begin(), {"receive", "--port", sim.link});
        std::string seen;
        CliChild c = cli_start_on_tty(args, dir.path(), "Waiting for the calculator", tty, &seen, before_exec);
        EXPECT_NE(seen.find("Waiting for the calculator"), std::string::npos) << seen;
        return c;
    }
    // Collects a receive started so; its run's err is what the terminal showed.
    CliRun finish_receive(CliChild* c, int tty) { return cli_finish_on_tty(c, tty); }
    // A receive during which the calculator sends what the control line says.
    CliRun receive_with(const std::vector<std::string>& options, const std::string& control,
                        const std::function<void(pid_t)>& before_exec = nullptr) {
        std::vector<std::string> args = {"--wait", "20"};
        args.insert(args.end(), options.begin(), options.end());
        int tty;
        CliChild c = start_receive(args, &tty, before_exec);
        sim.later(control, 0);
        return finish_receive(&c, tty);
    }
};

TEST_F(CliLink, SendEachKindPutsItsBytesOnTheLine) {
    Bytes real = fx_entry(0, "A", fx_bytes(10)), list = fx_entry(4, "L1", fx_data(4, 230));
    Bytes prog = fx_entry(18, "P", fx_data(18, 40, 2)), text = fx_entry(12, "S", {2, 0, 'h', 'i'});
    Bytes m1 = fx_entry(0, "X", fx_bytes(10, 4)), m2 = fx_entry(1, "Z", fx_bytes(20, 5)), m3 = fx_entry(4, "Q", fx_data(4, 30, 6));
    std::vector<Bytes> blocks = {fx_bytes(300), fx_bytes(20, 2), fx_bytes(900, 3)};
    dir.write("A.47N", fx_file(real));
    dir.write("L1.47L", fx_file(list));
    dir.write("P.47P", fx_file(prog));
    dir.write("S.47S", fx_file(text));
    dir.write("G.47G", fx_group({m1, m2, m3}));
    dir.write("MEM.47B", fx_backup(blocks));
    start({"--answer", "Z=skip"});

    // Ordinary files and a group (its skipped member left out), then the end of transmission.
    CliRun r = run({"send", "A.47N", "L1.47L", "P.47P", "S.47S", "G.47G"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "A REAL Done A.47N\nL1 LIST Done L1.47L\nP PRGM Done P.47P\nS STRNG Done S.47S\nG GROUP Done G.47G\n");
    Bytes wire = wire_of_entry(real, true) + wire_of_entry(list, true) + wire_of_entry(prog, true) + wire_of_entry(text, true) +
                 wire_of_entry(m1, true) + wire_of_entry(m2, false) + wire_of_entry(m3, true) + WIRE_EOT;
    EXPECT_EQ(sim.from_pc(wire.size()), wire) << sim.log_text();

    // A backup: its description, then block by block, and no end of transmission.
    r = run({"send", "MEM.47B"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "MEM BCKUP Done MEM.47B\n");
    Bytes section = fx_section(fx_backup(blocks));
    size_t h = fx_word(section, 0);
    wire = wire + wire_packet(0x05, 0x06, Bytes(section.begin() + 2, section.begin() + 2 + static_cast<long>(h))) + PC_ACK;
    for (const Bytes& block : blocks) wire = wire + wire_packet(0x05, 0x15, block);
    EXPECT_EQ(sim.from_pc(wire.size()), wire) << sim.log_text();
    EXPECT_EQ(read_file(sim.store + "/L1.47L").size(), list.size() + 57);
}

// The end of transmission is the Send job's, as on the Send screen: after
// the last file that reached the line, unless that file was a backup.
TEST_F(CliLink, TheEndOfTransmissionFollowsUnlessTheLastFileWasABackup) {
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    dir.write("MEM.47B", fx_backup({fx_bytes(30), fx_bytes(2, 2), fx_bytes(9, 3)}));
    start({});
    auto ends = [&] {
        int n = 0;
        for (const SimLoggedPacket& p : sim.packets())
            if (p.from_pc && p.bytes.size() >= 2 && p.bytes[1] == 0x92) ++n;
        return n;
    };
    CliRun backup_last = run({"send", "A.47N", "MEM.47B"});
    EXPECT_EQ(backup_last.status, 0) << backup_last.err;
    EXPECT_EQ(ends(), 0) << sim.log_text();
    CliRun backup_first = run({"send", "MEM.47B", "A.47N"});
    EXPECT_EQ(backup_first.status, 0) << backup_first.err;
    EXPECT_EQ(ends(), 1) << sim.log_text();
}

TEST_F(CliLink, ExitStatusOfARefusalAMissingPortAndASilentLine) {
    dir.write("X.47N", fx_single(0, "X", fx_bytes(10)));
    dir.write("Y.47N", fx_single(0, "Y", fx_bytes(10, 3)));
    start({"--answer", "X=refuse"});
    CliRun refused = run({"send", "X.47N", "Y.47N"});
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_EQ(refused.out, "X REAL Not Accepted X.47N\nY REAL Skipped Y.47N\n");   // a refusal ends the sending

    CliRun missing = cli_run({"send", "--port", dir.path() + "/nothing", "X.47N"}, dir.path());
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find(dir.path() + "/nothing: no such device"), std::string::npos) << missing.err;
    EXPECT_EQ(missing.out, "");
    CliRun not_serial = cli_run({"screen", "--port", "Y.47N", "S.TIF"}, dir.path());
    EXPECT_EQ(not_serial.status, 3);
    EXPECT_NE(not_serial.err.find("Y.47N: not a terminal line"), std::string::npos) << not_serial.err;

    // A line nobody answers on: the calculator is not there at all.
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    // While another program holds it, it is in use by that program.
    ASSERT_EQ(flock(slave, LOCK_EX), 0);
    CliRun held = cli_run({"send", "--port", name, "X.47N"}, dir.path());
    EXPECT_EQ(held.status, 3);
    EXPECT_NE(held.err.find(std::string(name) + ": in use by PID " + std::to_string(getpid())), std::string::npos)
        << held.err;
    ASSERT_EQ(flock(slave, LOCK_UN), 0);
    CliRun silent = cli_run({"send", "--port", name, "X.47N"}, dir.path());
    close(slave);
    close(master);
    EXPECT_EQ(silent.status, 3) << silent.out << silent.err;
    EXPECT_NE(silent.err.find("the calculator does not answer"), std::string::npos) << silent.err;
    EXPECT_FALSE(dir.exists("S.TIF"));
}

// A settings record as the full-screen program keeps it: tag, port, printer type, data directory.
void write_settings(const std::string& path, int port, const std::string& data_dir) {
    // The zero fill supplies the end of the text and the printer type at byte 9. The length is not
    // checked here: data_dir has to be shorter than the 67 bytes from offset 10 to 77.
    Bytes rec(77, 0);
    std::memcpy(rec.data(), "KELPSET", 7);
    rec[8] = static_cast<uint8_t>(port);
    std::memcpy(rec.data() + 10, data_dir.c_str(), data_dir.size());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(rec.data()), 77);
}

TEST_F(CliLink, PortChoiceFollowsTheFullScreenProgram) {
    dir.write("X.47N", fx_single(0, "X", fx_bytes(10)));
    start({});
    std::string none = dir.path() + "/none";
    struct Case {
        std::vector<std::string> options;
        int status;
    } cases[] = {
        {{"c2", "--com2=" + sim.link}, 0},
        {{"--com1=" + sim.link}, 0},             // COM1 unless the settings say otherwise
        {{"C3", "--com3", none, "--com1=" + sim.link}, 3},
        {{"--port", sim.link, "c3", "--com3=" + none}, 0},   // --port wins
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"send"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("X.47N");
        CliRun r = cli_run(args, dir.path());
        EXPECT_EQ(r.status, c.status) << c.options[0] << r.err;
        if (c.status == 3) {
            EXPECT_NE(r.err.find(none + ": no such device"), std::string::npos) << r.err;
        }
    }
    // The settings' COM port; their data directory is the full screen's alone.
    mkdir((dir.path() + "/zevo47").c_str(), 0755);
    mkdir((dir.path() + "/DATA").c_str(), 0755);
    dir.write("DATA/Y.47N", fx_single(0, "Y", fx_bytes(10)));
    write_settings(dir.path() + "/zevo47/settings", 4, dir.path() + "/DATA");
    CliRun by_settings = cli_run({"send", "--com4=" + sim.link, "X.47N"}, dir.path());
    EXPECT_EQ(by_settings.status, 0) << by_settings.err;
    CliRun listed = cli_run({"list"}, dir.path());
    EXPECT_EQ(listed.out.rfind("X.47N REAL", 0), 0u) << listed.out << listed.err;
    EXPECT_EQ(listed.out.find("Y.47N"), std::string::npos) << listed.out;
    Bytes settings = dir.read("zevo47/settings");
    EXPECT_EQ(settings.size(), 77u);   // read, never written
}

TEST_F(CliLink, ReceiveToFilesWithEachOnExists) {
    FxDir calc;
    Bytes x = fx_entry(0, "X", fx_bytes(10, 7)), l2 = fx_entry(4, "L2", fx_data(4, 50, 8));
    calc.write("X.47N", fx_file(x));
    calc.write("L2.47L", fx_file(l2));
    start({"--load", calc.path()}, SIM_STORE | SIM_CONTROL);
    Bytes old_x = fx_single(0, "X", fx_bytes(10, 99));
    struct Case {
        const char* mode;
        int status;
        const char* out;
        const char* x_file;   // where the received X is
        bool old_kept;
    } cases[] = {
        {"fail", 1, "X REAL Skipped R_fail/X.47N\nL2 LIST Done R_fail/L2.47L\n", nullptr, true},
        {"skip", 1, "X REAL Skipped R_skip/X.47N\nL2 LIST Done R_skip/L2.47L\n", nullptr, true},
        {"rename", 0, "X1 REAL Done R_rename/X1.47N\nL2 LIST Done R_rename/L2.47L\n", "X1.47N", true},
        {"overwrite", 0, "X REAL Done R_overwrite/X.47N\nL2 LIST Done R_overwrite/L2.47L\n", "X.47N", false},
    };
    for (const Case& c : cases) {
        std::string sub = std::string("R_") + c.mode;
        mkdir((dir.path() + "/" + sub).c_str(), 0755);
        dir.write(sub + "/X.47N", old_x);
        CliRun r = receive_with({"--dir", sub, "--on-exists", c.mode}, "send X L2");
        EXPECT_EQ(r.status, c.status) << c.mode << r.err << sim.log_text();
        EXPECT_EQ(r.out, c.out) << c.mode << r.err;
        EXPECT_EQ(fx_section(dir.read(sub + "/L2.47L")), l2) << c.mode;
        EXPECT_EQ(dir.read(sub + "/X.47N") == old_x, c.old_kept) << c.mode;
        if (c.x_file) {
            Bytes want = std::string(c.x_file) == "X1.47N" ? fx_entry(0, "X1", fx_bytes(10, 7)) : x;
            EXPECT_EQ(fx_section(dir.read(sub + "/" + c.x_file)), want) << c.mode;
        }
    }
    // A file of other letter case that is replaced keeps its spelling, and the line names it so.
    mkdir((dir.path() + "/R_case").c_str(), 0755);
    dir.write("R_case/x.47n", old_x);
    CliRun r = receive_with({"--dir", "R_case", "--on-exists", "overwrite"}, "send X");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "X REAL Done R_case/x.47n\n");
    EXPECT_EQ(fx_section(dir.read("R_case/x.47n")), x);
    EXPECT_FALSE(dir.exists("R_case/X.47N"));
}

// receive --print onto a printer file that takes no more (a full disk;
// here a limit of the file's size): the file's path with the system's
// reason, then that the job's output was lost, no word of a printer or
// spooler, plainly and under --json, and no file the job made is left;
// whether the printer's first bytes (its initialisation) or a later line
// of a listing were refused.
TEST_F(CliLink, ReceiveToAPrinterFileThatTakesNoMoreSaysWhyAndKeepsNothing) {
    FxDir calc;
    calc.write("X.47N", fx_file(fx_entry(0, "X", fx_bytes(10, 7))));
    calc.write("L2.47L", fx_file(fx_entry(4, "L2", fx_data(4, 402))));   // a listing of 40 numbers
    start({"--load", calc.path()}, SIM_STORE | SIM_CONTROL);
    struct sigaction ignore{}, was{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &was);   // a write past the limit then fails, as on a full disk
    const std::string reason = "NEW.PRN: " + std::string(std::strerror(EFBIG));
    struct Case {
        rlim_t bytes;
        const char* out;   // plainly: X went whole to the file, whose job was lost after it, or nothing did
    } cases[] = {
        {0, "X REAL Printer error NEW.PRN\nL2 LIST Not printed\n"},
        {100, "X REAL Printer error NEW.PRN\nL2 LIST Printer error NEW.PRN\n"},
    };
    for (const Case& c : cases) {
        const rlim_t bytes = c.bytes;
        for (bool json : {false, true}) {
            SCOPED_TRACE(std::to_string(bytes) + (json ? " --json" : ""));
            auto limit = [&](pid_t pid) {
                rlimit at{bytes, bytes};
                ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, &at, nullptr), 0);
            };
            std::vector<std::string> options = {"--print", "--lpt1", "NEW.PRN"};
            if (json) options.insert(options.begin(), "--json");
            CliRun r = receive_with(options, "send X L2", limit);
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find(reason), r.err.rfind(reason)) << "said once: " << r.err;
            EXPECT_NE(r.err.find("NEW.PRN: the job's output was lost; none of it is kept"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("printer"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("spooler"), std::string::npos) << r.err;
            if (!json) {
                EXPECT_EQ(r.out, c.out);
            } else {
                EXPECT_NE(r.out.find("\"messages\": [\"" + reason + "\", \"NEW.PRN: the job's output was lost;"),
                          std::string::npos)
                    << r.out;
            }
            EXPECT_FALSE(dir.exists("NEW.PRN"));
        }
    }
    sigaction(SIGXFSZ, &was, nullptr);
}

// receive --print onto a printer device whose writes fail: the job's end
// says it once, with the device and the system's reason, as print does.
TEST_F(CliLink, ReceiveToAPrinterDeviceThatFailsSaysWhyOnce) {
    struct stat st;
    if (stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode)) GTEST_SKIP() << "no /dev/full";
    FxDir calc;
    calc.write("X.47N", fx_file(fx_entry(0, "X", fx_bytes(10, 7))));
    start({"--load", calc.path()}, SIM_STORE | SIM_CONTROL);
    CliRun r = receive_with({"--print", "--lpt1", "/dev/full"}, "send X");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "X REAL Printer error /dev/full\n");
    const std::string said = "zevo47 receive: /dev/full: No space left on device; part of the job may have been printed";
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("/dev/full:"), r.err.rfind("/dev/full:")) << "said once: " << r.err;
}

TEST_F(CliLink, ReceiveToAGroupABackupAndScreenImages) {
    FxDir calc;
    // A list of two numbers (a count and two reals), so that it has a listing.
    Bytes x = fx_entry(0, "X", fx_bytes(10, 7)), l2 = fx_entry(4, "L2", Bytes{2, 0} + Bytes(20, 0));
    calc.write("X.47N", fx_file(x));
    calc.write("L2.47L", fx_file(l2));
    std::vector<Bytes> blocks = {fx_bytes(100), fx_bytes(10, 2), fx_bytes(200, 3)};
    calc.write("MEM.47B", fx_backup(blocks));
    Bytes lcd(1024);
    for (size_t i = 0; i < lcd.size(); ++i) lcd[i] = static_cast<uint8_t>(i * 7 + i / 16);
    std::ofstream(calc.path() + "/SCREEN.RAW", std::ios::binary).write(reinterpret_cast<const char*>(lcd.data()), 1024);
    start({"--load", calc.path(), "--screen", calc.path() + "/SCREEN.RAW"}, SIM_STORE | SIM_CONTROL);

    CliRun group = receive_with({"--group", "ALL.47G"}, "send X L2");
    EXPECT_EQ(group.status, 0) << group.err;
    EXPECT_EQ(group.out, "X REAL Done ALL.47G\nL2 LIST Done ALL.47G\nALL GROUP Done ALL.47G\n");
    EXPECT_EQ(fx_section(dir.read("ALL.47G")), x + l2);
    CliRun again = receive_with({"--group", "ALL.47G"}, "send X");
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("exists"), std::string::npos) << again.err;
    CliRun renamed = receive_with({"--group", "ALL.47G", "--on-exists", "rename"}, "send X");
    EXPECT_EQ(renamed.status, 0) << renamed.err;
    EXPECT_EQ(renamed.out, "X REAL Done ALL1.47G\nALL1 GROUP Done ALL1.47G\n");
    EXPECT_EQ(fx_section(dir.read("ALL1.47G")), x);
    EXPECT_EQ(fx_section(dir.read("ALL.47G")), x + l2);

    CliRun printed = receive_with({"--print", "--lpt1", "R.PRN"}, "send X L2");
    EXPECT_EQ(printed.status, 0) << printed.err;
    // The printer file as it was typed: a relative one is the start directory's, as every path of a line.
    EXPECT_EQ(printed.out, "X REAL Done R.PRN\nL2 LIST Done R.PRN\n");
    std::vector<std::string> lines = printed_lines(dir.read("R.PRN"), 0);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 2), "X ") << calc_utf8(lines[0]);
    // --lpt1 - : the listings on standard output, the lines on standard error (a terminal here).
    CliRun to_stdout = receive_with({"--print", "--lpt1", "-"}, "send X L2");
    EXPECT_EQ(to_stdout.status, 0) << to_stdout.err;
    std::vector<std::string> piped = printed_lines(Bytes(to_stdout.out.begin(), to_stdout.out.end()), 0);
    EXPECT_EQ(piped, lines);
    EXPECT_NE(to_stdout.err.find("X REAL Done -\r\nL2 LIST Done -"), std::string::npos) << to_stdout.err;
    EXPECT_FALSE(dir.exists("-"));
    CliRun no_printer = cli_run({"receive", "--port", sim.link, "--print"}, dir.path());
    EXPECT_EQ(no_printer.status, 1);
    EXPECT_NE(no_printer.err.find("no printer set: give --lpt1 TARGET"), std::string::npos) << no_printer.err;
    // A print-screen goes to the printer too, and its line names it (no image file is made).
    CliRun printed_screen = receive_with({"--print", "--lpt1", "R.PRN"}, "print-screen");
    EXPECT_EQ(printed_screen.status, 0) << printed_screen.err;
    EXPECT_EQ(printed_screen.out, "PRTSCRN LCD Done R.PRN\n");
    EXPECT_FALSE(dir.exists("PRTSCRN")) << "a file named after the image";
    // A backup neither a printer nor a group file takes: refused, and standard error (and the summary) says why.
    CliRun no_backup = receive_with({"--print", "--lpt1", "R.PRN"}, "send-backup");
    EXPECT_EQ(no_backup.status, 1);
    EXPECT_EQ(no_backup.out, "BACKUP BCKUP Not Accepted\n");   // nothing of it went to the printer
    EXPECT_NE(no_backup.err.find("BACKUP: a backup cannot be printed; receive it without --print"), std::string::npos)
        << no_backup.err;
    CliRun backup_in_group = receive_with({"--json", "--group", "B.47G"}, "send-backup");
    EXPECT_EQ(backup_in_group.status, 1);
    EXPECT_NE(backup_in_group.out.find("\"messages\": [\"BACKUP: a backup cannot go into a group file; receive it "
                                       "without --group\"]"),
              std::string::npos)
        << backup_in_group.out;
    EXPECT_FALSE(dir.exists("B.47G"));

    CliRun backup = receive_with({"--dir", "."}, "send-backup");
    EXPECT_EQ(backup.status, 0) << backup.err;
    EXPECT_EQ(backup.out, "BACKUP BCKUP Done ./BACKUP.47B\n");
    EXPECT_EQ(fx_section(dir.read("BACKUP.47B")), fx_section(fx_backup(blocks)));

    uint8_t tiff[TIFF_FILE_BYTES];
    tiff_build(lcd.data(), tiff);
    CliRun tif = receive_with({"--dir", "."}, "print-screen");
    EXPECT_EQ(tif.status, 0) << tif.err;
    EXPECT_EQ(tif.out, "PRTSCRN TIFF Done ./PRTSCRN.TIF\n");
    EXPECT_EQ(dir.read("PRTSCRN.TIF"), Bytes(tiff, tiff + TIFF_FILE_BYTES));
    CliRun png = receive_with({"--dir", ".", "--screens", "png"}, "print-screen");
    EXPECT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.out, "PRTSCRN PNG Done ./PRTSCRN.PNG\n");
    EXPECT_TRUE(dir.exists("PRTSCRN.PNG"));
}

TEST_F(CliLink, AReceivedNameThatCannotNameAFileIsSkippedNeverGuessed) {
    FxDir calc;
    // Names a person could not type at the name prompt: never a file's name
    // ("..47N" would be hidden, "-RF.47N" taken for an option, "*.47N" a pattern).
    // The message names the rule broken.
    const std::string rule = "; a variable's name is a letter first, then letters, digits and apostrophes, at most 8";
    const std::string not_alpha = "does not start with a letter" + rule;
    struct Given {
        const char* name;
        std::string why;
    } given[] = {
        {"A/B", "cannot name a file: '/' is no letter, digit or apostrophe" + rule},
        {".", not_alpha},
        {"..", not_alpha},
        {"-rf", not_alpha},
        {"*", not_alpha},
        {"A*B", "cannot name a file: '*' is no letter, digit or apostrophe" + rule},
        {"SIN", "is reserved by the calculator"},
    };
    std::string send = "send", out;
    for (size_t i = 0; i < sizeof given / sizeof given[0]; ++i) {
        calc.write("N" + std::to_string(i) + ".47N", fx_single(0, given[i].name, fx_bytes(10, static_cast<uint8_t>(i))));
        send += std::string(" ") + given[i].name;
        out += std::string(given[i].name) + " REAL Skipped\n";
    }
    // A DOS device's name cannot be opened as a file: nothing is written, no path named.
    calc.write("CON.47N", fx_single(0, "CON", fx_bytes(10, 3)));
    send += " CON";
    out += "CON REAL Cannot open file\n";
    calc.write("OK.47N", fx_single(0, "OK", fx_bytes(10, 2)));
    start({"--load", calc.path()}, SIM_STORE | SIM_CONTROL);
    for (const char* mode : {"fail", "rename"}) {
        std::string sub = std::string("N_") + mode;
        mkdir((dir.path() + "/" + sub).c_str(), 0755);
        CliRun r = receive_with({"--dir", sub, "--on-exists", mode}, send + " OK");
        EXPECT_EQ(r.status, 1) << mode;
        EXPECT_EQ(r.out, out + "OK REAL Done " + sub + "/OK.47N\n") << mode;
        for (const Given& g : given)
            EXPECT_NE(r.err.find(std::string("zevo47 receive: ") + g.name + ": the name " + g.why + "; skipped"),
                      std::string::npos)
                << r.err;
        EXPECT_NE(r.err.find("zevo47 receive: " + sub + "/CON.47N: the name of a DOS device"), std::string::npos)
            << r.err;
        EXPECT_EQ(all_names(dir.path() + "/" + sub), std::vector<std::string>{"OK.47N"}) << mode;
    }
}

// A list whose count word says 9 elements while its data hold 2 is never
// put on the line, and when the calculator sends one it is not stored: the
// reason is said, and its line names no file (none was written).
TEST_F(CliLink, CountsThatDisagreeWithTheDataAreNeitherSentNorStored) {
    FxDir calc;
    const Bytes nine_of_two = fx_single(4, "L9", Bytes{9, 0} + fx_bytes(20));
    calc.write("L9.47L", nine_of_two);
    calc.write("OK.47N", fx_single(0, "OK", fx_bytes(10, 2)));
    dir.write("L9.47L", nine_of_two);
    dir.write("X.47N", fx_single(0, "X", fx_bytes(10)));
    start({"--load", calc.path()}, SIM_STORE | SIM_CONTROL);
    CliRun sent = run({"send", "X.47N", "L9.47L"});
    EXPECT_EQ(sent.status, 1);
    EXPECT_NE(sent.err.find("L9.47L: L9: a count of 9 elements needs 92 data bytes, it has 22"), std::string::npos)
        << sent.err;
    EXPECT_EQ(sim.log_text().find("PC #"), std::string::npos) << sim.log_text();   // not a byte of it
    mkdir((dir.path() + "/IN").c_str(), 0755);
    CliRun got = receive_with({"--dir", "IN"}, "send L9 OK");
    EXPECT_EQ(got.status, 1) << got.err;
    EXPECT_EQ(got.out, "L9 LIST Invalid File\nOK REAL Done IN/OK.47N\n");
    const std::string why = "L9: a count of 9 elements needs 92 data bytes, it has 22; not stored";
    EXPECT_NE(got.err.find("zevo47 receive: " + why), std::string::npos) << got.err;
    EXPECT_EQ(all_names(dir.path() + "/IN"), std::vector<std::string>{"OK.47N"});
    CliRun json = receive_with({"--json", "--dir", "IN", "--on-exists", "overwrite"}, "send L9 OK");
    EXPECT_EQ(json.status, 1) << json.err;
    EXPECT_NE(json.out.find("\"name\": \"L9\", \"kind\": \"LIST\", \"status\": \"Invalid File\", \"code\": -7, "
                            "\"path\": null"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"messages\": [\"" + why + "\""), std::string::npos) << json.out;
    EXPECT_EQ(all_names(dir.path() + "/IN"), std::vector<std::string>{"OK.47N"});
    // Into a group file: the group is not written, and no line names it.
    CliRun group = receive_with({"--group", "IN/G.47G"}, "send L9 OK");
    EXPECT_EQ(group.status, 1) << group.err;
    EXPECT_EQ(group.out, "L9 LIST Invalid File\nOK REAL Invalid File\nG GROUP Invalid File\n");
    EXPECT_NE(group.err.find("zevo47 receive: " + why), std::string::npos) << group.err;
    EXPECT_EQ(all_names(dir.path() + "/IN"), std::vector<std::string>{"OK.47N"});
}

// The pixels of a PNG file, one byte each (0 black, 1 white), read with libpng.
bool read_png(const std::string& path, int* width, int* height, std::vector<uint8_t>* pixels) {
    png_image image{};
    // libpng requires a zeroed png_image with its version set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Asking for 8-bit gray lets libpng convert from the file's own depth. PNG_IMAGE_SIZE depends
    // on the format, so it is set before the buffer is made.
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> gray(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr)) return false;
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    pixels->clear();
    // Black comes as 0 and white as 255, so a limit in the middle gives 0 and 1.
    for (uint8_t g : gray) pixels->push_back(g > 127 ? 1 : 0);
    return true;
}

// A copy that a full disk cannot take says so once, with the path and the
// system's reason (a small file system of its own, in a mount namespace
// of the test's).
TEST_F(CliLink, AFullDiskIsSaidOnce) {
    if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace for a small file system";
    start({});
    mkdir((dir.path() + "/full").c_str(), 0755);
    CliRun r = cli_shell("unshare -rm sh -c 'mount -t tmpfs -o size=16k none full && head -c 1M /dev/zero >full/fill 2>/dev/null;"
                         " \"$Z\" screen --port " + sim.link + " full/s.png; \"$Z\" screen --json --port " + sim.link +
                         " full/s.tif'\n",
                         dir.path());
    EXPECT_EQ(r.err, "zevo47 screen: full/s.png: No space left on device\nzevo47 screen: full/s.tif: No space left on device\n");
    EXPECT_NE(r.out.find("full/s.png PNG Disk is Full\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"messages\": [\"full/s.tif: No space left on device\"]"), std::string::npos) << r.out;
}

TEST_F(CliLink, ScreenToAllThreeFormats) {
    FxDir calc;
    Bytes lcd(1024);
    // The products come before the XOR, so byte 1 of row 1 is 17 ^ 5 = 20. The top row runs from 0
    // to 255, so a picture mirrored left to right would show.
    for (size_t i = 0; i < lcd.size(); ++i) lcd[i] = static_cast<uint8_t>((i % 16) * 17 ^ (i / 16) * 5);
    std::ofstream(calc.path() + "/SCREEN.RAW", std::ios::binary).write(reinterpret_cast<const char*>(lcd.data()), 1024);
    start({"--screen", calc.path() + "/SCREEN.RAW"});
    uint8_t tiff[TIFF_FILE_BYTES];
    tiff_build(lcd.data(), tiff);

    CliRun t = run({"screen", "shot.tif"});
    EXPECT_EQ(t.status, 0) << t.err;
    EXPECT_EQ(t.out, "shot.tif TIFF Done\n");
    EXPECT_EQ(dir.read("shot.tif"), Bytes(tiff, tiff + TIFF_FILE_BYTES));

    CliRun e = run({"screen", "shot.eps"});
    EXPECT_EQ(e.status, 0) << e.err;
    Bytes eps = dir.read("shot.eps");
    ASSERT_EQ(eps.size(), static_cast<size_t>(EPS_FILE_BYTES));
    EpsStamp stamp{1, 1, 2026, 0, 0};
    Bytes want(EPS_FILE_BYTES);
    eps_build("shot.eps", &stamp, lcd.data(), want.data());
    // The same file but for the creation line's date and time of writing.
    for (int i = EPS_DATE_AT; i < EPS_TIME_AT + 5; ++i) want[static_cast<size_t>(i)] = eps[static_cast<size_t>(i)];
    EXPECT_EQ(eps, want);

    for (int scale : {1, 3}) {
        std::string name = "shot" + std::to_string(scale) + ".png";
        CliRun p = run({"screen", "--scale", std::to_string(scale), name});
        EXPECT_EQ(p.status, 0) << p.err;
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        ASSERT_TRUE(read_png(dir.path() + "/" + name, &w, &h, &px));
        ASSERT_EQ(w, 144 * scale);
        ASSERT_EQ(h, 72 * scale);
        // Counted, and checked once after the loops: at scale 3 there are 93312 pixels, too many
        // for a message each.
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int tx = x / scale, ty = y / scale;
                // Each picture pixel becomes a square of scale by scale. At scale 3, x = 30 and y
                // = 6 give tx = 10 and ty = 2: row 2 starts 36 bytes after the header, the pixel
                // is in the byte after that, and its bit is shifted down by 5, the leftmost pixel
                // of a byte being its highest bit.
                int bit = (tiff[TIFF_HEADER_BYTES + ty * 18 + tx / 8] >> (7 - tx % 8)) & 1;
                wrong += px[static_cast<size_t>(y * w + x)] != bit;
            }
        EXPECT_EQ(wrong, 0) << name;
    }

    // An existing name: fail keeps it and stores nothing; rename takes the next free name.
    CliRun fail = run({"screen", "shot.tif"});
    EXPECT_EQ(fail.status, 1);
    EXPECT_NE(fail.err.find("shot.tif: exists"), std::string::npos) << fail.err;
    CliRun renamed = run({"screen", "--on-exists", "rename", "shot.tif"});
    EXPECT_EQ(renamed.status, 0) << renamed.err;
    EXPECT_EQ(renamed.out, "shot1.tif TIFF Done\n");
    EXPECT_TRUE(dir.exists("shot1.tif"));
}

TEST_F(CliLink, ProgressLineOnlyOnATerminalAndNotWhenQuiet) {
    Bytes a = fx_entry(0, "A", fx_bytes(10)), b = fx_entry(4, "B", fx_data(4, 500));
    dir.write("G.47G", fx_group({a, b}));
    start({});
    for (bool quiet : {false, true}) {
        int master = -1, slave = -1;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        std::vector<std::string> args = {"send", "--port", sim.link, "G.47G"};
        if (quiet) args.push_back("--quiet");
        CliChild c = cli_start(args, dir.path(), "", slave);
        close(slave);
        CliRun r = cli_finish(&c);
        std::string shown;
        char buf[4096];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) break;
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;
            shown.append(buf, static_cast<size_t>(n));
        }
        close(master);
        EXPECT_EQ(r.status, 0) << shown;
        EXPECT_EQ(r.out, "G GROUP Done G.47G\n");
        // Bytes of the data section done, of all, and the percentage: the
        // first figure within the first variable, figures within the second
        // as its data goes out, only ever growing, and the final one last.
        size_t total = a.size() + b.size();
        std::string final_figure = std::to_string(total) + " of " + std::to_string(total) + " bytes (100%)";
        std::vector<long> counts;
        std::string of = " of " + std::to_string(total) + " bytes (";
        for (size_t at = shown.find(of); at != std::string::npos; at = shown.find(of, at + 1)) {
            size_t start = shown.rfind(' ', at - 1) + 1;
            counts.push_back(std::stol(shown.substr(start, at - start)));
        }
        EXPECT_EQ(!counts.empty() && counts.front() <= static_cast<long>(a.size()), !quiet) << shown;
        bool within_b = std::any_of(counts.begin(), counts.end(), [&](long n) {
            return n > static_cast<long>(a.size()) && n < static_cast<long>(total);
        });
        EXPECT_EQ(within_b, !quiet) << shown;
        size_t last = shown.rfind(of);
        EXPECT_EQ(last != std::string::npos && shown.compare(shown.rfind(' ', last - 1) + 1, final_figure.size(), final_figure) == 0,
                  !quiet) << shown;
        EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << shown;
    }
    // Not a terminal: nothing but results on standard error (here: nothing).
    CliRun piped = run({"send", "G.47G"});
    EXPECT_EQ(piped.err, "");
}

TEST_F(CliLink, CtrlCMidTransferLeavesNoFileAndExits130) {
    FxDir calc;
    calc.write("BIG.47L", fx_single(4, "BIG", fx_data(4, 1502)));
    start({"--load", calc.path(), "--pace", "4800", "--answer", "X=ignore"}, SIM_STORE | SIM_CONTROL);
    mkdir((dir.path() + "/IN").c_str(), 0755);

    // Receiving: interrupted while the data comes in.
    int tty;
    CliChild c = start_receive({"--dir", "IN"}, &tty);
    sim.later("send BIG", 0);
    // Interrupted once the progress line shows the data on its way.
    std::string seen;
    while (seen.find(" of 1502 bytes (") == std::string::npos && cli_read_tty(tty, &seen, 15000)) {
    }
    ASSERT_NE(seen.find(" of 1502 bytes ("), std::string::npos) << seen << sim.log_text();
    kill(c.pid, SIGINT);
    CliRun r = finish_receive(&c, tty);
    EXPECT_EQ(r.status, 130) << r.out << r.err;
    EXPECT_EQ(all_names(dir.path() + "/IN"), std::vector<std::string>{}) << r.out;

    // Sending: the calculator never answers the offer; Ctrl-C ends the wait.
    dir.write("X.47N", fx_single(0, "X", fx_bytes(10)));
    c = cli_start({"send", "--port", sim.link, "X.47N"}, dir.path());
    auto offered = [&](const CliRun&) { return sim.log_text().find("offered X") != std::string::npos; };
    ASSERT_TRUE(cli_wait_output(&c, offered, 15000)) << sim.log_text();
    kill(c.pid, SIGINT);
    r = cli_finish(&c);
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_EQ(r.out, "X REAL User abort X.47N\n");
}

}  // namespace
