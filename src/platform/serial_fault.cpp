// serial_fault.cpp: the reasons a serial device cannot be used, and their
// texts (see serial_fault.h).
#include "platform/serial_fault.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <netdb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/serial_lock.h"
#include "platform/serial_port.h"

// Gives true when this process already counts as a member of gid.
static bool serial_fault_in_group(gid_t gid) {
    // The effective group is compared on its own because getgroups() need not list it.
    if (getegid() == gid) return true;
    gid_t groups[256];
    int n = getgroups(256, groups);
    // If getgroups() fails, n is -1, so the loop does not run and the answer is false.
    for (int i = 0; i < n; ++i)
        if (groups[i] == gid) return true;
    return false;
}

// Names the group that may read and write the device when this process is
// not in it; leaves group empty when joining it would not help.
static void serial_fault_find_group(SerialFault* f, const char* path) {
    f->group[0] = '\0';
    struct stat st;
    if (stat(path, &st) != 0) return;
    const mode_t group_rw = S_IRGRP | S_IWGRP;
    // Both group bits must be set: mode 0660 passes, 0640 does not. Group 0 is never suggested,
    // and a process already in the group was refused for some other reason.
    if ((st.st_mode & group_rw) != group_rw || st.st_gid == 0 || serial_fault_in_group(st.st_gid)) return;
    group buf{};
    group* found = nullptr;
    char names[4096];
    // A group without an entry gives 0 with found left null, so both are tested. gr_name points
    // into names, hence the copy into f->group before returning.
    if (getgrgid_r(st.st_gid, &buf, names, sizeof names, &found) != 0 || !found) return;
    std::snprintf(f->group, sizeof f->group, "%s", found->gr_name);
}

// err comes in as a value, so the stat() and group lookups made for a refused permission cannot
// disturb it. path is used for that case only.
void serial_fault_from_open(SerialFault* f, const char* path, int err) {
    *f = SerialFault{};
    f->err = err;
    switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO:   // a device node with no hardware behind it (ttyS3 on most machines)
        f->kind = SERIAL_FAULT_NO_DEVICE;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        f->kind = SERIAL_FAULT_PERMISSION;
        serial_fault_find_group(f, path);
        break;
    case EISDIR:
    case ENOTTY:
        f->kind = SERIAL_FAULT_NOT_TTY;
        break;
    case EBUSY:
        f->kind = SERIAL_FAULT_IN_USE;
        break;
    default:
        f->kind = SERIAL_FAULT_OTHER;
        break;
    }
}

void serial_fault_set(SerialFault* f, SerialFaultKind kind, int err) {
    *f = SerialFault{};
    f->kind = kind;
    f->err = err;
}

// The name of pid's program from /proc/PID/comm into out (16 bytes),
// bytes that are no printable ASCII as '?'; "" when it cannot be read.
static void serial_fault_program(pid_t pid, char* out) {
    out[0] = '\0';
    char file[40];
    std::snprintf(file, sizeof file, "/proc/%ld/comm", static_cast<long>(pid));
    int fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ssize_t n = read(fd, out, 15);
    close(fd);
    if (n <= 0) return;
    out[n] = '\0';
    if (out[n - 1] == '\n') out[--n] = '\0';
    for (ssize_t i = 0; i < n; ++i)
        if (out[i] < 0x20 || out[i] > 0x7E) out[i] = '?';
}

// Whether pid has the device at path open: 1, 0, or -1 when its open
// files cannot be seen (another user's process) or the device is gone.
static int8_t serial_fault_pid_holds(pid_t pid, const char* path) {
    struct stat device;
    if (stat(path, &device) != 0 || !S_ISCHR(device.st_mode)) return -1;
    char dir[40];
    std::snprintf(dir, sizeof dir, "/proc/%ld/fd", static_cast<long>(pid));
    DIR* d = opendir(dir);
    if (!d) return -1;
    int8_t holds = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        struct stat st;
        if (fstatat(dirfd(d), e->d_name, &st, 0) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device.st_rdev) {
            holds = 1;
            break;
        }
    }
    closedir(d);
    return holds;
}

void serial_fault_in_use(SerialFault* f, const char* path, const SerialLockHolder& holder) {
    *f = SerialFault{};
    f->kind = SERIAL_FAULT_IN_USE;
    f->err = EBUSY;
    f->pid = holder.pid;
    f->holds_device = -1;
    if (holder.pid > 0) serial_fault_program(holder.pid, f->program);
    if (holder.lock_file[0]) {
        std::snprintf(f->lock_path, sizeof f->lock_path, "%s", holder.lock_file);
        if (holder.pid > 0) f->holds_device = serial_fault_pid_holds(holder.pid, path);
    }
}

void serial_fault_lock_file(SerialFault* f, const char* lock_path, const char* type) {
    *f = SerialFault{};
    f->kind = SERIAL_FAULT_LOCK_FILE;
    f->err = EEXIST;
    std::snprintf(f->lock_path, sizeof f->lock_path, "%s", lock_path);
    f->lock_type = type;
}

// The system's text for err, with a small first letter as in the other reasons.
static const char* serial_fault_system_text(int err, char* out, size_t size) {
    std::snprintf(out, size, "%s", std::strerror(err));
    // The cast matters: tolower() is undefined for a negative char other than EOF.
    if (out[0]) out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
    return out;
}

// The reasons of a port on another machine.
static void serial_fault_net_text(const SerialFault* f, bool brief, char* out, size_t size) {
    char system[120];
    switch (f->kind) {
    case SERIAL_FAULT_NET_ADDRESS:
        std::snprintf(out, size, brief ? "bad address" : "not a network address: %s", f->what ? f->what : "malformed");
        break;
    case SERIAL_FAULT_NET_UNKNOWN_HOST:
        std::snprintf(out, size, brief ? "unknown host" : "unknown host (the name does not resolve)");
        break;
    case SERIAL_FAULT_NET_LOOKUP:
        std::snprintf(out, size, brief ? "lookup failed" : "name lookup failed: %s", gai_strerror(f->err));
        break;
    case SERIAL_FAULT_NET_REFUSED:
        std::snprintf(out, size, brief ? "refused" : "connection refused (nothing listens on that port)");
        break;
    case SERIAL_FAULT_NET_NO_ROUTE:
        std::snprintf(out, size, brief ? "no route" : "no route to the host (%s)",
                      serial_fault_system_text(f->err, system, sizeof system));
        break;
    case SERIAL_FAULT_NET_TIMEOUT:
        std::snprintf(out, size, brief ? "timed out" : "connection timed out (no answer from the host)");
        break;
    case SERIAL_FAULT_NET_NO_COM_PORT:
        std::snprintf(out, size, brief ? "no RFC 2217"
                                       : "the server does not take the COM-PORT-OPTION of RFC 2217 "
                                         "(for a raw TCP port use tcp:HOST:PORT)");
        break;
    case SERIAL_FAULT_NET_IN_USE:
        std::snprintf(out, size, brief ? "in use"
                                       : "the server closed the connection at once: the port is probably in use "
                                         "by another client");
        break;
    case SERIAL_FAULT_NET_DROPPED:
        if (f->err == 0) {
            std::snprintf(out, size, brief ? "connection closed" : "the server closed the connection");
        } else {
            std::snprintf(out, size, brief ? "connection lost" : "the connection was lost (%s)",
                          serial_fault_system_text(f->err, system, sizeof system));
        }
        break;
    case SERIAL_FAULT_NET_UNSUPPORTED:
        std::snprintf(out, size, brief ? "not built in" : "this program was built without network ports");
        break;
    case SERIAL_FAULT_NET_STOPPED:
        std::snprintf(out, size, brief ? "stopped" : "stopped while connecting (Escape or Ctrl-C)");
        break;
    default: std::snprintf(out, size, "unknown fault"); break;
    }
}

// "in use by PID n"; the full form adds the program's name ("(minicom)"),
// the lock file that gave the PID, and what to remove when that program
// may not use the device (the brief one leaves them to the holder line).
static void serial_fault_in_use_text(const SerialFault* f, bool brief, char* out, size_t size) {
    char who[64];
    if (f->pid <= 0)
        std::snprintf(who, sizeof who, "%s", brief ? "in use" : "in use by another program");
    else if (f->program[0] && !brief)
        std::snprintf(who, sizeof who, "in use by PID %ld (%s)", static_cast<long>(f->pid), f->program);
    else
        std::snprintf(who, sizeof who, "in use by PID %ld", static_cast<long>(f->pid));
    if (brief || !f->lock_path[0]) {
        std::snprintf(out, size, "%s", who);
        return;
    }
    const char* advice = f->holds_device == 1 ? ""
                         : f->holds_device == 0
                             ? "; that program does not have the device open: remove the file if the lock is stale"
                             : "; remove the file if that program does not use the device";
    std::snprintf(out, size, "%s, says the lock file %s%s", who, f->lock_path, advice);
}

const char* serial_fault_text(const SerialFault* f, bool brief, char* out, size_t size) {
    switch (f->kind) {
    case SERIAL_FAULT_NONE: std::snprintf(out, size, "opens"); break;
    case SERIAL_FAULT_NO_DEVICE: std::snprintf(out, size, "no such device"); break;
    case SERIAL_FAULT_PERMISSION:
        if (!f->group[0]) {
            std::snprintf(out, size, "permission denied");
        } else if (brief) {
            std::snprintf(out, size, "not in group %s", f->group);
        } else {
            std::snprintf(out, size,
                          "permission denied; the device belongs to the group %s: join it "
                          "(sudo usermod -aG %s $USER) and log in again",
                          f->group, f->group);
        }
        break;
    case SERIAL_FAULT_NOT_TTY: std::snprintf(out, size, "not a terminal line"); break;
    case SERIAL_FAULT_IN_USE: serial_fault_in_use_text(f, brief, out, size); break;
    case SERIAL_FAULT_SETTINGS:
        std::snprintf(out, size, brief ? "refuses 9600 baud 8N1"
                                       : "does not take 9600 baud, 8 data bits, no parity, 1 stop bit");
        break;
    case SERIAL_FAULT_LOCK_FILE: {
        const char* type = f->lock_type ? f->lock_type : "not a lock file";
        if (brief) {
            std::snprintf(out, size, "lock file is %s", type);
        } else {
            std::snprintf(out, size, "the lock file %s is %s, not a lock file; remove it to use the device", f->lock_path,
                          type);
        }
        break;
    }
    case SERIAL_FAULT_OTHER: serial_fault_system_text(f->err, out, size); break;
    default: serial_fault_net_text(f, brief, out, size); break;
    }
    return out;
}

// before + path + after in at most width characters: the path shortened
// at its start with "..." when the whole does not fit, left out when not
// even that fits (then cut at width).
static const char* serial_fault_fit(const char* before, const char* path, const char* after, int width, char* out,
                                    size_t size) {
    int path_len = static_cast<int>(std::strlen(path));
    int room = width - static_cast<int>(std::strlen(before) + std::strlen(after));
    if (path_len <= room) {
        std::snprintf(out, size, "%s%s%s", before, path, after);
    } else if (room > 3) {
        std::snprintf(out, size, "%s...%s%s", before, path + path_len - (room - 3), after);
    } else {
        std::snprintf(out, size, "%s%s", before, after);
    }
    if (static_cast<int>(std::strlen(out)) > width && width >= 0 && static_cast<size_t>(width) < size)
        out[width] = '\0';
    return out;
}

const char* serial_fault_line(const char* path, const SerialFault* f, int width, char* out, size_t size) {
    char reason[160], after[164];
    serial_fault_text(f, true, reason, sizeof reason);
    std::snprintf(after, sizeof after, ": %s", reason);
    int room = width - static_cast<int>(std::strlen(after));
    // No room for a path: the reason alone.
    if (room <= 3 && static_cast<int>(std::strlen(path)) > room) return serial_fault_fit("", "", reason, width, out, size);
    return serial_fault_fit("", path, after, width, out, size);
}

const char* serial_fault_holder_line(const SerialFault* f, int width, char* out, size_t size) {
    if (size) out[0] = '\0';
    if (f->kind != SERIAL_FAULT_IN_USE || (!f->program[0] && !f->lock_path[0])) return out;
    if (!f->lock_path[0]) {
        char program[32];
        std::snprintf(program, sizeof program, "program: %s", f->program);
        return serial_fault_fit(program, "", "", width, out, size);
    }
    // The lock file's path whole comes first: the program goes when both do not fit.
    const char* what = f->holds_device == 0 ? "stale? remove " : "lock file ";
    char before[40];
    std::snprintf(before, sizeof before, "%s%s%s", f->program, f->program[0] ? "; " : "", what);
    if (std::strlen(before) + std::strlen(f->lock_path) > static_cast<size_t>(width)) before[0] = '\0';
    return serial_fault_fit(before[0] ? before : what, f->lock_path, "", width, out, size);
}

SerialFault serial_fault_of_path(const char* path) {
    SerialFault f{};
    SerialPort* port = serial_port_open(path, &f);
    if (!port) return f;
    // A network server that serves another client turns this one away at
    // once: what it said first is read past to its close.
    if (port->settle) {
        port->settle(port);
        uint8_t said[512], errors = 0;
        int n;
        while ((n = port->read(port, said, sizeof said, &errors)) > 0) {
        }
        if (n < 0 && port->why_gone) port->why_gone(port, &f);
    }
    port->close(port);
    return f;
}
