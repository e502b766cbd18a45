// cli_file.cpp: directories, input checks and whole-or-nothing output
// files of the command line (see cli_file.h).
#include "cli/cli_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "core/job_check.h"
#include "core/result.h"
#include "platform/dosfile.h"
#include "platform/file_type.h"

// Starting from the start directory makes a relative dir mean the same wherever an earlier call
// left the process; an absolute one is unaffected. When the chdir fails after the fchdir has
// worked, the process stands in the start directory, so the caller has nothing to undo.
int cli_enter_dir(CliContext& ctx, const char* dir) {
    if (fchdir(ctx.start_dir) != 0 || chdir(dir) != 0) return cli_path_error(ctx, -1, dir, errno);
    return 0;
}

// Splits at the last slash: "data/X.47N" enters "data" and gives "X.47N". A path that ends in a
// slash gives an empty base, which cli_out_open refuses as a directory.
int cli_enter_dir_of(CliContext& ctx, const std::string& path, std::string* base) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        *base = path;
        return fchdir(ctx.start_dir) == 0 ? 0 : cli_path_error(ctx, -1, ".", errno);
    }
    *base = path.substr(slash + 1);
    // A slash at position 0 is the root itself; cutting the path there would leave an empty
    // string, which chdir rejects.
    std::string dir = slash == 0 ? "/" : path.substr(0, slash);
    return cli_enter_dir(ctx, dir.c_str());
}

void cli_leave(CliContext& ctx) { (void)!fchdir(ctx.start_dir); }

// With a start path of "/home/u", the current directory "/home/u/data" gives "data/X.47N". The
// slash added to the prefix keeps "/home/u2" from counting as inside "/home/u". When getcwd fails,
// the bare name has to do.
std::string cli_here_path(const CliContext& ctx, const std::string& name) {
    char here[4096];
    if (!getcwd(here, sizeof here)) return name;
    std::string dir = here;
    if (dir == ctx.start_path) return name;
    if (dir.rfind(ctx.start_path + "/", 0) == 0) dir = dir.substr(ctx.start_path.size() + 1);
    return dir + "/" + name;
}

// Works on the text of the path alone, without going to the directory. From a start path of
// "/home/u", "data/X" gives the folder "/home/u/data", "X" gives "/home/u", and "/X" gives "/".
CliJobFile cli_job_file(const CliContext& ctx, const std::string& path, int16_t kind, const std::string& row_name) {
    CliJobFile f;
    size_t slash = path.rfind('/');
    f.name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string dir = slash == std::string::npos ? "" : slash == 0 ? "/" : path.substr(0, slash);
    f.dir = dir.empty() ? ctx.start_path : dir[0] == '/' ? dir : ctx.start_path + "/" + dir;
    f.kind = kind;
    f.row_name = row_name;
    return f;
}

std::string cli_input_fault(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    // The open is a trial of the permission to read, closed again at once. O_NONBLOCK keeps it
    // from waiting for a writer should a FIFO have taken the name since the stat.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    return "";
}

int cli_check_input(CliContext& ctx, const std::string& path) {
    std::string fault = cli_input_fault(path);
    if (fault.empty()) return 0;
    return cli_error(ctx, -1, "%s: %s", cli_path_text(path).c_str(), fault.c_str());
}

// Opens first and asks the descriptor afterwards, so the file that was checked is the one the
// caller gets, even if the name changes hands in between.
int cli_open_regular(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    bool known = fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        // The reason is kept in err because close may set errno itself.
        int err = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

// Device and inode together identify a file, so hard links and symbolic links to it match as well.
// A path that cannot be looked up makes the answer false, as with an output that does not exist
// yet.
bool cli_same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

JobCheckFile cli_file_identity(const std::string& path) {
    struct stat st;
    JobCheckFile file{};
    if (stat(path.c_str(), &st) == 0) file.device = static_cast<uint64_t>(st.st_dev), file.inode = static_cast<uint64_t>(st.st_ino);
    return file;
}

int cli_check_distinct(CliContext& ctx, const std::vector<std::string>& paths, const std::vector<std::string>& shown) {
    std::vector<JobCheckFile> files;
    for (const std::string& p : paths) files.push_back(cli_file_identity(p));   // the input check reports one that is not there
    int twice = job_check_named_once(files.data(), static_cast<int>(files.size()));
    if (twice < 0) return 0;
    // The result is an index into paths, since files was filled in the same order. shown may be
    // shorter or empty, and then the path itself is named.
    size_t i = static_cast<size_t>(twice);
    const std::string& name = i < shown.size() ? (shown[i] == "-" ? "standard input" : shown[i]) : paths[i];
    return cli_error(ctx, -1, "%s: named twice", name.c_str());
}

int cli_input_open(CliContext& ctx, const std::string& operand, std::string* path, bool* streamed) {
    if (cli_input_path(ctx, operand, path, streamed) != 0) return -1;
    return cli_check_input(ctx, *path);
}

// stem with number n at its end, the stem cut to keep stem_max characters.
static std::string cli_numbered_name(const std::string& stem, int n, size_t stem_max) {
    // For "COPYDISP", 12 and a limit of 8, two characters go to the number and six stay:
    // "COPYDI12". With npos as the limit, keep stays larger than any stem, so substr takes it
    // whole.
    std::string number = std::to_string(n);
    size_t keep = number.size() >= stem_max ? 0 : stem_max - number.size();
    return stem.substr(0, keep) + number;
}

std::string cli_free_name(const std::string& taken, size_t max_length, std::string* stem_out, size_t stem_max) {
    // A dot in first place starts a hidden name, not an extension: ".profile" is all stem and
    // becomes ".profile1".
    size_t dot = taken.rfind('.');
    std::string stem = dot == std::string::npos || dot == 0 ? taken : taken.substr(0, dot);
    std::string ext = stem.size() == taken.size() ? "" : taken.substr(dot);
    for (int n = 1; n < 100000000; ++n) {
        std::string numbered = cli_numbered_name(stem, n, stem_max);
        // A name that is too long is passed over before the directory is searched for it.
        if (numbered.size() + ext.size() > max_length) continue;
        if (!cli_existing_name(numbered + ext).empty()) continue;
        if (stem_out) *stem_out = numbered;
        return numbered + ext;
    }
    return "";
}

std::string cli_existing_name(const std::string& name) {
    struct stat st;
    // The exact spelling wins over one that differs in case, and usually saves the scan. lstat
    // does not follow links, so a link to a missing file still counts as a taken name.
    if (lstat(name.c_str(), &st) == 0) return name;
    DIR* d = opendir(".");
    if (!d) return "";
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

std::string cli_not_regular(const std::string& existing) {
    struct stat st;
    // stat follows links, so a link to a regular file passes. When it fails, file_type_at tells a
    // link that leads nowhere from a name that has gone.
    if (stat(existing.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode)) return "";
        if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
        return std::string("is ") + file_type_text(st.st_mode) + ", not a regular file";   // what a link leads to
    }
    const char* type = file_type_at(existing.c_str());
    if (!type) return "";   // gone meanwhile: the name is free
    return std::string("is ") + type + ", not a regular file";
}

// Settles an existing name in the current directory (the output's);
// gives CLI_OUT_OPEN (the name to use is in out), or another outcome.
// What is no regular file there is named and left as it is, whatever
// --on-exists says.
static int cli_out_settle(CliContext& ctx, CliOnExists on_exists, CliOutFile* out) {
    // The search disregards case, so existing may be spelled differently from out->base; the cases
    // below work with the real spelling.
    std::string existing = cli_existing_name(out->base);
    if (existing.empty()) return CLI_OUT_OPEN;
    std::string why = cli_not_regular(existing);
    if (!why.empty()) return cli_error(ctx, CLI_OUT_FAILED, "%s: %s", cli_path_text(out->path).c_str(), why.c_str());
    switch (on_exists) {
    case ON_EXISTS_SKIP: return CLI_OUT_SKIPPED;
    case ON_EXISTS_OVERWRITE:
        // The file replaced keeps its spelling, which the result then names.
        out->replaces = existing;
        // base is the tail of path, so cutting its length leaves the directory part:
        // "data/shot.png" over an existing "SHOT.PNG" becomes "data/SHOT.PNG". base keeps the
        // typed spelling, as cli_out_commit goes by replaces here.
        out->path = out->path.substr(0, out->path.size() - out->base.size()) + existing;
        return CLI_OUT_OPEN;
    case ON_EXISTS_RENAME: {
        // A file of this system, not a variable's: its whole name keeps, the number after it.
        std::string candidate = cli_free_name(out->base, std::string::npos, nullptr, std::string::npos);
        if (candidate.empty()) return cli_error(ctx, CLI_OUT_FAILED, "%s: no free name left", out->path.c_str());
        out->path = out->path.substr(0, out->path.size() - out->base.size()) + candidate;
        out->base = candidate;
        return CLI_OUT_OPEN;
    }
    default: return cli_error(ctx, CLI_OUT_FAILED, "%s: exists (see --on-exists)", out->path.c_str());
    }
}

// The errno of the file services' last failure (EIO for a device or an unknown one).
static int cli_dosfile_errno() { return dosfile_error() > 0 ? dosfile_error() : EIO; }

int cli_out_check_stdout(CliContext& ctx, CliOutKind kind) {
    // Under --json the output would mix with the results, so this is refused for each kind,
    // wherever standard output leads.
    if (ctx.json) return cli_error(ctx, -1, "-: standard output holds the JSON results; name a file");
    if (kind == CLI_OUT_DATA && isatty(STDOUT_FILENO) == 1)
        return cli_error(ctx, -1, "-: standard output is a terminal; name a file or use a pipe");
    return 0;
}

// On success with a file, the process is left in the output's directory, because base, temp and
// replaces are bare names there; cli_out_commit goes back itself, while after cli_out_abandon the
// caller does. On failure or a skip it is back in the start directory already.
int cli_out_open(CliContext& ctx, const std::string& path, CliOnExists on_exists, CliOutFile* out, CliOutKind kind) {
    *out = CliOutFile{};
    out->path = path;
    if (path == "-") {
        if (cli_out_check_stdout(ctx, kind) != 0) return CLI_OUT_FAILED;
        out->to_terminal = isatty(STDOUT_FILENO) == 1;
        out->kind = kind;
        out->to_stdout = true;
        out->fd = STDOUT_FILENO;
        return CLI_OUT_OPEN;
    }
    if (cli_enter_dir_of(ctx, path, &out->base) != 0) return CLI_OUT_FAILED;
    // These come from paths such as "out/", "." or "data/..", which name a directory and leave no
    // file name to write to.
    if (out->base.empty() || out->base == "." || out->base == "..") {
        cli_leave(ctx);
        return cli_path_error(ctx, CLI_OUT_FAILED, path.c_str(), EISDIR);
    }
    int settled = cli_out_settle(ctx, on_exists, out);
    if (settled != CLI_OUT_OPEN) {
        cli_leave(ctx);
        return settled;
    }
    // The platform's temporary file: the program's one name pattern, removed
    // on a signal, and seen by the file services' fault seam.
    char temp[DOSFILE_NAME_SIZE];
    // The temporary file is made only after the name is settled, so a skip or a refusal leaves
    // nothing to remove.
    out->fd = dosfile_create_temp(temp, sizeof temp);
    if (out->fd < 0) {
        int err = cli_dosfile_errno();
        cli_leave(ctx);
        return cli_path_error(ctx, CLI_OUT_FAILED, path.c_str(), err);
    }
    out->temp = temp;
    return CLI_OUT_OPEN;
}

int cli_out_write(CliOutFile* out, const void* bytes, size_t n) {
    if (out->to_stdout) {
        std::string shown;
        if (out->to_terminal) {
            // A character may be split between two calls; carry holds its first bytes until the
            // next call, and false says that more may follow. shown must outlive the write, as
            // bytes now points into it.
            shown = cli_terminal_stream(static_cast<const char*>(bytes), n, out->kind == CLI_OUT_UTF8, &out->carry, false);
            bytes = shown.data();
            n = shown.size();
        }
        if (std::fwrite(bytes, 1, n, stdout) == n) return 0;
        // fwrite can come up short without setting errno, so EIO stands in and the caller still
        // has a reason to print.
        int err = errno ? errno : EIO;
        // The caller says it; the run's last look at standard output need not say it again.
        std::clearerr(stdout);
        errno = err;
        return -1;
    }
    long got = dosfile_write(out->fd, bytes, n);
    if (got == static_cast<long>(n)) return 0;
    // A short count carries no error of its own and is taken as a full disk, which callers turn
    // into RES_DISK_FULL.
    errno = got >= 0 ? ENOSPC : cli_dosfile_errno();
    return -1;
}

// Can be called again without effect, as fd and temp are reset. cli_out_commit relies on this and
// calls it on success too, when both are already clear. Standard output is left open.
void cli_out_abandon(CliOutFile* out) {
    if (out->to_stdout) return;
    if (out->fd >= 0) dosfile_close(out->fd);
    if (!out->temp.empty()) dosfile_remove(out->temp.c_str());
    out->fd = -1;
    out->temp.clear();
}

int cli_out_commit(CliContext& ctx, CliOutFile* out) {
    if (out->to_stdout) {
        // What waited for a next piece that never came.
        std::string rest = cli_terminal_stream("", 0, out->kind == CLI_OUT_UTF8, &out->carry, true);
        // fwrite may merely have filled the buffer, so a full disk or a closed pipe may not show
        // until the flush.
        if ((!rest.empty() && std::fwrite(rest.data(), 1, rest.size(), stdout) != rest.size()) || std::fflush(stdout) != 0) {
            int err = errno;
            std::clearerr(stdout);
            return cli_path_error(ctx, -1, "standard output", err);
        }
        return 0;
    }
    int err = 0;
    // A Ctrl-C seen here stops the file before it gets its name; the temporary file is then
    // removed below.
    if (cli_interrupted()) err = EINTR;
    // The bytes go to the disk before the rename, so the name cannot come to stand for a file
    // whose content is still on its way. The close is tried even after a failure, but the first
    // error is the one reported.
    if (!err && dosfile_commit(out->fd) != 0) err = cli_dosfile_errno();
    if (dosfile_close(out->fd) != 0 && !err) err = cli_dosfile_errno();
    out->fd = -1;
    if (!err) {
        // A new name is linked in only while no file has it; a replaced one goes in one rename.
        int moved = out->replaces.empty() ? dosfile_rename_new(out->temp.c_str(), out->base.c_str())
                                          : dosfile_replace(out->temp.c_str(), out->replaces.c_str());
        // The temporary name no longer exists after the move; clearing it keeps cli_out_abandon
        // from trying to remove it.
        if (moved == 0) out->temp.clear();
        else err = cli_dosfile_errno();
    }
    cli_out_abandon(out);
    cli_leave(ctx);
    // An interruption gives -1 without a message; callers ask cli_interrupted and report
    // RES_ABORT.
    if (err == EINTR) return -1;
    return err ? cli_path_error(ctx, -1, out->path.c_str(), err) : 0;
}

int16_t cli_out_whole(CliContext& ctx, std::string* path, CliOnExists on_exists, const void* bytes, size_t n) {
    CliOutFile out;
    // The kind is left at CLI_OUT_DATA, so "-" is refused when standard output is a terminal.
    int opened = cli_out_open(ctx, *path, on_exists, &out);
    if (opened == CLI_OUT_SKIPPED) return RES_SKIPPED;
    if (opened != CLI_OUT_OPEN) return RES_NOT_ACCEPTED;
    *path = out.path;
    if (cli_out_write(&out, bytes, n) != 0) {
        // errno is read before the cleanup, whose own calls may change it. A used-up quota counts
        // as a full disk below.
        int err = errno;
        cli_out_abandon(&out);
        cli_leave(ctx);
        cli_path_error(ctx, -1, path->c_str(), err);
        return err == ENOSPC || err == EDQUOT ? RES_DISK_FULL : RES_DISK_ERROR;
    }
    if (cli_out_commit(ctx, &out) == 0) return RES_OK;
    return cli_interrupted() ? RES_ABORT : RES_DISK_ERROR;
}

// Copies what descriptor in gives into a new file in memory; gives its
// descriptor, or -1 after the complaint about shown.
static int cli_input_copy(CliContext& ctx, int in, const std::string& shown) {
    int fd = memfd_create("zevo47-input", MFD_CLOEXEC);
    if (fd < 0) return cli_path_error(ctx, -1, shown.c_str(), errno);
    char buffer[65536];
    size_t total = 0;
    for (;;) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        int err = got < 0 ? errno : 0;
        // The size is checked before the piece is stored: exactly 64 MiB passes, and one byte more
        // is refused.
        if (got > 0 && (total += static_cast<size_t>(got)) > CLI_INPUT_MAX) {
            close(fd);
            return cli_error(ctx, -1, "%s: more than %zu MiB, more than any file this program reads", shown.c_str(),
                             CLI_INPUT_MAX >> 20);
        }
        // write may take only part of a piece, so it goes on from done until the whole piece is
        // stored; an interrupted call is simply repeated.
        for (ssize_t done = 0; !err && done < got;) {
            ssize_t put = write(fd, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno != EINTR) err = errno;
            if (put > 0) done += put;
        }
        if (err) {
            close(fd);
            return cli_path_error(ctx, -1, shown.c_str(), err);
        }
        // Zero bytes from read is the end of the input; an empty input gives an empty file, not an
        // error.
        if (got == 0) return fd;
    }
}

int cli_input_path(CliContext& ctx, const std::string& operand, std::string* path, bool* streamed) {
    *path = operand;
    if (streamed) *streamed = false;
    bool dash = operand == "-";
    struct stat st;
    // A path that cannot be looked up also returns 0 here; cli_input_open leaves the complaint to
    // cli_check_input.
    if (!dash && (stat(operand.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode))) return 0;   // a file is read by its name
    if (streamed) *streamed = true;
    // Standard input is at its end after the first copy, so a second "-" gets the path of that
    // copy.
    if (dash && !ctx.stdin_copy.empty()) {
        *path = ctx.stdin_copy;
        return 0;
    }
    int in = dash ? STDIN_FILENO : open(operand.c_str(), O_RDONLY | O_CLOEXEC);   // a FIFO's open waits for its writer, as cat's
    if (in < 0) return cli_path_error(ctx, -1, operand.c_str(), errno);
    int fd = cli_input_copy(ctx, in, dash ? "standard input" : operand);
    // Standard input was not opened here and is left open; the FIFO's descriptor is no longer
    // needed once its content is copied.
    if (!dash) close(in);
    if (fd < 0) return -1;
    // The descriptor stays open for the run: its path is how the readers find it.
    *path = "/proc/self/fd/" + std::to_string(fd);
    if (dash) ctx.stdin_copy = *path;
    return 0;
}
