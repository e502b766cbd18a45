// cli_file.cpp: directories, input checks and whole-or-nothing output
// files of the command line (see cli_file.h).
#include "cli/cli_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "core/result.h"

int cli_enter_dir(CliContext& ctx, const char* dir) {
    if (fchdir(ctx.start_dir) != 0 || chdir(dir) != 0) return cli_path_error(ctx, -1, dir, errno);
    return 0;
}

int cli_enter_dir_of(CliContext& ctx, const std::string& path, std::string* base) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        *base = path;
        return fchdir(ctx.start_dir) == 0 ? 0 : cli_path_error(ctx, -1, ".", errno);
    }
    *base = path.substr(slash + 1);
    std::string dir = slash == 0 ? "/" : path.substr(0, slash);
    return cli_enter_dir(ctx, dir.c_str());
}

void cli_leave(CliContext& ctx) { (void)!fchdir(ctx.start_dir); }

int cli_check_input(CliContext& ctx, const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return cli_path_error(ctx, -1, path.c_str(), errno);
    if (S_ISDIR(st.st_mode)) return cli_path_error(ctx, -1, path.c_str(), EISDIR);
    if (!S_ISREG(st.st_mode)) return cli_error(ctx, -1, "%s: not a regular file", path.c_str());
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return cli_path_error(ctx, -1, path.c_str(), errno);
    close(fd);
    return 0;
}

int cli_open_regular(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

bool cli_same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int cli_check_distinct(CliContext& ctx, const std::vector<std::string>& paths) {
    std::vector<std::pair<dev_t, ino_t>> seen;
    for (const std::string& p : paths) {
        struct stat st;
        if (stat(p.c_str(), &st) != 0) continue;   // the input check reports it
        for (const auto& s : seen)
            if (s.first == st.st_dev && s.second == st.st_ino) return cli_error(ctx, -1, "%s: named twice", p.c_str());
        seen.emplace_back(st.st_dev, st.st_ino);
    }
    return 0;
}

std::string cli_numbered_name(const std::string& stem, int n) {
    std::string number = std::to_string(n);
    size_t keep = number.size() >= 8 ? 0 : 8 - number.size();
    return stem.substr(0, keep) + number;
}

// The real name in directory dir that equals name without regard to case, or "".
static std::string cli_existing_in(int dir, const std::string& name) {
    struct stat st;
    if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
    int copy = dup(dir);
    if (copy < 0) return "";
    DIR* d = fdopendir(copy);
    if (!d) {
        close(copy);
        return "";
    }
    std::string found;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

std::string cli_existing_name(const std::string& name) {
    int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return "";
    std::string found = cli_existing_in(dir, name);
    close(dir);
    return found;
}

// The temporary file being written, for the signal handler: directory and name.
static int g_temp_dir = -1;
static char g_temp_name[64];

void cli_file_remove_temp_from_signal() {
    if (g_temp_dir >= 0 && g_temp_name[0]) unlinkat(g_temp_dir, g_temp_name, 0);
}

// Settles an existing name; gives CLI_OUT_OPEN (the name to use is in out), or another outcome.
static int cli_out_settle(CliContext& ctx, CliOnExists on_exists, CliOutFile* out) {
    std::string existing = cli_existing_in(out->dir, out->base);
    if (existing.empty()) return CLI_OUT_OPEN;
    switch (on_exists) {
    case ON_EXISTS_SKIP: return CLI_OUT_SKIPPED;
    case ON_EXISTS_OVERWRITE: {
        struct stat st;
        if (fstatat(out->dir, existing.c_str(), &st, 0) == 0 && !S_ISREG(st.st_mode))
            return cli_error(ctx, CLI_OUT_FAILED, "%s: exists and is not a regular file", out->path.c_str());
        out->replaces = existing;
        return CLI_OUT_OPEN;
    }
    case ON_EXISTS_RENAME: {
        size_t dot = out->base.rfind('.');
        std::string stem = dot == std::string::npos || dot == 0 ? out->base : out->base.substr(0, dot);
        std::string ext = stem.size() == out->base.size() ? "" : out->base.substr(dot);
        for (int n = 1; n < 100000; ++n) {
            std::string candidate = cli_numbered_name(stem, n) + ext;
            if (!cli_existing_in(out->dir, candidate).empty()) continue;
            out->path = out->path.substr(0, out->path.size() - out->base.size()) + candidate;
            out->base = candidate;
            return CLI_OUT_OPEN;
        }
        return cli_error(ctx, CLI_OUT_FAILED, "%s: no free name left", out->path.c_str());
    }
    default: return cli_error(ctx, CLI_OUT_FAILED, "%s: exists (see --on-exists)", out->path.c_str());
    }
}

int cli_out_open(CliContext& ctx, const std::string& path, CliOnExists on_exists, CliOutFile* out) {
    *out = CliOutFile{};
    out->path = path;
    if (path == "-") {
        out->to_stdout = true;
        out->fd = STDOUT_FILENO;
        return CLI_OUT_OPEN;
    }
    size_t slash = path.rfind('/');
    out->base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (out->base.empty() || out->base == "." || out->base == "..")
        return cli_path_error(ctx, CLI_OUT_FAILED, path.c_str(), EISDIR);
    out->dir = openat(ctx.start_dir, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (out->dir < 0) return cli_path_error(ctx, CLI_OUT_FAILED, dir.c_str(), errno);
    struct stat st;
    if (fstatat(out->dir, out->base.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode)) {
        close(out->dir);
        out->dir = -1;
        return cli_path_error(ctx, CLI_OUT_FAILED, path.c_str(), EISDIR);
    }
    int settled = cli_out_settle(ctx, on_exists, out);
    if (settled != CLI_OUT_OPEN) {
        close(out->dir);
        out->dir = -1;
        return settled;
    }
    for (int attempt = 0; attempt < 100 && out->fd < 0; ++attempt) {
        char name[64];
        // The program's one pattern of temporary names, so that a run that was
        // killed leaves nothing that the stale-temporary removal does not find.
        std::snprintf(name, sizeof name, ".zevo47-%ld-%d.tmp", static_cast<long>(getpid()), 900000 + attempt);
        out->fd = openat(out->dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (out->fd >= 0) {
            out->temp = name;
            g_temp_dir = out->dir;
            std::snprintf(g_temp_name, sizeof g_temp_name, "%s", name);
        } else if (errno != EEXIST) {
            break;
        }
    }
    if (out->fd < 0) {
        int err = errno;
        close(out->dir);
        out->dir = -1;
        return cli_path_error(ctx, CLI_OUT_FAILED, path.c_str(), err);
    }
    return CLI_OUT_OPEN;
}

int cli_out_write(CliOutFile* out, const void* bytes, size_t n) {
    const char* p = static_cast<const char*>(bytes);
    while (n > 0) {
        ssize_t got = write(out->fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = ENOSPC;
            return -1;
        }
        p += got;
        n -= static_cast<size_t>(got);
    }
    return 0;
}

void cli_out_abandon(CliOutFile* out) {
    if (out->to_stdout) return;
    if (out->fd >= 0) close(out->fd);
    if (out->dir >= 0 && !out->temp.empty()) unlinkat(out->dir, out->temp.c_str(), 0);
    g_temp_name[0] = '\0';
    g_temp_dir = -1;
    if (out->dir >= 0) close(out->dir);
    out->fd = out->dir = -1;
}

int cli_out_commit(CliContext& ctx, CliOutFile* out) {
    if (out->to_stdout) return std::fflush(stdout) == 0 ? 0 : cli_path_error(ctx, -1, "standard output", errno);
    int err = 0;
    if (cli_interrupted()) err = EINTR;
    if (!err && fsync(out->fd) != 0) err = errno;
    if (close(out->fd) != 0 && !err) err = errno;
    out->fd = -1;
    if (!err) {
        if (!out->replaces.empty()) {
            if (renameat(out->dir, out->temp.c_str(), out->dir, out->replaces.c_str()) != 0) err = errno;
        } else if (linkat(out->dir, out->temp.c_str(), out->dir, out->base.c_str(), 0) == 0) {
            unlinkat(out->dir, out->temp.c_str(), 0);
            out->temp.clear();
        } else if (errno == EPERM || errno == ENOTSUP || errno == EXDEV || errno == EMLINK || errno == ENOSYS) {
            // A file system without hard links: a rename after a last look (as the data directory does).
            if (!cli_existing_in(out->dir, out->base).empty()) err = EEXIST;
            else if (renameat(out->dir, out->temp.c_str(), out->dir, out->base.c_str()) != 0) err = errno;
        } else {
            err = errno;   // EEXIST: the name was taken meanwhile; it stays as it is
        }
        if (!err) out->temp.clear();
    }
    cli_out_abandon(out);
    if (err == EINTR) return -1;
    return err ? cli_path_error(ctx, -1, out->path.c_str(), err) : 0;
}

int16_t cli_out_whole(CliContext& ctx, std::string* path, CliOnExists on_exists, const void* bytes, size_t n) {
    CliOutFile out;
    int opened = cli_out_open(ctx, *path, on_exists, &out);
    if (opened == CLI_OUT_SKIPPED) return R_SKIPPED;
    if (opened != CLI_OUT_OPEN) return R_NOT_ACCEPTED;
    *path = out.path;
    if (cli_out_write(&out, bytes, n) != 0) {
        int err = errno;
        cli_out_abandon(&out);
        cli_path_error(ctx, -1, path->c_str(), err);
        return err == ENOSPC || err == EDQUOT ? R_DISK_FULL : R_DISK_ERROR;
    }
    if (cli_out_commit(ctx, &out) == 0) return R_OK;
    return cli_interrupted() ? R_ABORT : R_DISK_ERROR;
}
