// ser2net_process.cpp: starting, reading and ending a ser2net (see ser2net_process.h).
#include "support/ser2net_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "support/wait_for.h"

namespace {

constexpr int SER2NET_LISTEN_LIMIT_MS = 10000;

// Reads to the end of the stream instead of asking for a size, which the files under /proc give as
// 0. A file that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The inodes of the sockets process pid holds.
std::set<unsigned long> socket_inodes(pid_t pid) {
    std::set<unsigned long> inodes;
    std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = opendir(fds.c_str());
    if (!d) return inodes;
    while (dirent* e = readdir(d)) {
        char target[64];
        std::string link = fds + "/" + e->d_name;
        ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        // Entries that are no links, such as "." and "..", and descriptors closed since the
        // listing fail here and are passed over. readlink adds no end mark, hence the spare byte
        // in target.
        if (n <= 0) continue;
        target[n] = '\0';
        unsigned long inode;
        if (std::sscanf(target, "socket:[%lu]", &inode) == 1) inodes.insert(inode);
    }
    closedir(d);
    return inodes;
}

// The TCP port on which one of these sockets listens, 0 when none does.
int listening_port(const std::set<unsigned long>& inodes) {
    // IPv6 sockets are listed in a table of their own, so both are searched; the first match wins.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::istringstream lines(slurp(table));
        std::string line;
        std::getline(lines, line);   // the heading
        while (std::getline(lines, line)) {
            std::istringstream w(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
            unsigned long inode = 0;
            w >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            if (state != "0A" || !inodes.count(inode)) continue;   // 0A: listening
            // The local address is hexadecimal, with the port after the colon: 1F90 gives 8080.
            return static_cast<int>(std::stoul(local.substr(local.find(':') + 1), nullptr, 16));
        }
    }
    return 0;
}

}  // namespace

std::string ser2net_program() {
    for (const char* path : {"/usr/sbin/ser2net", "/usr/bin/ser2net", "/usr/local/sbin/ser2net"})
        if (access(path, X_OK) == 0) return path;
    return "";
}

// Ends an earlier run first. Once the directory exists, a false result leaves it, and a process
// that was started, in place, so output() can still tell why; stop() clears both.
bool Ser2netProcess::start(const std::string& stack, const std::string& device, const std::string& serial, int at_port) {
    stop();
    std::string program = ser2net_program();
    if (program.empty()) return false;
    // mkdtemp writes the final name over the X's, so it needs a buffer it may change.
    std::string name = "/tmp/zevo47-ser2net-XXXXXX";
    if (!mkdtemp(name.data())) return false;
    dir = name;
    {
        // The inner block closes the stream, and so writes out the file, before ser2net is started
        // to read it.
        std::ofstream config(dir + "/ser2net.yaml");
        config << "connection: &calc\n"
               << "  accepter: " << stack << ",127.0.0.1," << at_port << "\n"
               << "  connector: serialdev," << device << "," << serial << ",local\n";
        if (!config) return false;
    }
    std::vector<std::string> args = {program, "-n", "-u", "-c", dir + "/ser2net.yaml", "-P", dir + "/ser2net.pid"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here to execv. It is
    // built before the fork to leave the child little to do.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string log = dir + "/output";
    pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no signal would come; a changed parent pid
        // shows that case and the child ends itself.
        if (getppid() != parent) _exit(126);
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out, 1);
        dup2(out, 2);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and the unwritten output
        // that the child copied from the parent.
        _exit(127);
    }
    if (pid < 0) return false;
    // ser2net says nothing when it is ready: its listening socket shows it.
    bool listening = wait_for(SER2NET_LISTEN_LIMIT_MS, [&] {
        // With at_port 0 any listening port will do and port tells the caller which one it is;
        // otherwise it has to be the one asked for.
        port = listening_port(socket_inodes(pid));
        return port != 0 && (at_port == 0 || port == at_port);
    });
    return listening;
}

void Ser2netProcess::stop() {
    // kill with -1 would signal every process it is allowed to reach, so the test matters. waitpid
    // collects the ended child and makes sure it is gone before its directory is removed. A second
    // call finds nothing to do.
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
    if (!dir.empty()) {
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
    dir.clear();
}

std::string Ser2netProcess::output() const { return dir.empty() ? "" : slurp(dir + "/output"); }

// Binding to port 0 lets the system choose a free one. It is released again before the return, so
// the number is not reserved for the caller; 0 means failure.
int tcp_port_unused() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// The caller owns the descriptor returned. On failure the result is -1 and *port is left as it
// was.
int tcp_listen_local(int backlog, int* port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd, backlog) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        *port = ntohs(a.sin_port);
        return fd;
    }
    if (fd >= 0) close(fd);
    return -1;
}

// Returns a connection only once it has something to read, which includes the other end closing;
// nothing is consumed. Each of the two waits has the full timeout, so the call can take twice
// timeout_ms.
int tcp_accept_heard(int listener, int timeout_ms) {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) != 1) return -1;
    int conn = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) return -1;
    p = {conn, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) == 1) return conn;
    close(conn);
    return -1;
}

int tcp_connect_local(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}
