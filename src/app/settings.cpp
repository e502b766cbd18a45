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
static bool g_record_read = false;   // the file ended in a tagged record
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

// What open() gives for a path that is there but no regular file.
static constexpr int SETTINGS_NOT_REGULAR = -2;

// Opens the settings file without waiting (a FIFO or a device would hold
// open() for ever) and only when it is a regular file; -1 (errno telling
// why) when it cannot be opened, SETTINGS_NOT_REGULAR when it is no
// regular file.
static int settings_open_regular(int flags) {
    struct stat st;
    if (stat(g_path, &st) == 0 && !S_ISREG(st.st_mode)) return SETTINGS_NOT_REGULAR;
    int fd = open(g_path, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return SETTINGS_NOT_REGULAR;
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
    g_record_read = false;
    crit_clear();
    SettingsRecord rec;
    if (settings_read_file(&rec) != 1) return;
    g_record_read = true;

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

// Why the last settings_write stored nothing: the system's reason, and the
// folder that could not be made ("" when the file itself failed); no place
// at all when neither --settings nor the environment named one.
static int g_unsaved_errno = 0;
static char g_unsaved_folder[SETTINGS_PATH_MAX];
static bool g_unsaved_no_place = false;

// Notes why nothing was stored and gives -1.
static int settings_unsaved(int error, const char* folder = "") {
    g_unsaved_errno = error;
    std::strncpy(g_unsaved_folder, folder, sizeof g_unsaved_folder - 1);
    g_unsaved_folder[sizeof g_unsaved_folder - 1] = '\0';
    return -1;
}

// Makes folder; false with errno when it is not there afterwards.
static bool settings_make_folder(const char* folder) { return mkdir(folder, 0700) == 0 || errno == EEXIST; }

// Opens the settings file for writing, creating it (and the default
// directory) when missing; -1 with the reason noted, or
// SETTINGS_NOT_REGULAR.
static int settings_open_for_write() {
    int fd = settings_open_regular(O_RDWR);
    if (fd >= 0 || fd == SETTINGS_NOT_REGULAR) return fd;
    if (errno != ENOENT) return settings_unsaved(errno);
    const char* failed = "";
    int folder_error = 0;
    char parent[SETTINGS_PATH_MAX];
    if (g_dir_to_create[0]) {
        // The parent (~/.config) may be missing too.
        std::memcpy(parent, g_dir_to_create, sizeof parent);
        char* slash = std::strrchr(parent, '/');
        if (slash && slash != parent) {
            *slash = '\0';
            if (!settings_make_folder(parent)) {
                failed = parent;
                folder_error = errno;
            }
        }
        if (!settings_make_folder(g_dir_to_create) && !failed[0]) {
            failed = g_dir_to_create;
            folder_error = errno;
        }
    }
    fd = settings_open_regular(O_RDWR | O_CREAT | O_EXCL);
    if (fd == -1) return failed[0] ? settings_unsaved(folder_error, failed) : settings_unsaved(errno);
    return fd;
}

// Appends text to out (size bytes, at *at so far), cut where it does not fit.
static void settings_append(char* out, size_t size, size_t* at, const char* text) {
    for (; *text && *at + 1 < size; ++text) out[(*at)++] = *text;
    out[*at] = '\0';
}

void settings_unsaved_text(char* out, size_t size) {
    if (size == 0) return;
    size_t at = 0;
    out[0] = '\0';
    settings_append(out, size, &at, "the settings were not saved: ");
    if (g_unsaved_no_place) {
        settings_append(out, size, &at, "neither XDG_CONFIG_HOME nor HOME names a folder for the settings file "
                                        "(--settings=FILE names one)");
        return;
    }
    settings_append(out, size, &at, g_path);
    settings_append(out, size, &at, ": ");
    if (g_unsaved_folder[0]) {
        settings_append(out, size, &at, "its folder ");
        settings_append(out, size, &at, g_unsaved_folder);
        settings_append(out, size, &at, " cannot be made: ");
    }
    // The reason in strerror's words (the program leaves its messages
    // untranslated), which a signal handler may not call for.
    const char* reason = strerrordesc_np(g_unsaved_errno);
    settings_append(out, size, &at, reason ? reason : "unknown error");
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

// Writes the record with dir and the devices; 0, or -1 with the reason noted.
static int settings_store(const RunSettings& run, const char* dir);

int settings_write(const RunSettings& run) {
    g_unsaved_no_place = false;
    if (!g_read_done) return 0;
    const char* dir = settings_dir_to_store(run);
    if (run.com_port == g_stored_port && run.printer_type == g_stored_printer && std::strcmp(dir, g_stored_dir) == 0 &&
        !settings_devices_changed(run))
        return 0;
    // Without a record, the first one holds what any run starts with: when
    // it cannot be made, nothing the user set is lost and nothing is said.
    bool first_defaults = !g_record_read && run.com_port == 1 && run.printer_type == 0 &&
                          std::strcmp(run.data_dir, run.start_dir) == 0 && !settings_devices_changed(run);
    int stored = settings_store(run, dir);
    return stored < 0 && first_defaults ? 0 : stored;
}

static int settings_store(const RunSettings& run, const char* dir) {
    crit_clear();
    if (!g_path[0]) {
        g_unsaved_no_place = true;
        return -1;
    }
    int fd = settings_open_for_write();
    if (fd == SETTINGS_NOT_REGULAR) return 0;   // a FIFO or a device (/dev/null) keeps no settings, by choice
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int error = errno;
        close(fd);
        return settings_unsaved(error);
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
    ssize_t got = old_len > 0 ? pread(fd, g_old_tail, old_len, at) : 0;
    if (got != static_cast<ssize_t>(old_len)) {
        int error = got < 0 ? errno : EIO;   // a file that shrank under the read
        close(fd);
        return settings_unsaved(error);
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
    int error = 0;
    if (dosfile_write_at(fd, g_new_tail, new_len, at) != static_cast<long>(new_len))
        error = dosfile_error() ? dosfile_error() : EIO;
    else if (new_size < st.st_size && ftruncate(fd, new_size) != 0)
        error = errno;
    if (error) settings_undo(fd, at, old_len, st.st_size);
    if (st.st_size > 0) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(fd, times);
    }
    close(fd);
    return error ? settings_unsaved(error) : 0;
}
