// cli_args.cpp: the arguments of one command (see cli_command.h).
//
// "--name VALUE", "--name=VALUE", "-n VALUE" and "-nVALUE" give an option
// its value; "--" ends the options; a lone "-" is an operand (standard
// input or output where a command allows it). For the link commands the
// words c1 to c4 (case ignored) pick the COM port as on the full-screen
// program's command line; the leftmost wins there, and so it does here.
#include <cstring>
#include <strings.h>

#include "cli/cli_command.h"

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

// The option of the command called name (long) or letter (short), or nullptr.
static const CliOptionDesc* cli_args_find(const CliCommand& command, const char* name, size_t length, char letter) {
    for (int i = 0; i < command.option_count; ++i) {
        const CliOptionDesc& option = command.options[i];
        if (letter ? option.short_name == letter : std::strlen(option.name) == length && std::strncmp(option.name, name, length) == 0)
            return &option;
    }
    return nullptr;
}

// The COM port of a c1..c4 word, or 0.
static int cli_args_com_word(const char* arg) {
    if ((arg[0] == 'c' || arg[0] == 'C') && arg[1] >= '1' && arg[1] <= '4' && arg[2] == '\0') return arg[1] - '0';
    return 0;
}

int cli_args_parse(const CliCommand& command, int argc, char** argv, int first, CliArgs* out, std::string* error) {
    *out = CliArgs{};
    bool options_done = false;
    for (int i = first; i < argc; ++i) {
        const char* arg = argv[i];
        if (options_done || arg[0] != '-' || arg[1] == '\0') {
            int port = command.link && !options_done ? cli_args_com_word(arg) : 0;
            if (port) {
                if (!out->com_word) out->com_word = port;
                continue;
            }
            out->operands.emplace_back(arg);
            continue;
        }
        if (std::strcmp(arg, "--") == 0) {
            options_done = true;
            continue;
        }
        const CliOptionDesc* option;
        const char* inline_value = nullptr;
        std::string shown;
        if (arg[1] == '-') {
            const char* name = arg + 2;
            const char* eq = std::strchr(name, '=');
            size_t length = eq ? static_cast<size_t>(eq - name) : std::strlen(name);
            option = cli_args_find(command, name, length, 0);
            if (eq) inline_value = eq + 1;
            shown = std::string("--") + std::string(name, length);
        } else {
            option = cli_args_find(command, nullptr, 0, arg[1]);
            if (arg[2]) inline_value = arg + 2;
            shown = std::string("-") + arg[1];
            if (option && !option->takes_value && inline_value) option = nullptr;   // "-qx": not a flag we know
        }
        if (!option) {
            *error = "unknown option " + std::string(arg);
            return -1;
        }
        if (!option->takes_value) {
            if (inline_value) {
                *error = shown + " takes no value";
                return -1;
            }
            out->options.emplace_back(option->name, "");
            continue;
        }
        if (!inline_value) {
            if (i + 1 >= argc) {
                *error = shown + " needs a value";
                return -1;
            }
            inline_value = argv[++i];
        }
        out->options.emplace_back(option->name, inline_value);
    }
    return 0;
}
