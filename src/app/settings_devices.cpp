// settings_devices.cpp: the COM device block before the settings record
// (see settings_devices.h).
#include "app/settings_devices.h"

#include <unistd.h>

#include <cstring>

#include "core/serial.h"
#include "screens/state.h"

// Keeps the device paths of the four COM ports and converts them to and from a text block that is
// read backwards from a given file offset. A read first restores the defaults, then checks the
// trailer, uses its length to find the lines, and parses them into g_stored. Comparing and
// formatting take the live paths of a RunSettings and leave g_stored as it is, so it reflects the
// last read or clear.
static const char g_trailer_tag[] = "ZEVO47-DEVICES ";   // then five digits and a line break

static char g_stored[5][DEVICE_PATH_MAX];
static bool g_block_read = false;
static char g_block[SETTINGS_DEVICES_MAX];

// The pointer leads into the static table, so the next read or clear changes its text. A port
// outside 1 to 4 gives an empty string.
const char* settings_stored_device(int port) { return port >= 1 && port <= 4 ? g_stored[port] : ""; }

void settings_devices_clear() {
    // strcpy checks no size: each default path must be shorter than DEVICE_PATH_MAX.
    for (int port = 1; port <= 4; ++port) std::strcpy(g_stored[port], serial_default_device(port));
    g_block_read = false;
}

// Parses "COM1=...\n" to "COM4=...\n", exactly len bytes, into the stored devices.
static bool settings_devices_parse(const char* text, size_t len) {
    size_t at = 0;
    // Paths collect here first, so a bad fourth line cannot leave g_stored half replaced.
    static char parsed[5][DEVICE_PATH_MAX];
    for (int port = 1; port <= 4; ++port) {
        const char head[] = {'C', 'O', 'M', static_cast<char>('0' + port), '='};
        if (len - at < sizeof head || std::memcmp(text + at, head, sizeof head) != 0) return false;
        at += sizeof head;
        const char* end = static_cast<const char*>(std::memchr(text + at, '\n', len - at));
        if (!end) return false;
        size_t n = static_cast<size_t>(end - (text + at));
        // A zero byte would cut the path short when it is later used as a C string. An empty path
        // passes.
        if (n >= DEVICE_PATH_MAX || std::memchr(text + at, '\0', n)) return false;
        std::memcpy(parsed[port], text + at, n);
        parsed[port][n] = '\0';
        at += n + 1;
    }
    if (at != len) return false;
    for (int port = 1; port <= 4; ++port) std::memcpy(g_stored[port], parsed[port], DEVICE_PATH_MAX);
    return true;
}

size_t settings_devices_read(int fd, off_t end) {
    settings_devices_clear();
    const off_t trailer_at = end - static_cast<off_t>(SETTINGS_DEVICES_TRAILER);
    if (trailer_at < 0) return 0;
    char trailer[SETTINGS_DEVICES_TRAILER];
    if (pread(fd, trailer, sizeof trailer, trailer_at) != static_cast<ssize_t>(sizeof trailer)) return 0;
    const size_t tag_len = sizeof g_trailer_tag - 1;
    if (std::memcmp(trailer, g_trailer_tag, tag_len) != 0 || trailer[sizeof trailer - 1] != '\n') return 0;
    size_t len = 0;
    for (size_t i = tag_len; i < sizeof trailer - 1; ++i) {
        if (trailer[i] < '0' || trailer[i] > '9') return 0;
        len = len * 10 + static_cast<size_t>(trailer[i] - '0');
    }
    // Five digits can say 99999, more than g_block holds, and the lines cannot start before offset
    // 0.
    if (len > SETTINGS_DEVICES_MAX - SETTINGS_DEVICES_TRAILER || static_cast<off_t>(len) > trailer_at) return 0;
    if (pread(fd, g_block, len, trailer_at - static_cast<off_t>(len)) != static_cast<ssize_t>(len)) return 0;
    if (!settings_devices_parse(g_block, len)) return 0;
    g_block_read = true;
    return len + SETTINGS_DEVICES_TRAILER;
}

// The path to store for port: the live one when a block line can hold it,
// else the one read.
static const char* settings_devices_to_store(const RunSettings& run, int port) {
    const char* live = run.com_device[port];
    if (std::strchr(live, '\n') || std::strlen(live) >= DEVICE_PATH_MAX) return g_stored[port];
    return live;
}

// A live path that cannot be stored counts as unchanged, because g_stored is then compared with
// itself.
bool settings_devices_changed(const RunSettings& run) {
    for (int port = 1; port <= 4; ++port)
        if (std::strcmp(settings_devices_to_store(run, port), g_stored[port]) != 0) return true;
    return false;
}

size_t settings_devices_format(const RunSettings& run, char* out, size_t room) {
    bool needed = g_block_read;
    for (int port = 1; port <= 4; ++port)
        if (std::strcmp(settings_devices_to_store(run, port), serial_default_device(port)) != 0) needed = true;
    if (!needed) return 0;
    size_t at = 0;
    for (int port = 1; port <= 4; ++port) {
        const char* path = settings_devices_to_store(run, port);
        size_t n = std::strlen(path);
        // Counting the trailer for every line leaves room for it after the loop.
        if (at + 5 + n + 1 + SETTINGS_DEVICES_TRAILER > room) return 0;
        const char head[] = {'C', 'O', 'M', static_cast<char>('0' + port), '='};
        std::memcpy(out + at, head, sizeof head);
        std::memcpy(out + at + 5, path, n);
        out[at + 5 + n] = '\n';
        at += 5 + n + 1;
    }
    // The trailer counts only the lines: four 10-character paths give 4 * 16 = 64, written from
    // the last digit back as 00064, and the function returns 85.
    size_t len = at;
    std::memcpy(out + at, g_trailer_tag, sizeof g_trailer_tag - 1);
    at += sizeof g_trailer_tag - 1;
    for (int i = 4; i >= 0; --i) {
        out[at + static_cast<size_t>(i)] = static_cast<char>('0' + len % 10);
        len /= 10;
    }
    at += 5;
    out[at++] = '\n';
    return at;
}
