// cli_varfile.cpp: reading and checking one variable file (see cli_varfile.h).
//
// var_check_image decides and names the first rule the file breaks; the
// checks before a job are the core's (core/job_check.h).
#include "cli/cli_varfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/cli_command.h"
#include "cli/cli_file.h"
#include "core/naming.h"
#include "core/result.h"
#include "platform/ascii.h"

FileKind cli_kind_of_extension(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() != dot + 4) return -1;
    if (name[dot + 1] != '4' || name[dot + 2] != '7') return -1;
    char letter = ascii_upper(name[dot + 3]);
    for (FileKind k = 0; k < KIND_LCD; ++k)
        if (kind_letter(k) == letter) return k;
    return -1;
}

bool cli_is_varfile_name(const std::string& name) { return cli_kind_of_extension(name) >= 0; }

int cli_group_name_check(const CliContext& ctx, const std::string& path) {
    std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (cli_kind_of_extension(base) == KIND_GROUP && naming_is_prompt_name(base.substr(0, base.rfind('.')).c_str()))
        return 0;
    return cli_usage(ctx, "%s: a group file's name is %s, then .47G", path.c_str(), NAMING_PROMPT_RULE);
}

// The first broken rule of the image (through the character set's map), or "" when the image is valid.
static std::string cli_varfile_reason(const std::vector<uint8_t>& image) {
    VarCheck why;
    if (var_check_image(image.data(), image.size(), &why) == RES_OK) return "";
    char text[160];
    return cli_calc_text(var_check_text(why, text, sizeof text));
}

// Fills the variables of a valid image (through the job-row index of the data section).
static void cli_varfile_index(CliVarFile* out) {
    uint16_t length = var_word(out->image.data() + VF_LENGTH);
    JobRows table;
    CoreContext cx{nullptr, nullptr, &table};
    int16_t rows = varfile_index_section(cx, out->image.data() + VF_DATA, length);
    for (int i = 0; i < rows; ++i) out->variables.push_back({table.row[i].name, table.row[i].kind});
    // A backup's one entry has no name of its own.
    if (!out->variables.empty() && out->variables[0].kind == KIND_BACKUP && out->variables[0].name.empty())
        out->variables[0].name = "BACKUP";
}

int cli_varfile_read(const std::string& path, CliVarFile* out) { return cli_varfile_read_at(AT_FDCWD, path, out); }

int cli_varfile_read_at(int dir_fd, const std::string& path, CliVarFile* out) {
    *out = CliVarFile{};
    int fd = openat(dir_fd, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int err = errno;
        close(fd);
        return err;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    // A file past the buffer is refused unread beyond what tells so.
    size_t want = static_cast<size_t>(st.st_size) < DATA_BUFFER_SIZE ? static_cast<size_t>(st.st_size) : DATA_BUFFER_SIZE;
    out->image.resize(want);
    size_t got = 0;
    while (got < want) {
        ssize_t r = read(fd, out->image.data() + got, want - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            int err = errno;
            close(fd);
            return err;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    close(fd);
    out->image.resize(got);
    std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    out->kind = cli_kind_of_extension(base);
    out->reason = cli_varfile_reason(out->image);
    out->valid = out->reason.empty();
    if (out->image.size() > VF_DATA) {
        const char* c = reinterpret_cast<const char*>(out->image.data() + VF_COMMENT);
        out->comment.assign(c, strnlen(c, COMMENT_SIZE));
        // The field is padded with blanks (as comment writes it) or NULs alike: neither is the comment's.
        while (!out->comment.empty() && out->comment.back() == ' ') out->comment.pop_back();
    }
    if (!out->valid) return 0;
    if (out->kind != KIND_GROUP) out->kind = kind_of_type(out->image[VF_FIRST_TYPE]);
    cli_varfile_index(out);
    // A file without a variable file's extension (standard input, a pipe)
    // is known by its contents alone: more than one variable is a group.
    if (cli_kind_of_extension(base) < 0 && out->variables.size() > 1) out->kind = KIND_GROUP;
    return 0;
}

// The complaint about a file that cannot go, as the purpose says it.
static void cli_varfile_refused(CliContext& ctx, const JobCheck& check, JobCheckFault fault, const std::string& path) {
    const std::string kind = cli_trimmed(kind_label(check.kind));
    switch (fault) {
    case JOB_CHECK_INVALID: {
        char text[160];
        cli_error(ctx, -1, "%s: %s", path.c_str(), cli_calc_text(var_check_text(check.why, text, sizeof text)).c_str());
        break;
    }
    case JOB_CHECK_EXTENSION:
        cli_error(ctx, -1, "%s: the extension does not match the file's contents (%s)", path.c_str(), kind.c_str());
        break;
    case JOB_CHECK_NO_MEMBER: cli_error(ctx, -1, "%s: a %s file cannot go into a group", path.c_str(), kind.c_str()); break;
    case JOB_CHECK_RANGE_TWICE:
        cli_error(ctx, -1, check.purpose == JOB_CHECK_GROUP ? "%s: a group holds one range of each kind"
                                                             : "%s: one range of each kind can be sent",
                  path.c_str());
        break;
    case JOB_CHECK_OK: break;
    }
}

int16_t cli_varfile_check(CliContext& ctx, JobCheck& check, const std::string& operand, CliVarFile* var,
                          std::string* read) {
    std::string from = operand;
    bool streamed = false;
    if ((read ? cli_input_open(ctx, operand, &from, &streamed) : cli_check_input(ctx, operand)) != 0)
        return RES_CANNOT_OPEN;
    if (read) *read = from;
    if (int err = cli_varfile_read(from, var)) return cli_path_error(ctx, -1, operand.c_str(), err), RES_CANNOT_OPEN;
    std::string base = operand.substr(operand.rfind('/') == std::string::npos ? 0 : operand.rfind('/') + 1);
    JobCheckFile file;
    file.image = var->image.data();
    file.size = var->image.size();
    file.extension = cli_kind_of_extension(base);
    file.nameless = streamed;
    JobCheckFault fault = job_check_file(check, file);
    if (fault == JOB_CHECK_OK) return RES_OK;
    cli_varfile_refused(ctx, check, fault, operand);
    return RES_INVALID_FILE;
}

bool cli_varfile_check_all(CliContext& ctx, JobCheckFor purpose, const std::vector<std::string>& operands,
                           std::vector<std::string>* paths, std::vector<CliVarFile>* vars) {
    JobCheck check;
    check.purpose = purpose;
    for (const std::string& operand : operands) {
        CliVarFile var;
        std::string path;
        if (cli_varfile_check(ctx, check, operand, &var, &path) != RES_OK) return false;
        vars->push_back(std::move(var));
        paths->push_back(path);
    }
    return cli_check_distinct(ctx, *paths, operands) == 0;
}
