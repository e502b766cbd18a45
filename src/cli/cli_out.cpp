// cli_out.cpp: the messages, result lines and shared settings of the
// command line (see cli_command.h).
//
// Every calculator character that reaches the terminal passes through the
// character set's map to Unicode; paths of this system are shown as given.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/cli_command.h"
#include "cli/cli_file.h"
#include "core/result.h"
#include "core/varfile.h"
#include "platform/charset.h"
#include "platform/dosfile.h"

static bool g_progress_shown = false;
static std::string g_progress_text;   // what the line shows while g_progress_shown

void cli_progress(const CliContext& ctx, const char* text) {
    if (!ctx.progress) return;
    if (g_progress_shown && g_progress_text == text) return;   // it shows that already
    std::fprintf(stderr, "\r\033[K%s", text);
    std::fflush(stderr);
    g_progress_shown = true;
    g_progress_text = text;
}

void cli_progress_clear() {
    if (!g_progress_shown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    g_progress_shown = false;
}

// A message names paths as the user gave them; a byte of a name that is no
// UTF-8 text, or a control character, goes through the character set's map
// like every other byte bound for the terminal.
static void cli_vmessage(const CliContext& ctx, const char* format, va_list ap) {
    cli_progress_clear();
    std::fflush(stdout);
    va_list again;
    va_copy(again, ap);
    int n = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, ap);
    std::string shown = cli_terminal_text(text);
    std::fprintf(stderr, "zevo47 %s: %s\n", ctx.command->word, shown.c_str());
    ctx.tally.messages.push_back(shown);
}

int cli_error(const CliContext& ctx, int status, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    cli_vmessage(ctx, format, ap);
    va_end(ap);
    return status;
}

int cli_usage(const CliContext& ctx, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    cli_vmessage(ctx, format, ap);
    va_end(ap);
    std::fprintf(stderr, "Usage: zevo47 %s%s%s\nTry 'zevo47 %s --help'.\n", ctx.command->word,
                 ctx.command->synopsis[0] ? " " : "", ctx.command->synopsis, ctx.command->word);
    return CLI_USAGE;
}

int cli_path_error(const CliContext& ctx, int status, const char* path, int errno_value) {
    return cli_error(ctx, status, "%s: %s", cli_path_text(path).c_str(), std::strerror(errno_value));
}

std::string cli_calc_text(const uint8_t* codes, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += charset_utf8(codes[i]);
    return out;
}

std::string cli_calc_text(const char* codes) {
    return cli_calc_text(reinterpret_cast<const uint8_t*>(codes), std::strlen(codes));
}

// The length of the UTF-8 character at s[i] that is no control character,
// or 0 when none starts there.
static size_t cli_utf8_char(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return 0;
    int more = c < 0x80 ? 0 : (c >= 0xC2 && c <= 0xDF) ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : -1;
    if (more < 0 || i + static_cast<size_t>(more) >= s.size()) return 0;
    for (int k = 1; k <= more; ++k)
        if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return 0;
    return static_cast<size_t>(more) + 1;
}

// True when s is UTF-8 text without control characters.
static bool cli_is_utf8_text(const std::string& s) {
    for (size_t i = 0, n; i < s.size(); i += n)
        if ((n = cli_utf8_char(s, i)) == 0) return false;
    return true;
}

std::string cli_terminal_text(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        size_t n = cli_utf8_char(s, i);
        if (n == 0) {
            out += charset_utf8(static_cast<uint8_t>(s[i]));
            n = 1;
        } else {
            out.append(s, i, n);
        }
        i += n;
    }
    return out;
}

std::string cli_path_text(const std::string& path) { return cli_is_utf8_text(path) ? path : cli_calc_text(path.c_str()); }

std::string cli_trimmed(const char* text) {
    std::string s(text);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

std::string cli_json_string(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A JSON string, or null for "".
static std::string cli_json_or_null(const std::string& s) { return s.empty() ? "null" : cli_json_string(s); }

void cli_result(CliContext& ctx, const CliResult& r) {
    std::string word = r.word.empty() ? cli_trimmed(result_word(r.code)) : r.word;
    cli_progress_clear();
    std::string shown_path = cli_path_text(r.path);
    // A file that could not be stored: the system's reason, with its path (else the name).
    if (r.code == RES_DISK_FULL)
        cli_error(ctx, CLI_NOT_DONE, "%s: %s", (r.path.empty() ? r.name : shown_path).c_str(), std::strerror(ENOSPC));
    if (ctx.json) {
        std::string o = "{\"type\": \"result\", \"command\": " + cli_json_string(ctx.command->word);
        o += ", \"name\": " + cli_json_string(r.name) + ", \"kind\": " + cli_json_or_null(r.kind);
        o += ", \"status\": " + cli_json_string(word) + ", \"code\": " + std::to_string(r.code);
        o += ", \"path\": " + cli_json_or_null(shown_path);
        o += ", \"bytes\": " + (r.bytes < 0 ? std::string("null") : std::to_string(r.bytes));
        std::printf("%s%s}\n", o.c_str(), r.json_more.c_str());
    } else if (!r.plain.empty()) {
        std::fputs(r.plain.c_str(), stdout);
    } else {
        std::string line = r.name;
        for (const std::string* part : {&r.kind, static_cast<const std::string*>(&word)})
            if (!part->empty()) line += (line.empty() ? "" : " ") + *part;
        if (!shown_path.empty() && shown_path != r.name) line += " " + shown_path;
        std::printf("%s\n", line.c_str());
    }
    if (r.at_once) std::fflush(stdout);
    ++ctx.tally.results;
    if (r.code == RES_OK) ++ctx.tally.done;
    ++ctx.tally.words[word];
    if (r.code != RES_OK && r.judges_run) ctx.status = CLI_NOT_DONE;
}

// A standard result line of the parts given.
static void cli_result_of(CliContext& ctx, std::string name, std::string kind, int16_t code, const std::string& path,
                          long long bytes) {
    CliResult r;
    r.name = std::move(name);
    r.kind = std::move(kind);
    r.code = code;
    r.path = path;
    r.bytes = bytes;
    cli_result(ctx, r);
}

void cli_result_line(CliContext& ctx, const char* name, int16_t kind, int16_t result, const std::string& path,
                     long long bytes) {
    cli_result_of(ctx, cli_calc_text(name), cli_trimmed(kind_label(kind)), result, path, bytes);
}

void cli_result_path_line(CliContext& ctx, const std::string& path, int16_t kind, int16_t result, long long bytes) {
    cli_result_of(ctx, cli_path_text(path), cli_trimmed(kind_label(kind)), result, path, bytes);
}

void cli_result_label_line(CliContext& ctx, const std::string& name, const char* label, int16_t result,
                           const std::string& path, long long bytes) {
    cli_result_of(ctx, name, label ? label : "", result, path, bytes);
}

std::string cli_path_join(const std::string& dir, const std::string& file) {
    if (dir.empty() || dir == ".") return "./" + file;
    return dir.back() == '/' ? dir + file : dir + "/" + file;
}

long long cli_file_bytes(const CliContext& ctx, const std::string& path) {
    struct stat st;
    if (path.empty() || path == "-" || fstatat(ctx.start_dir, path.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

void cli_explain_store(const CliContext& ctx, const std::string& dir, const char* file, int16_t result) {
    if (result != RES_CANNOT_OPEN) return;
    // What stands at the name, as it is spelled on disk.
    std::string real = cli_existing_name(file);
    std::string why = real.empty() ? "" : cli_not_regular(real);
    std::string shown = cli_path_text((dir.empty() || dir == "." ? "" : dir + "/") + (why.empty() ? file : real));
    if (!why.empty()) {
        cli_error(ctx, CLI_NOT_DONE, "%s: %s", shown.c_str(), why.c_str());
    } else if (dosfile_is_device_name(file)) {
        cli_error(ctx, CLI_NOT_DONE, "%s: the name of a DOS device, which no file may have", shown.c_str());
    } else if (dosfile_error() > 0) {
        cli_error(ctx, CLI_NOT_DONE, "%s: %s", shown.c_str(), std::strerror(dosfile_error()));
    }
}

int cli_config(CliContext& ctx, const CliConfig** out) {
    if (!ctx.config_loaded) {
        char error[512] = "";
        // --settings is the start directory's (cli_args_locate made it absolute).
        int loaded = ctx.host->load_config(ctx.args.value("settings"), &ctx.config, error, sizeof error);
        if (loaded == -2) {
            // Refused as the full-screen program refuses it; nothing has been opened yet.
            cli_error(ctx, CLI_USAGE, "%s", error);
            std::exit(CLI_USAGE);
        }
        if (loaded != 0) {
            cli_error(ctx, CLI_NOT_DONE, "%s", error);
            return -1;
        }
        ctx.config_loaded = true;
    }
    *out = &ctx.config;
    return 0;
}

int cli_on_exists(CliContext& ctx, CliOnExists* out) {
    static const struct {
        const char* word;
        CliOnExists value;
    } words[] = {{"fail", ON_EXISTS_FAIL}, {"skip", ON_EXISTS_SKIP}, {"overwrite", ON_EXISTS_OVERWRITE},
                 {"rename", ON_EXISTS_RENAME}};
    const char* given = ctx.args.value("on-exists");
    *out = ON_EXISTS_FAIL;
    if (!given) return 0;
    for (const auto& w : words) {
        if (std::strcmp(given, w.word) == 0) {
            *out = w.value;
            return 0;
        }
    }
    cli_usage(ctx, "--on-exists takes fail, skip, overwrite or rename, not '%s'", given);
    return -1;
}
