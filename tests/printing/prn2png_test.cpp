// prn2png_test.cpp: the print preview program tells why it could not read
// a job or write a page, with the path and the system's reason.
#include "printing_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Reads the whole file through stream iterators, which keep spaces and newlines. A file that
// cannot be opened gives an empty string, just as an empty file does.
std::string read_text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

using Prn2pngProgram = PrintingTest;

TEST_F(Prn2pngProgram, SaysWhatFailedAndWhy) {
    const uint8_t x[] = {'X'};
    ASSERT_EQ(printer_text_line(printer, x, 1), 0);
    FxDir dir;
    const std::string d = dir.path();
    dir.write("job.prn", g_recording.bytes);
    // The program adds "-1.png" to the page name it is given, so the argument "taken" leads to
    // this directory. A directory in the way makes the write fail whatever the user's permissions
    // are.
    ASSERT_EQ(mkdir((d + "/taken-1.png").c_str(), 0755), 0);   // a page's name held by a directory
    struct Case {
        std::string args;
        int status;
        std::string out;   // standard output, whole
        std::string err;   // standard error, whole
    };
    // The arguments go through a shell, so each path carries its own single quotes. The first case
    // leaves page-1.png behind, which the directory check at the end counts on.
    const Case cases[] = {
        {"'" + d + "/job.prn' '" + d + "/page'", 0, d + "/page-1.png\n", ""},
        {"--version", 0, "prn2png (ZEVO-47) " ZEVO_VERSION "\n", ""},
        {"'" + d + "/missing.prn'", 1, "", "prn2png: cannot read " + d + "/missing.prn: No such file or directory\n"},
        {"'" + d + "'", 1, "", "prn2png: cannot read " + d + ": Is a directory\n"},
        {"'" + d + "/job.prn' '" + d + "/no/page'", 1, "",
         "prn2png: cannot write " + d + "/no/page-1.png: No such file or directory\n"},
        {"'" + d + "/job.prn' '" + d + "/taken'", 1, "", "prn2png: cannot write " + d + "/taken-1.png: Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Each run truncates out and err, so a case sees its own output alone. The result is a
        // wait status, not an exit code: exit code 1 must be unpacked with WEXITSTATUS.
        int status = std::system((std::string(PRN2PNG_PATH) + " " + c.args + " >'" + d + "/out' 2>'" + d + "/err'").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        EXPECT_EQ(read_text(d + "/out"), c.out);
        EXPECT_EQ(read_text(d + "/err"), c.err);
    }
    // Besides the job and the directory made above, only the two redirect files and the one
    // successful page may remain.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"err", "job.prn", "out", "page-1.png", "taken-1.png"}))
        << "a failed page leaves no temporary file";
}
