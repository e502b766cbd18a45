// cli_forked.h: a command run by the command line's own code in a child of
// the test process, for a test that arms the file services' fault seam
// first (dosfile_fail_next, platform/dosfile.h): a full disk where no real
// disk is full. The child has the directory, settings place, standard
// input and locale of cli_start (cli_run.h), and settings of defaults.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli_run.h"

// The settings of a run without a settings file: COM1, an Epson, no printer.
inline int cli_forked_defaults(const char*, CliConfig* out, char*, int) {
    *out = CliConfig{1, 0, {nullptr, "", "", "", ""}, ""};
    return 0;
}

// Runs `zevo47 args` in cwd by cli_main in a forked child, after in_child.
inline CliRun cli_run_forked(const std::vector<std::string>& args, const std::string& cwd,
                             const std::function<void()>& in_child) {
    CliChild c;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return c.run;
    std::fflush(stdout);
    std::fflush(stderr);
    c.pid = fork();
    if (c.pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        setenv("XDG_CONFIG_HOME", cwd.c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        std::vector<char*> argv{const_cast<char*>("zevo47")};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int argc = static_cast<int>(argv.size()) - 1;
        in_child();
        static const CliHost host{cli_forked_defaults};
        int status = cli_main(argc, argv.data(), cli_command_word(argc, argv.data()), &host);
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(status);
    }
    close(out[1]);
    close(err[1]);
    c.out = out[0];
    c.err = err[0];
    return cli_finish(&c);
}
