// The command line's link commands over a real ser2net on 127.0.0.1 that
// shares the simulator's pseudo-terminal, once as a raw TCP port and once
// with Telnet and the COM-PORT-OPTION: sends of every kind put the bytes of
// a local line on the far line, receives store the calculator's variables,
// a screen copy arrives whole, a server stopped in the middle ends the
// transfer (exit 3) and the next one after its start works, and the
// opening's failures (option refused, nothing listening, unknown host,
// another client on the port) each say why with the address, exit 3. The
// simulator's side shows the settings the server was told. Ctrl-C ends an
// opening that waits for a server's answer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "support/missing_tool.h"
#include "support/scripted_peer.h"
#include "support/ser2net_process.h"
#include "support/sim_process.h"
#include "support/varfile_fixture.h"
#include "support/wait_for.h"

namespace {

struct Transport {
    const char* name;
    const char* stack;    // ser2net's accepter
    const char* scheme;   // the device string's
};
const Transport TRANSPORTS[] = {{"raw TCP", "tcp", "tcp:"}, {"RFC 2217", "telnet(rfc2217)", "rfc2217://"}};

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string device_of(const Transport& t, int port) { return std::string(t.scheme) + "127.0.0.1:" + std::to_string(port); }

// A string variable of n characters, with 0xFF among them (Telnet's IAC).
Bytes string_data(size_t n) {
    Bytes d = {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)};
    for (size_t i = 0; i < n; ++i) d.push_back(i % 7 == 3 ? 0xFF : static_cast<uint8_t>('A' + i % 26));
    return d;
}

// True when a send's progress line has counted more than a few hundred bytes.
bool data_flowing(const std::string& shown) {
    size_t of = shown.rfind(" of ");
    if (of == std::string::npos) return false;
    size_t start = shown.find_last_not_of("0123456789", of - 1);
    start = start == std::string::npos ? 0 : start + 1;
    return of > start && std::stol(shown.substr(start, of - start)) > 300;
}

struct OverSer2net : ::testing::Test {
    FxDir dir;
    SimProcess sim;
    Ser2netProcess server;
    void SetUp() override {
        ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built";
        REQUIRE_TOOL(!ser2net_program().empty(), "ser2net");
    }
    // The simulator, and ser2net in front of its line.
    ::testing::AssertionResult start(const Transport& t, unsigned features, const std::vector<std::string>& sim_args = {},
                                     const std::string& serial = "9600n81") {
        if (!sim.start("net", features, sim_args)) return ::testing::AssertionFailure() << "vx47sim did not start";
        if (!server.start(t.stack, sim.link, serial)) return ::testing::AssertionFailure() << "ser2net did not start";
        return ::testing::AssertionSuccess();
    }
    std::string device(const Transport& t) const { return device_of(t, server.port); }
    CliRun run(const Transport& t, std::vector<std::string> args) {
        args.insert(args.begin() + 1, {"--port", device(t)});
        return cli_run(args, dir.path());
    }
};

TEST_F(OverSer2net, SendOfEveryKindPutsItsBytesOnTheFarLine) {
    Bytes real = fx_entry(0, "A", fx_bytes(10)), list = fx_entry(4, "L1", fx_data(4, 230));
    Bytes prog = fx_entry(18, "P", fx_data(18, 40, 2)), text = fx_entry(12, "S", string_data(300));
    Bytes m1 = fx_entry(0, "X", fx_bytes(10, 4)), m2 = fx_entry(5, "V", fx_data(5, 20, 5));
    std::vector<Bytes> blocks = {fx_bytes(300), Bytes(20, 0xFF), fx_bytes(900, 3)};
    dir.write("A.47N", fx_file(real));
    dir.write("L1.47L", fx_file(list));
    dir.write("P.47P", fx_file(prog));
    dir.write("S.47S", fx_file(text));
    dir.write("G.47G", fx_group({m1, m2}));
    dir.write("MEM.47B", fx_backup(blocks));
    Bytes section = fx_section(fx_backup(blocks));
    size_t h = fx_word(section, 0);
    Bytes backup_wire = wire_packet(0x05, 0x06, Bytes(section.begin() + 2, section.begin() + 2 + static_cast<long>(h))) + PC_ACK;
    for (const Bytes& block : blocks) backup_wire = backup_wire + wire_packet(0x05, 0x15, block);
    for (const Transport& t : TRANSPORTS) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(start(t, SIM_STORE));
        CliRun r = run(t, {"send", "A.47N", "L1.47L", "P.47P", "S.47S", "G.47G"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "A REAL Done A.47N\nL1 LIST Done L1.47L\nP PRGM Done P.47P\nS STRNG Done S.47S\nG GROUP Done G.47G\n");
        Bytes wire = wire_of_entry(real, true) + wire_of_entry(list, true) + wire_of_entry(prog, true) +
                     wire_of_entry(text, true) + wire_of_entry(m1, true) + wire_of_entry(m2, true) +
                     wire_packet(0x05, 0x92, {});
        EXPECT_EQ(sim.from_pc(wire.size()), wire) << sim.log_text();
        r = run(t, {"send", "MEM.47B"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "MEM BCKUP Done MEM.47B\n");
        wire = wire + backup_wire;
        EXPECT_EQ(sim.from_pc(wire.size()), wire) << sim.log_text();
        EXPECT_EQ(fx_section(read_file(sim.store + "/S.47S")), text);
    }
}

TEST_F(OverSer2net, ReceiveStoresTheCalculatorsVariablesAndAScreenCopyArrivesWhole) {
    FxDir calc;
    Bytes x = fx_entry(0, "X", fx_bytes(10, 7)), s = fx_entry(12, "T", string_data(200));
    calc.write("X.47N", fx_file(x));
    calc.write("T.47S", fx_file(s));
    // The image the local line copies, to compare with.
    ASSERT_TRUE(sim.start("net", 0));
    ASSERT_EQ(cli_run({"screen", "--port", sim.link, "local.tif"}, dir.path()).status, 0);
    for (const Transport& t : TRANSPORTS) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(start(t, SIM_CONTROL, {"--load", calc.path()}));
        std::string in = std::string("IN_") + t.scheme[0];
        ASSERT_EQ(mkdir((dir.path() + "/" + in).c_str(), 0755), 0);
        int tty;
        std::string seen;
        CliChild c = cli_start_on_tty({"receive", "--port", device(t), "--dir", in, "--wait", "20"}, dir.path(),
                                      "Waiting for the calculator", &tty, &seen);
        ASSERT_NE(seen.find("Waiting for the calculator"), std::string::npos) << seen;
        sim.tell("send X T");
        CliRun r = cli_finish_on_tty(&c, tty);
        EXPECT_EQ(r.status, 0) << r.err << sim.log_text();
        EXPECT_EQ(r.out, "X REAL Done " + in + "/X.47N\nT STRNG Done " + in + "/T.47S\n") << r.err;
        EXPECT_EQ(fx_section(dir.read(in + "/X.47N")), x);
        EXPECT_EQ(fx_section(dir.read(in + "/T.47S")), s);

        std::string shot = std::string("shot_") + t.scheme[0] + ".tif";
        r = run(t, {"screen", shot});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(dir.read(shot), dir.read("local.tif"));
    }
}

TEST_F(OverSer2net, AServerStoppedInTheMiddleEndsTheTransferAndTheNextOneAfterItsStartWorks) {
    dir.write("LONG.47S", fx_single(12, "LONG", string_data(6000)));   // about 6 s on the line
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    for (const Transport& t : TRANSPORTS) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(start(t, SIM_STORE, {"--timeout", "1000"}));
        const std::string dev = device(t);
        int tty;
        std::string seen;
        CliChild c = cli_start_on_tty({"send", "--port", dev, "LONG.47S"}, dir.path(), " bytes (", &tty, &seen);
        // The progress line counts the data on its way: stopped in the middle of it.
        while (!data_flowing(seen) && cli_read_tty(tty, &seen, 15000)) {
        }
        ASSERT_TRUE(data_flowing(seen)) << seen;
        int port = server.port;
        server.stop();
        CliRun r = cli_finish_on_tty(&c, tty);
        EXPECT_EQ(r.status, 3) << r.out << r.err;
        EXPECT_EQ(r.out, "LONG STRNG Transmit error LONG.47S\n") << r.err;
        EXPECT_TRUE(r.err.find(dev + ": the server closed the connection") != std::string::npos ||
                    r.err.find(dev + ": the connection was lost (") != std::string::npos)
            << r.err;

        // Down: nothing listens there.
        r = run(t, {"send", "A.47N"});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, "zevo47 send: " + dev + ": connection refused (nothing listens on that port)\n");
        // Up again where it was, once the calculator gave up the broken packet: the next send works.
        ASSERT_TRUE(wait_for(10000, [&] { return sim.log_text().find("incomplete packet") != std::string::npos; }))
            << sim.log_text();
        ASSERT_TRUE(server.start(t.stack, sim.link, "9600n81", port)) << server.output();
        r = run(t, {"send", "A.47N"});
        EXPECT_EQ(r.status, 0) << r.err << sim.log_text();
        EXPECT_EQ(r.out, "A REAL Done A.47N\n");
        EXPECT_TRUE(wait_for(5000, [&] { return access((sim.store + "/A.47N").c_str(), F_OK) == 0; }));
    }
}

TEST_F(OverSer2net, AnOpeningThatFailsSaysWhyWithTheAddressAndExits3) {
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    ASSERT_TRUE(sim.start("net", 0));
    Ser2netProcess plain_telnet, raw;
    ASSERT_TRUE(plain_telnet.start("telnet", sim.link));
    ASSERT_TRUE(raw.start("tcp", sim.link));
    // Another client holds the raw port.
    int other = tcp_connect_local(raw.port);
    ASSERT_GE(other, 0);
    const std::string unused = "127.0.0.1:" + std::to_string(tcp_port_unused());
    struct Case {
        std::string device, reason;
    } cases[] = {
        {"rfc2217://127.0.0.1:" + std::to_string(plain_telnet.port),
         "the server does not take the COM-PORT-OPTION of RFC 2217 (for a raw TCP port use tcp:HOST:PORT)"},
        {"rfc2217://" + unused, "connection refused (nothing listens on that port)"},
        {"tcp:" + unused, "connection refused (nothing listens on that port)"},
        {"tcp:nonexistent.invalid:7000", "unknown host (the name does not resolve)"},
        {"tcp:127.0.0.1:" + std::to_string(raw.port),
         "the server closed the connection at once: the port is probably in use by another client"},
        {"tcp:127.0.0.1", "not a network address: no port number (HOST:PORT)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        CliRun r = cli_run({"send", "--port", c.device, "A.47N"}, dir.path());
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "zevo47 send: " + c.device + ": " + c.reason + "\n");
    }
    // Every link command is turned away alike, with nothing written.
    const std::string held = "tcp:127.0.0.1:" + std::to_string(raw.port);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"receive", "--port", held, "--dir", "."}, {"screen", "--port", held, "x.png"}}) {
        SCOPED_TRACE(args[0]);
        CliRun r = cli_run(args, dir.path());
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "zevo47 " + args[0] + ": " + held +
                             ": the server closed the connection at once: the port is probably in use by another client\n");
    }
    EXPECT_FALSE(dir.exists("x.png"));
    close(other);
}

TEST_F(OverSer2net, TheFarLineIsSetTo9600BaudOneStopBitAndNoFlowControlThroughTheServer) {
    // ser2net opens the line with settings of its own; over a raw port they
    // stay, over RFC 2217 the program's replace them while it is connected.
    // (A pseudo-terminal keeps 8 data bits without parity whatever it is
    // told: its speed, stop bits and flow control show what the server was told.)
    FxDir calc;
    calc.write("X.47N", fx_single(0, "X", fx_bytes(10)));
    const std::string theirs = "1200e72,rtscts";
    ASSERT_TRUE(sim.start("net", SIM_CONTROL, {"--load", calc.path()}));
    Ser2netProcess raw, telnet;
    ASSERT_TRUE(raw.start("tcp", sim.link, theirs));
    ASSERT_TRUE(telnet.start("telnet(rfc2217)", sim.link, theirs));
    auto settings_now = [&](const std::string& mark) {
        sim.tell("mark " + mark);
        sim.tell("line");
        std::string said;
        wait_for(5000, [&] {
            std::string log = sim.log_text();
            size_t at = log.find("NOTE line ", log.find("mark " + mark));
            if (at == std::string::npos || log.find('\n', at) == std::string::npos) return false;
            said = log.substr(at + 10, log.find('\n', at) - at - 10);
            return true;
        });
        return said;
    };
    int held = tcp_connect_local(raw.port);
    ASSERT_GE(held, 0);
    // Once a packet went through, the server has the line open with its settings.
    const Bytes eot = wire_packet(0x05, 0x92, {});
    ASSERT_EQ(write(held, eot.data(), eot.size()), static_cast<ssize_t>(eot.size()));
    ASSERT_TRUE(wait_for(5000, [&] { return sim.log_text().find(" EOT ") != std::string::npos; })) << sim.log_text();
    EXPECT_EQ(settings_now("raw"), "1200 8N2 flow rts/cts");
    close(held);

    // While a receive waits over RFC 2217. The server on a pseudo-terminal
    // reports modem state 0: the cable check passes all the same.
    int tty;
    std::string seen;
    CliChild c = cli_start_on_tty({"receive", "--port", "rfc2217://127.0.0.1:" + std::to_string(telnet.port), "--dir", ".", "--wait", "20"},
                                  dir.path(), "Waiting for the calculator", &tty, &seen);
    ASSERT_NE(seen.find("Waiting for the calculator"), std::string::npos) << seen;
    EXPECT_EQ(settings_now("rfc2217"), "9600 8N1 flow none");
    sim.tell("send X");
    CliRun r = cli_finish_on_tty(&c, tty);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "X REAL Done ./X.47N\n");
}

// Ctrl-C while the opening waits for a server that took the connection
// but never answers the COM-PORT-OPTION ends the wait at once, as it ends
// the link's other waits: the command says so and exits 130.
TEST(NetCommand, CtrlCEndsTheNegotiationWithAServerThatDoesNotAnswer) {
    FxDir dir;
    dir.write("A.47N", fx_single(0, "A", fx_bytes(10)));
    int port = 0;
    int listener = tcp_listen_local(1, &port);
    ASSERT_GE(listener, 0);
    const std::string device = "rfc2217://127.0.0.1:" + std::to_string(port);
    CliChild c = cli_start({"send", "--port", device, "A.47N"}, dir.path());
    // The program's first Telnet bytes show that it waits for the answers.
    int conn = tcp_accept_heard(listener, 10000);
    ASSERT_GE(conn, 0);
    kill(c.pid, SIGINT);
    CliRun r = cli_finish(&c);
    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zevo47 send: " + device + ": stopped while connecting (Escape or Ctrl-C)\n");
    close(conn);
    close(listener);
}

}  // namespace
