// ser2net_process.h: a real ser2net, started by a test, sharing a serial
// device (the simulator's pseudo-terminal) as a TCP port on 127.0.0.1.
//
// Principles of operation: each Ser2netProcess writes its configuration
// into a scratch directory of its own (/tmp/zevo47-ser2net-XXXXXX) and runs
// `ser2net -n -u` on it in the foreground, without UUCP locks (the device
// is the test's own pseudo-terminal), its pid file and output in that
// directory. Its TCP port is chosen by the system (port 0) unless the test
// names one (to start a server again where it was); the port it listens on
// is read back from /proc. The server is killed with the test process
// (PR_SET_PDEATHSIG), and stop() (also run by the destructor) kills it at
// once, as a server machine that goes down, and removes the directory.
//
//   SimProcess sim;  sim.start("net", SIM_STORE);
//   Ser2netProcess server;
//   ASSERT_TRUE(server.start("telnet(rfc2217)", sim.link));
//   ... device "rfc2217://127.0.0.1:" + std::to_string(server.port) ...
#pragma once
#include <sys/types.h>

#include <string>

struct Ser2netProcess {
    std::string dir;
    pid_t pid = -1;
    int port = 0;

    Ser2netProcess() = default;
    Ser2netProcess(const Ser2netProcess&) = delete;
    Ser2netProcess& operator=(const Ser2netProcess&) = delete;
    ~Ser2netProcess() { stop(); }

    // Starts ser2net with the accepter stack ("tcp", "telnet(rfc2217)" or
    // "telnet") on 127.0.0.1 in front of device with the serial settings
    // (ser2net's form, "9600n81"); on port when given, else on one the
    // system picks. True once it listens (within 10 s).
    bool start(const std::string& stack, const std::string& device, const std::string& serial = "9600n81",
               int port = 0);
    // Kills the server at once, waits for it and removes its directory.
    void stop();
    // What the server wrote on its standard output and error.
    std::string output() const;
};

// The path of the ser2net program, "" when it is not installed.
std::string ser2net_program();

// A TCP port on 127.0.0.1 on which nothing listens (taken from the system
// and let go again).
int tcp_port_unused();
// A connection to port on 127.0.0.1, as another client would hold it: its
// socket, or -1.
int tcp_connect_local(int port);
// A socket listening on 127.0.0.1 with the backlog, on a port the system
// picks (*port): its socket, or -1.
int tcp_listen_local(int backlog, int* port);
// Accepts the next connection on listener and waits until its client has
// sent something (within timeout_ms each): the connection, or -1.
int tcp_accept_heard(int listener, int timeout_ms);
