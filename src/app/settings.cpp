// settings.cpp: reading and writing the settings record (see settings.h).
#include "app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/crit_error.h"
#include "app/settings_devices.h"
#include "platform/dosfile.h"
#include "screens/state.h"

static const char g_tag[8] = {'K', 'E', 'L', 'P', 'S', 'E', 'T', '\0'};
static constexpr off_t RECORD_SIZE = sizeof(SettingsRecord);

static char g_path[SETTINGS_PATH_MAX];
static char g_dir_to_create[SETTINGS_PATH_MAX];   // made (with its parent) before the first write
static int16_t g_stored_port = 1;
static int16_t g_stored_printer = 0;
static char g_stored_dir[sizeof(SettingsRecord::data_dir)];
// Why the stored data directory could not be entered at start-up (errno), 0 when it was or there was none.
static int g_stored_dir_error = 0;
// Set once settings_read has finished: until then the live settings are the
// defaults, and writing them would put them over what the file holds.
static volatile sig_atomic_t g_read_done = 0;

const char* settings_path() { return g_path; }

// Joins a and b into out; false when it does not fit.
static bool settings_join(char* out, const char* a, const char* b) {
    int n = std::snprintf(out, SETTINGS_PATH_MAX, "%s%s", a, b);
    return n > 0 && n < SETTINGS_PATH_MAX;
}

int settings_locate(const char* option_path) {
    g_read_done = 0;
    g_path[0] = '\0';
    g_dir_to_create[0] = '\0';
    if (option_path) {
        // Made absolute now: the program changes directory while it runs.
        char cwd[SETTINGS_PATH_MAX];
        if (option_path[0] == '/') return settings_join(g_path, option_path, "") ? 0 : -1;
        if (!getcwd(cwd, sizeof cwd)) return -1;
        int n = std::snprintf(g_path, sizeof g_path, "%s/%s", cwd, option_path);
        if (n > 0 && n < SETTINGS_PATH_MAX) return 0;
        g_path[0] = '\0';
        return -1;
    }
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    char base[SETTINGS_PATH_MAX];
    if (xdg && xdg[0] == '/') {
        if (!settings_join(base, xdg, "")) return -1;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/' || !settings_join(base, home, "/.config")) return -1;
    }
    if (!settings_join(g_dir_to_create, base, "/zevo47") || !settings_join(g_path, g_dir_to_create, "/settings")) {
        g_path[0] = g_dir_to_create[0] = '\0';
        return -1;
    }
    return 0;
}

// Reads exactly the last 77 bytes of fd into rec; false when the file is shorter or the read fails.
static bool settings_read_last(int fd, off_t size, SettingsRecord* rec) {
    if (size < RECORD_SIZE) return false;
    unsigned char bytes[RECORD_SIZE];
    ssize_t got = pread(fd, bytes, RECORD_SIZE, size - RECORD_SIZE);
    if (got != RECORD_SIZE) return false;
    std::memcpy(rec, bytes, RECORD_SIZE);
    return true;
}

// Opens the settings file without waiting (a FIFO or a device would hold
// open() for ever) and only when it is a regular file; -1 otherwise.
static int settings_open_regular(int flags) {
    struct stat st;
    if (stat(g_path, &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    int fd = open(g_path, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Reads the settings file's last 77 bytes into rec: 1 when they are a
// tagged record, 0 when the file is empty, -1 when it holds something
// else, -2 when there is no regular file to read.
static int settings_read_file(SettingsRecord* rec) {
    if (!g_path[0]) return -2;
    int fd = settings_open_regular(O_RDONLY);
    if (fd < 0) return -2;
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    bool got = ok && settings_read_last(fd, st.st_size, rec);
    bool tagged = got && std::memcmp(rec->tag, g_tag, sizeof g_tag) == 0;
    // The COM devices lie just before the record.
    if (tagged) settings_devices_read(fd, st.st_size - RECORD_SIZE);
    close(fd);
    if (!ok) return -2;
    if (st.st_size == 0) return 0;
    return tagged ? 1 : -1;
}

int settings_check(char* message, size_t size, bool makes_new) {
    SettingsRecord rec;
    if (settings_read_file(&rec) != -1) return 0;
    std::snprintf(message, size, "%.3900s is not a settings file (it is not empty and does not end in a "
                  "settings record): name a settings file%s", g_path,
                  makes_new ? ", an empty file or a new one" : " or an empty file");
    return -1;
}

// The steps of settings_read.
static void settings_read_record(RunSettings& run) {
    g_stored_port = 1;
    g_stored_printer = 0;
    g_stored_dir[0] = '\0';
    g_stored_dir_error = 0;
    crit_clear();
    SettingsRecord rec;
    if (settings_read_file(&rec) != 1) return;

    if (rec.printer_type <= 1) g_stored_printer = rec.printer_type;
    if (rec.com_port >= 1 && rec.com_port <= 4) g_stored_port = rec.com_port;
    run.com_port = g_stored_port;
    run.printer_type = g_stored_printer;

    rec.data_dir[sizeof rec.data_dir - 1] = '\0';   // the last byte always ends the path
    std::memcpy(g_stored_dir, rec.data_dir, sizeof g_stored_dir);
    // Only an absolute path names one directory wherever the program starts.
    if (g_stored_dir[0] != '/') return;
    if (chdir(g_stored_dir) != 0) {
        g_stored_dir_error = errno;   // the run keeps the start directory; the settings keep this one
        return;
    }
    if (!getcwd(run.data_dir, sizeof run.data_dir)) std::strcpy(run.data_dir, g_stored_dir);
}

// Reads the record; the live settings it holds replace the defaults, and
// the COM devices stored before it (or the defaults) become the live ones.
void settings_read(RunSettings& run) {
    settings_devices_clear();
    settings_read_record(run);
    for (int port = 1; port <= 4; ++port)
        std::snprintf(run.com_device[port], DEVICE_PATH_MAX, "%s", settings_stored_device(port));
    g_read_done = 1;
}

const char* settings_dir_unusable(int* error) {
    if (!g_stored_dir_error) return nullptr;
    *error = g_stored_dir_error;
    return g_stored_dir;
}

// The directory to store: the data directory when it fits the record, else
// the one read. A stored directory that could not be entered (a stick not
// plugged in) stays stored unless System Setup set another.
static const char* settings_dir_to_store(const RunSettings& run) {
    if (g_stored_dir_error && !run.data_dir_chosen) return g_stored_dir;
    return std::strlen(run.data_dir) < sizeof(SettingsRecord::data_dir) ? run.data_dir : g_stored_dir;
}

// Opens the settings file for writing, creating it (and the default directory) when missing; -1 on failure.
static int settings_open_for_write() {
    int fd = settings_open_regular(O_RDWR);
    if (fd >= 0 || errno != ENOENT) return fd;
    if (g_dir_to_create[0]) {
        // The parent (~/.config) may be missing too; mkdir of an existing one just fails.
        char parent[SETTINGS_PATH_MAX];
        std::memcpy(parent, g_dir_to_create, sizeof parent);
        char* slash = std::strrchr(parent, '/');
        if (slash && slash != parent) {
            *slash = '\0';
            mkdir(parent, 0700);
        }
        mkdir(g_dir_to_create, 0700);
    }
    return settings_open_regular(O_RDWR | O_CREAT | O_EXCL);
}

// What the file held from the replaced part on, for taking back a failed write.
static char g_old_tail[SETTINGS_DEVICES_MAX + RECORD_SIZE];
static char g_new_tail[SETTINGS_DEVICES_MAX + RECORD_SIZE];

// Takes back a failed write as far as the disk lets it: the old bytes from
// start on are put back and the file gets its old length. Nothing more can
// be done after that.
static void settings_undo(int fd, off_t start, size_t old_len, off_t size) {
    if (old_len > 0) (void)!pwrite(fd, g_old_tail, old_len, start);
    (void)!ftruncate(fd, size);
}

void settings_write(const RunSettings& run) {
    if (!g_read_done) return;
    const char* dir = settings_dir_to_store(run);
    if (run.com_port == g_stored_port && run.printer_type == g_stored_printer && std::strcmp(dir, g_stored_dir) == 0 &&
        !settings_devices_changed(run))
        return;
    crit_clear();
    if (!g_path[0]) return;
    int fd = settings_open_for_write();
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return;
    }
    // Every byte of the record is written: behind the path's terminator
    // the field is zeros, so no tail of an older, longer path stays there.
    SettingsRecord rec;
    std::memset(&rec, 0, sizeof rec);
    SettingsRecord old;
    bool had_last = settings_read_last(fd, st.st_size, &old);
    bool tagged = had_last && std::memcmp(old.tag, g_tag, sizeof g_tag) == 0;
    // The record and the device block before it are replaced together; an
    // untagged file gets both appended.
    off_t at = tagged ? st.st_size - RECORD_SIZE : st.st_size;
    if (tagged) at -= static_cast<off_t>(settings_devices_read(fd, at));
    size_t old_len = static_cast<size_t>(st.st_size - at);
    if (old_len > 0 && pread(fd, g_old_tail, old_len, at) != static_cast<ssize_t>(old_len)) {
        close(fd);
        return;
    }

    std::memcpy(rec.tag, g_tag, sizeof g_tag);
    rec.com_port = static_cast<uint8_t>(run.com_port & 0xFF);
    rec.printer_type = static_cast<uint8_t>(run.printer_type & 0xFF);
    size_t len = std::strlen(dir);
    std::memcpy(rec.data_dir, dir, len + 1);

    size_t block = settings_devices_format(run, g_new_tail, SETTINGS_DEVICES_MAX);
    std::memcpy(g_new_tail + block, &rec, RECORD_SIZE);
    size_t new_len = block + RECORD_SIZE;
    off_t new_size = at + static_cast<off_t>(new_len);
    // Through the file services, so that a test can fail the write.
    if (dosfile_write_at(fd, g_new_tail, new_len, at) != static_cast<long>(new_len) ||
        (new_size < st.st_size && ftruncate(fd, new_size) != 0))
        settings_undo(fd, at, old_len, st.st_size);
    if (st.st_size > 0) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(fd, times);
    }
    close(fd);
}
