// cli_args.cpp: reading argv by an option table, and the help made from it
// (see cli_args.h).
//
// getopt_long does the reading, in its mode that hands back the operands
// in order (optstring "-:"), with its own messages off: a mistake is said
// here, by the table's names. Under CLI_PARSE_WORDS the arguments that only
// look like options are set aside as operands before getopt sees them.
#include "cli/cli_args.h"

#include <getopt.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/cli_command.h"
#include "platform/net_address.h"

enum : int { CLI_ARGS_LONG = 0x100 };   // getopt_long's code of the table's entry i is CLI_ARGS_LONG + i

bool CliArgs::has(const char* name) const {
    for (const auto& o : options)
        if (o.first == name) return true;
    return false;
}

const char* CliArgs::value(const char* name) const {
    const char* found = nullptr;
    for (const auto& o : options)
        if (o.first == name) found = o.second.c_str();
    return found;
}

long CliArgs::number(const char* name, long fallback) const {
    const char* v = value(name);
    return v ? std::strtol(v, nullptr, 10) : fallback;
}

std::string CliArgs::as_typed(const std::string& text) const {
    std::string out = text;
    auto in_path = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-", c); };
    for (const auto& l : located) {
        for (size_t at = 0; (at = out.find(l.first, at)) != std::string::npos;) {
            // Only where a path starts: the absolute name is the start directory's and the typed one.
            if (at > 0 && in_path(out[at - 1])) {
                ++at;
                continue;
            }
            out.replace(at, l.first.size(), l.second);
            at += l.second.size();
        }
    }
    return out;
}

// The entry of the table with the short name letter, or -1.
static int cli_args_short(const CliOptionDesc* table, int count, int letter) {
    for (int i = 0; i < count; ++i)
        if (letter && table[i].short_name == letter) return i;
    return -1;
}

// The entries whose long name starts with the length bytes of name (an
// exact name alone when there is one).
static std::vector<int> cli_args_long(const CliOptionDesc* table, int count, const char* name, size_t length) {
    std::vector<int> found;
    for (int i = 0; i < count; ++i) {
        if (std::strncmp(table[i].name, name, length) != 0) continue;
        if (std::strlen(table[i].name) == length) return {i};
        found.push_back(i);
    }
    return found;
}

bool cli_args_takes_next(const CliOptionDesc* table, int count, const char* arg) {
    if (arg[0] != '-' || arg[1] == '\0') return false;
    if (arg[1] == '-') {
        if (std::strchr(arg, '=') || arg[2] == '\0') return false;
        std::vector<int> found = cli_args_long(table, count, arg + 2, std::strlen(arg + 2));
        return found.size() == 1 && table[found[0]].type != CLI_FLAG;
    }
    for (const char* p = arg + 1; *p; ++p) {
        int i = cli_args_short(table, count, static_cast<unsigned char>(*p));
        if (i < 0) return false;
        if (table[i].type != CLI_FLAG) return p[1] == '\0';   // the rest of a bundle is the value
    }
    return false;
}

// True when arg is a bundle of the table's short options ("-qh", "-oOUT").
static bool cli_args_is_bundle(const CliOptionDesc* table, int count, const char* arg) {
    for (const char* p = arg + 1; *p; ++p) {
        int i = cli_args_short(table, count, static_cast<unsigned char>(*p));
        if (i < 0) return false;
        if (table[i].type != CLI_FLAG) return true;
    }
    return true;
}

// "--name" or "-n" of an entry, for messages.
static std::string cli_args_flag_name(const CliOptionDesc& d, bool as_short) {
    return as_short && d.short_name ? std::string("-") + d.short_name : std::string("--") + d.name;
}

// Checks a value by its entry's type; gives the value to keep, or sets error.
static bool cli_args_check(const CliOptionDesc& d, const std::string& shown, const char* value, std::string* kept,
                           std::string* error) {
    *kept = value;
    switch (d.type) {
    case CLI_LOCATION:
        if (value[0] != '\0') return true;
        *error = shown + " needs a value";
        return false;
    case CLI_NUMBER: {
        const char* digits = value + (value[0] == '-');
        char* end;
        errno = 0;
        long v = std::strtol(value, &end, 10);
        if (std::isdigit(static_cast<unsigned char>(digits[0])) && *end == '\0' && errno == 0 && v >= d.min && v <= d.max)
            return true;
        *error = shown + " takes a whole number from " + std::to_string(d.min) + " to " + std::to_string(d.max) + ", not '" +
                 cli_terminal_text(value) + "'";
        return false;
    }
    case CLI_CHOICE: {
        std::string words = d.choices, listed;
        std::vector<std::string> each;
        for (size_t at = 0; at <= words.size();) {
            size_t bar = std::min(words.find('|', at), words.size());
            each.push_back(words.substr(at, bar - at));
            at = bar + 1;
        }
        for (const std::string& w : each)
            if (strcasecmp(w.c_str(), value) == 0) return *kept = w, true;
        for (size_t i = 0; i < each.size(); ++i)
            listed += (i == 0 ? "" : i + 1 == each.size() ? " or " : ", ") + each[i];
        *error = shown + " takes " + listed + ", not '" + cli_terminal_text(value) + "'";
        return false;
    }
    default: return true;
    }
}

// The complaint about an argument that is no option of the table, with
// the option meant when it looks like a typing mistake.
static std::string cli_args_unknown(const CliOptionDesc* table, int count, const std::string& arg) {
    std::string shown = cli_terminal_text(arg);
    if (arg.compare(0, 2, "--") != 0) return "unknown option " + shown;
    std::string name = arg.substr(2, arg.find('=') == std::string::npos ? std::string::npos : arg.find('=') - 2);
    std::vector<int> found = cli_args_long(table, count, name.c_str(), name.size());
    if (found.size() > 1) {
        std::string which;
        for (size_t i = 0; i < found.size(); ++i)
            which += (i == 0 ? "" : i + 1 == found.size() ? " or " : ", ") + std::string("--") + table[found[i]].name;
        return "option " + shown + " is ambiguous: " + which;
    }
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(std::string("--") + table[i].name);
    std::string meant = cli_args_suggest("--" + name, names);
    return "unknown option " + shown + (meant.empty() ? "" : "; did you mean " + meant + "?");
}

// Sets aside (into words, with their places) the arguments that only look
// like options; gives what getopt is to read, and each one's place in argv.
static std::vector<char*> cli_args_sift(const CliOptionDesc* table, int count, int argc, char* const* argv, int first,
                                        CliParseMode mode, std::vector<int>* places,
                                        std::vector<std::pair<int, std::string>>* words) {
    std::vector<char*> kept{argv[0]};
    places->push_back(0);
    bool value_next = false, options_done = false;
    for (int i = first; i < argc; ++i) {
        char* arg = argv[i];
        bool looks = arg[0] == '-' && arg[1] != '\0' && arg[1] != '-';
        if (mode == CLI_PARSE_WORDS && looks && !value_next && !options_done && !cli_args_is_bundle(table, count, arg)) {
            words->emplace_back(i, arg);
            continue;
        }
        if (!value_next && std::strcmp(arg, "--") == 0) options_done = true;
        value_next = !value_next && !options_done && cli_args_takes_next(table, count, arg);
        kept.push_back(arg);
        places->push_back(i);
    }
    kept.push_back(nullptr);
    return kept;
}

// The getopt_long tables of the table: optstring and long options.
static void cli_args_getopt_tables(const CliOptionDesc* table, int count, std::string* shorts, std::vector<option>* longs) {
    *shorts = "-:";
    for (int i = 0; i < count; ++i) {
        const CliOptionDesc& d = table[i];
        if (d.short_name) *shorts += std::string(1, d.short_name) + (d.type == CLI_FLAG ? "" : ":");
        longs->push_back(option{d.name, d.type == CLI_FLAG ? no_argument : required_argument, nullptr, CLI_ARGS_LONG + i});
    }
    longs->push_back(option{nullptr, 0, nullptr, 0});
}

int cli_args_parse(const CliOptionDesc* table, int count, int argc, char* const* argv, int first, CliParseMode mode,
                   CliArgs* out, std::string* error) {
    std::vector<int> places;
    std::vector<std::pair<int, std::string>> operands;   // place in argv, text
    std::vector<char*> args = cli_args_sift(table, count, argc, argv, first, mode, &places, &operands);
    std::string shorts;
    std::vector<option> longs;
    cli_args_getopt_tables(table, count, &shorts, &longs);
    int n = static_cast<int>(args.size()) - 1;
    opterr = 0;
    optind = 0;   // a fresh start of getopt's own state
    for (;;) {
        int code = getopt_long(n, args.data(), shorts.c_str(), longs.data(), nullptr);
        if (code == -1) break;
        if (code == 1) {   // an operand; getopt has gone past it
            operands.emplace_back(places[static_cast<size_t>(optind - 1)], optarg);
            continue;
        }
        if (code == '?' || code == ':') {
            int i = optopt >= CLI_ARGS_LONG ? optopt - CLI_ARGS_LONG : cli_args_short(table, count, optopt);
            bool as_short = optopt > 0 && optopt < CLI_ARGS_LONG;
            if (code == ':' && i >= 0) *error = cli_args_flag_name(table[i], as_short) + " needs a value";
            else if (i >= 0 && !as_short) *error = cli_args_flag_name(table[i], false) + " takes no value";
            else if (as_short) *error = "unknown option -" + cli_terminal_text(std::string(1, static_cast<char>(optopt)));
            else *error = cli_args_unknown(table, count, args[static_cast<size_t>(optind - 1)]);
            return -1;
        }
        int i = code >= CLI_ARGS_LONG ? code - CLI_ARGS_LONG : cli_args_short(table, count, code);
        const CliOptionDesc& d = table[i];
        std::string kept;
        if (d.type != CLI_FLAG && !cli_args_check(d, cli_args_flag_name(d, code < CLI_ARGS_LONG), optarg, &kept, error))
            return -1;
        out->options.emplace_back(d.name, kept);
    }
    // getopt stops after "--": what follows it is operands, in order.
    int dashes = -1;   // the place of "--" in argv
    if (optind > 1 && optind - 1 < n && std::strcmp(args[static_cast<size_t>(optind - 1)], "--") == 0)
        dashes = places[static_cast<size_t>(optind - 1)];
    for (int k = optind; k < n; ++k) operands.emplace_back(places[static_cast<size_t>(k)], args[static_cast<size_t>(k)]);
    std::stable_sort(operands.begin(), operands.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t before = out->operands.size();
    for (const auto& o : operands) {
        if (dashes < 0 || o.first < dashes) ++before;
        out->operands.push_back(o.second);
    }
    out->before_dashes = before;
    return 0;
}

std::string cli_args_locate(const std::string& value, const std::string& base) {
    if (value.empty() || value[0] == '/' || value[0] == '|' || net_address_kind(value.c_str()) != NET_NONE) return value;
    return base + "/" + value;
}

void cli_args_locate_all(const CliOptionDesc* table, int count, CliArgs* args, const std::string& base) {
    for (auto& o : args->options) {
        for (int i = 0; i < count; ++i) {
            if (table[i].type != CLI_LOCATION || o.first != table[i].name) continue;
            if (o.first == "lpt1" && o.second == "-") continue;   // standard output, no file
            std::string made = cli_args_locate(o.second, base);
            if (made != o.second) args->located.emplace_back(made, o.second);
            o.second = made;
        }
    }
}

std::string cli_args_help(const CliOptionDesc* table, int count) {
    constexpr size_t column = 19;   // where the help texts start
    std::string out;
    for (int i = 0; i < count; ++i) {
        const CliOptionDesc& d = table[i];
        if (!d.help) continue;
        std::string left = "  ";
        if (d.shown) {
            left += d.shown;
        } else {
            if (d.short_name) left += std::string("-") + d.short_name + ", ";
            left += std::string("--") + d.name;
            if (d.type == CLI_CHOICE && !d.value_name) left += std::string("=") + d.choices;
            else if (d.value_name) left += std::string("=") + d.value_name;
        }
        left += left.size() + 1 < column ? std::string(column - left.size(), ' ') : "\n" + std::string(column, ' ');
        std::string text = d.help;
        for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += column + 1)
            text.insert(at + 1, std::string(column, ' '));
        out += left + text + "\n";
    }
    return out;
}

// The number of single-letter edits (a letter changed, missing, extra, or
// two swapped) between a and b, case ignored.
static size_t cli_args_distance(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// True when the letters of word stand in c in their order, from c's first
// ("recv" in "receive"), case ignored.
static bool cli_args_within(const std::string& word, const std::string& c) {
    size_t at = 0;
    for (char w : word) {
        while (at < c.size() && std::tolower(static_cast<unsigned char>(c[at])) != std::tolower(static_cast<unsigned char>(w))) {
            if (at == 0) return false;
            ++at;
        }
        if (at++ >= c.size()) return false;
    }
    return true;
}

std::string cli_args_suggest(const std::string& word, const std::vector<std::string>& candidates) {
    std::vector<std::string> best, starting;
    size_t best_distance = word.size() <= 3 ? 1 : 2;   // more would be a guess
    for (const std::string& c : candidates) {
        if (word.size() >= 3 && c.size() > word.size() && cli_args_within(word, c)) starting.push_back(c);
        size_t distance = cli_args_distance(word, c);
        if (distance > best_distance) continue;
        if (distance < best_distance) best.clear();
        best_distance = distance;
        best.push_back(c);
    }
    if (best.empty() && starting.size() == 1) best = starting;
    std::string out;
    size_t shown = std::min<size_t>(best.size(), 3);
    for (size_t i = 0; i < shown; ++i) {
        out.append(i == 0 ? "" : i + 1 == shown ? " or " : ", ").append(1, '\'');
        out.append(cli_terminal_text(best[i])).append(1, '\'');
    }
    return out;
}
