// serial_info.cpp: a serial device described from sysfs, /proc/devices and
// /dev/serial/by-id (see serial_info.h).
#include "platform/serial_info.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/serial_lock.h"

// The first line of a small file of the system, without its newline; "" when unreadable.
static std::string serial_info_line(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "re");
    if (!f) return "";
    char buf[256];
    std::string line = std::fgets(buf, sizeof buf, f) ? buf : "";
    std::fclose(f);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// The last component of where a symbolic link leads; "" when it is none.
static std::string serial_info_link_name(const std::string& link) {
    char target[PATH_MAX];
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return "";
    target[n] = '\0';
    const char* slash = std::strrchr(target, '/');
    return slash ? slash + 1 : target;
}

static void serial_info_copy(char* out, size_t size, const std::string& text) {
    std::snprintf(out, size, "%s", text.c_str());
}

// The driver name /proc/devices gives the character major, "" when none.
static std::string serial_info_major_name(unsigned major) {
    FILE* f = std::fopen("/proc/devices", "re");
    if (!f) return "";
    char line[128];
    bool in_char = false;
    std::string found;
    while (found.empty() && std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "Character devices:", 18) == 0) in_char = true;
        else if (std::strncmp(line, "Block devices:", 14) == 0) in_char = false;
        unsigned m;
        char name[64];
        if (in_char && std::sscanf(line, "%u %63s", &m, name) == 2 && m == major) found = name;
    }
    std::fclose(f);
    return found;
}

// The driver of the device behind a tty: the first driver from the tty's
// device upwards that is not the kernel's own serial port layer (its
// "serial-base" bus stands between an 8250 port and its driver).
static std::string serial_info_driver(const std::string& device_dir) {
    char real[PATH_MAX];
    if (!realpath(device_dir.c_str(), real)) return "";
    for (std::string dir = real; dir.size() > 13 && dir.compare(0, 13, "/sys/devices/") == 0; dir.erase(dir.rfind('/'))) {
        char target[PATH_MAX];
        ssize_t n = readlink((dir + "/driver").c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        if (std::strstr(target, "/bus/serial-base/")) continue;
        const char* slash = std::strrchr(target, '/');
        return slash ? slash + 1 : target;
    }
    return "";
}

// Walks up from a device directory of sysfs to the USB device it hangs off
// and takes its ids and texts.
static void serial_info_usb(const std::string& device_dir, SerialInfo* out) {
    char real[PATH_MAX];
    if (!realpath(device_dir.c_str(), real)) return;
    std::string dir = real;
    while (dir.size() > 4 && dir.compare(0, 5, "/sys/") == 0) {
        std::string vendor = serial_info_line(dir + "/idVendor");
        if (!vendor.empty()) {
            serial_info_copy(out->usb_id, sizeof out->usb_id, vendor + ":" + serial_info_line(dir + "/idProduct"));
            serial_info_copy(out->manufacturer, sizeof out->manufacturer, serial_info_line(dir + "/manufacturer"));
            serial_info_copy(out->product, sizeof out->product, serial_info_line(dir + "/product"));
            serial_info_copy(out->serial, sizeof out->serial, serial_info_line(dir + "/serial"));
            return;
        }
        dir.erase(dir.rfind('/'));
    }
}

// The name under /dev/serial/by-id that leads to the node (dev, ino).
static void serial_info_by_id(const struct stat& node, SerialInfo* out) {
    DIR* d = opendir("/dev/serial/by-id");
    if (!d) return;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string link = std::string("/dev/serial/by-id/") + e->d_name;
        struct stat st;
        if (stat(link.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == node.st_rdev) {
            serial_info_copy(out->by_id, sizeof out->by_id, e->d_name);
            break;
        }
    }
    closedir(d);
}

void serial_info_of(const char* path, SerialInfo* out) {
    *out = SerialInfo{};
    struct stat st;
    if (stat(path, &st) != 0) return;
    out->exists = true;
    if (!S_ISCHR(st.st_mode)) return;
    unsigned maj = major(st.st_rdev), min = minor(st.st_rdev);
    std::string sys = "/sys/dev/char/" + std::to_string(maj) + ":" + std::to_string(min);
    if (access(sys.c_str(), F_OK) == 0) {
        out->is_tty = serial_info_link_name(sys + "/subsystem") == "tty";
        serial_info_copy(out->driver, sizeof out->driver, serial_info_driver(sys + "/device"));
        // An 8250 port whose UART type is 0 (unknown) has no hardware behind it.
        out->no_hardware = out->is_tty && serial_info_line(sys + "/type") == "0";
        serial_info_usb(sys + "/device", out);
    } else {
        std::string name = serial_info_major_name(maj);
        out->pseudo = name == "pts";
        out->is_tty = out->pseudo || name.compare(0, 3, "tty") == 0;
        if (!out->driver[0]) serial_info_copy(out->driver, sizeof out->driver, name);
    }
    serial_info_by_id(st, out);
}

SerialFault serial_info_fault(const char* path, const SerialInfo& info) {
    SerialFault f{};
    if (!info.exists || info.no_hardware) {
        serial_fault_from_open(&f, path, ENOENT);
        return f;
    }
    if (!info.is_tty) {
        serial_fault_from_open(&f, path, ENOTTY);
        return f;
    }
    if (access(path, R_OK | W_OK) != 0) {
        serial_fault_from_open(&f, path, errno);
        return f;
    }
    SerialLockBad bad{};
    if (serial_lock_file_bad(path, &bad)) {
        serial_fault_lock_file(&f, bad.path, bad.type);
        return f;
    }
    SerialLockHolder holder = serial_lock_holder(path);
    if (holder.pid) serial_fault_in_use(&f, path, holder);
    return f;
}
