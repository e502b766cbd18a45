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
    // A device, printer or settings file named relative is spelled as it was typed.
    std::string shown = cli_terminal_text(ctx.args.as_typed(text));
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

// The length of the well-formed UTF-8 character at s[i] (no overlong
// form, no surrogate, nothing past U+10FFFF) with its code point in *cp;
// 0 when none starts there (a stray byte, or a character cut off by the
// end of s).
static size_t cli_utf8_decode(const char* s, size_t size, size_t i, uint32_t* cp) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) return *cp = c, 1;
    size_t more;
    unsigned char low = 0x80, high = 0xBF;   // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) more = 1;
    else if (c >= 0xE0 && c <= 0xEF) more = 2, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) more = 3, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    if (i + more >= size) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    uint32_t u = c & (0x3F >> more);
    for (size_t k = 1; k <= more; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        u = u << 6 | (byte(i + k) & 0x3F);
    }
    *cp = u;
    return more + 1;
}

// True when s[i..size) is the beginning of a well-formed UTF-8 character
// that goes on past size.
static bool cli_utf8_begun(const char* s, size_t size, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (length == 0 || size - i >= length) return false;
    std::string whole(s + i, size - i);
    // Completed with the least continuation bytes that its second byte allows, it must decode.
    while (whole.size() < length) whole += whole.size() == 1 && (c == 0xE0 || c == 0xF0) ? (c == 0xE0 ? '\xA0' : '\x90') : '\x80';
    uint32_t cp;
    return cli_utf8_decode(whole.data(), whole.size(), 0, &cp) == length;
}

// True for a control character: C0, DEL and C1 (U+0080..U+009F, which
// some terminals obey as well).
static bool cli_is_control(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

// The length of the printable UTF-8 character at s[i], or 0 when none
// starts there (a control character, a stray byte).
static size_t cli_utf8_char(const char* s, size_t size, size_t i) {
    uint32_t cp;
    size_t n = cli_utf8_decode(s, size, i, &cp);
    return n && !cli_is_control(cp) ? n : 0;
}

// True when s is UTF-8 text without control characters.
static bool cli_is_utf8_text(const std::string& s) {
    for (size_t i = 0, n; i < s.size(); i += n)
        if ((n = cli_utf8_char(s.data(), s.size(), i)) == 0) return false;
    return true;
}

bool cli_is_utf8(const std::string& s) {
    uint32_t cp;
    for (size_t i = 0, n; i < s.size(); i += n)
        if ((n = cli_utf8_decode(s.data(), s.size(), i, &cp)) == 0) return false;
    return true;
}

std::string cli_terminal_text(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        size_t n = cli_utf8_char(s.data(), s.size(), i);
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

std::string cli_terminal_stream(const char* bytes, size_t n, bool utf8, std::string* carry, bool last) {
    std::string in = *carry;
    in.append(bytes, n);
    carry->clear();
    std::string out;
    for (size_t i = 0; i < in.size();) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        size_t left = in.size() - i;
        // A line end or a character that the next piece may complete waits for it.
        bool cut = !last && ((c == '\r' && left == 1) || (utf8 && cli_utf8_begun(in.data(), in.size(), i)));
        if (cut) {
            *carry = in.substr(i);
            break;
        }
        size_t k = 0;
        if (c == '\n' || c == '\t' || (c == '\r' && left > 1 && in[i + 1] == '\n')) k = 1;
        else if (utf8) k = cli_utf8_char(in.data(), in.size(), i);
        else if (c >= 0x20 && c < 0x7F) k = 1;
        if (k > 0) {
            out.append(in, i, k);
            i += k;
        } else {
            out += charset_utf8(c);
            ++i;
        }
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
    static const char* const replacement = "\xEF\xBF\xBD";   // U+FFFD for a byte that is no UTF-8
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t n = cli_utf8_decode(s.data(), s.size(), i, &cp);
        if (n == 0) {
            out += replacement;
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (cp == '\n' || cp == '\t' || cp == '\r') {
            out += cp == '\n' ? "\\n" : cp == '\t' ? "\\t" : "\\r";
        } else if (cli_is_control(cp)) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(cp));
            out += esc;
        } else {
            out.append(s, i, n);
        }
        i += n;
    }
    return out + "\"";
}

// The bytes of s in base64 (RFC 4648, with padding).
static std::string cli_base64(const std::string& s) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < s.size(); i += 3) {
        uint32_t v = static_cast<unsigned char>(s[i]) << 16;
        if (i + 1 < s.size()) v |= static_cast<unsigned char>(s[i + 1]) << 8;
        if (i + 2 < s.size()) v |= static_cast<unsigned char>(s[i + 2]);
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += i + 1 < s.size() ? digits[v >> 6 & 63] : '=';
        out += i + 2 < s.size() ? digits[v & 63] : '=';
    }
    return out;
}

std::string cli_json_member(const char* key, const std::string& value) {
    return std::string(", ") + cli_json_string(key) + ": " + value;
}

std::string cli_json_object(const std::string& members) {
    // The first member's ", " is no part of the object.
    std::string out = "{";
    out.append(members, members.compare(0, 2, ", ") == 0 ? 2 : 0, std::string::npos);
    return out + "}";
}

std::string cli_json_list(const std::vector<std::string>& values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + values[i];
    return out + "]";
}

std::string cli_json_name_member(const char* key, const std::string& value) {
    std::string out = cli_json_member(key, cli_json_string(value));
    if (!cli_is_utf8(value))
        out += cli_json_member((std::string(key) + "_base64").c_str(), cli_json_string(cli_base64(value)));
    return out;
}

// A JSON string, or null for "".
static std::string cli_json_or_null(const std::string& s) { return s.empty() ? "null" : cli_json_string(s); }

// True when this run has said text already (a message is said once).
static bool cli_said(const CliContext& ctx, const std::string& text) {
    for (const std::string& m : ctx.tally.messages)
        if (m == text) return true;
    return false;
}

void cli_result(CliContext& ctx, const CliResult& given) {
    // A printer file named relative is named as it was typed (relative to the start directory, as every path).
    CliResult r = given;
    r.path = ctx.args.as_typed(r.path);
    std::string word = r.word.empty() ? cli_trimmed(result_word(r.code)) : r.word;
    cli_progress_clear();
    std::string shown_name = cli_path_text(r.name), shown_path = cli_path_text(r.path);
    // A file that could not be stored: the system's reason, with its path
    // (else the name), once: the write that failed, or an earlier result of
    // the same file, may have said it already. A path that was only read
    // (a group's member) is not the one that could not be stored.
    if (r.code == RES_DISK_FULL && r.path_written) {
        std::string text = cli_terminal_text((r.path.empty() ? shown_name : shown_path) + ": " + std::strerror(ENOSPC));
        if (!cli_said(ctx, text)) cli_error(ctx, CLI_NOT_DONE, "%s", text.c_str());
    }
    FILE* out = ctx.results_on_stderr ? stderr : stdout;
    if (ctx.json) {
        std::string o = cli_json_member("type", "\"result\"") + cli_json_member("command", cli_json_string(ctx.command->word));
        o += cli_json_name_member("name", r.name) + cli_json_member("kind", cli_json_or_null(r.kind));
        o += cli_json_member("status", cli_json_string(word)) + cli_json_member("code", std::to_string(r.code));
        o += r.path.empty() ? cli_json_member("path", "null") : cli_json_name_member("path", r.path);
        o += cli_json_member("bytes", r.bytes < 0 ? std::string("null") : std::to_string(r.bytes));
        std::fprintf(out, "%s\n", cli_json_object(o + r.json_more).c_str());
    } else if (!r.plain.empty()) {
        std::fputs(r.plain.c_str(), out);
    } else {
        std::string line = shown_name;
        for (const std::string* part : {&r.kind, &word})
            if (!part->empty()) line += (line.empty() ? "" : " ") + *part;
        if (!r.path.empty() && r.path != r.name) line += " " + shown_path;
        std::fprintf(out, "%s\n", line.c_str());
    }
    if (r.at_once) std::fflush(out);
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
    cli_result_of(ctx, path, cli_trimmed(kind_label(kind)), result, path, bytes);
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
            // Refused as the full-screen program refuses it.
            cli_error(ctx, CLI_USAGE, "%s", error);
            return -2;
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
