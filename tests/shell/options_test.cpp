// Command-line tests: the calculator words and the platform options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace {

// argv for a list of arguments (the program name first).
struct Argv {
    // The pointers in ptrs lead into the strings of words, so words must not change once ptrs is
    // filled, and an Argv is used where it was built: in a copy they would still lead to the first
    // one's strings.
    std::vector<std::string> words;
    std::vector<char*> ptrs;
    explicit Argv(std::vector<std::string> args) : words(std::move(args)) {
        words.insert(words.begin(), "zevo47");
        // Taken after the insert, which moves the strings and would leave earlier pointers stale.
        for (auto& w : words) ptrs.push_back(w.data());
        // A null pointer ends the array, as it does in main's argv; argc() counts words and so
        // leaves it out: {"C3"} gives 2.
        ptrs.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words.size()); }
    char* const* argv() const { return ptrs.data(); }
};

struct WordCase {
    std::vector<std::string> args;
    // Printer 0 is the word ep and 1 is lj.
    int16_t port, printer;   // expected, starting from COM4 and Epson
};

// The words of a command line as the full-screen program reads it.
std::vector<std::string> words_of(const std::vector<std::string>& args) {
    Argv a(args);
    Options o;
    EXPECT_EQ(options_parse(a.argc(), a.argv(), &o), 0) << o.error;
    return o.words;
}

TEST(OptionsWords, PortAndPrinterWords) {
    const WordCase cases[] = {
        {{"C3"}, 3, 0},
        {{"c2", "c3"}, 2, 0},
        {{"-c2"}, 4, 0},
        {{"c22"}, 4, 0},
        {{"c5", "c0", "x"}, 4, 0},
        {{"lj", "ep"}, 4, 1},
        {{"EP", "Lj"}, 4, 0},
        {{"lj", "c1", "--com1=/dev/ttyUSB0"}, 1, 1},
        {{"ljx", "l j"}, 4, 0},
        {{"--com1", "c2", "lj"}, 4, 1},   // a device named c2 is no word
        {{"--", "c2"}, 4, 0},             // nor is a word after the options' end
    };
    for (const auto& c : cases) {
        int16_t port = 4, printer = 0;
        options_apply_words(words_of(c.args), &port, &printer);
        std::string shown;
        for (const auto& w : c.args) shown += w + " ";
        EXPECT_EQ(port, c.port) << "args: " << shown;
        EXPECT_EQ(printer, c.printer) << "args: " << shown;
    }
}

TEST(OptionsParse, PlatformOptionsAreRead) {
    struct Case {
        std::vector<std::string> args;
    } cases[] = {
        {{"c2", "--com2=/dev/ttyUSB0", "--lpt1=|lp -o raw", "--settings=my.set", "--demo", "lj"}},
        {{"c2", "--com2", "/dev/ttyUSB0", "--lpt1", "|lp -o raw", "--sett", "my.set", "--de", "lj"}},   // abbreviated
    };
    for (const Case& c : cases) {
        Argv a(c.args);
        Options o;
        ASSERT_EQ(options_parse(a.argc(), a.argv(), &o), 0) << o.error;
        EXPECT_EQ(o.com_device[2], "/dev/ttyUSB0");
        EXPECT_EQ(o.com_device[1], "");
        EXPECT_EQ(o.lpt1_target, "|lp -o raw");
        EXPECT_EQ(o.settings_path, "my.set");
        EXPECT_TRUE(o.demo);
        EXPECT_FALSE(o.help);
        EXPECT_FALSE(o.version);
        EXPECT_EQ(o.words, (std::vector<std::string>{"c2", "lj"}));
    }
    Argv bundled({"-hV"});
    Options o;
    ASSERT_EQ(options_parse(bundled.argc(), bundled.argv(), &o), 0) << o.error;
    EXPECT_TRUE(o.help);
    EXPECT_TRUE(o.version);
}

TEST(OptionsParse, MistakesAreRefusedWithTheirName) {
    struct Case {
        const char* arg;
        const char* says;
    } cases[] = {
        {"--com5=/dev/x", "unknown option --com5"}, {"--com1=", "--com1 needs a value"},
        {"--settings=", "--settings needs a value"}, {"--lpt1", "--lpt1 needs a value"},
        {"--bogus", "unknown option --bogus"},      {"--help=1", "--help takes no value"},
        {"--com1", "--com1 needs a value"},         {"--co=/dev/x", "ambiguous"},
        {"--vresion", "did you mean '--version'?"},
        {"--lpt1=-", "--lpt1 -: standard output is the full screen's terminal and cannot be the printer"},
    };
    for (const Case& c : cases) {
        Argv a({"c1", c.arg});
        Options o;
        EXPECT_EQ(options_parse(a.argc(), a.argv(), &o), -1) << c.arg;
        EXPECT_NE(o.error.find(c.says), std::string::npos) << c.arg << ": " << o.error;
    }
}

// An unknown option is named without its raw bytes: an escape sequence or
// a byte that is no text goes through the character set's map.
TEST(OptionsParse, AnUnknownOptionIsNamedWithoutItsRawBytes) {
    Argv a({"--bogus\x1B[2J\xFF"});
    Options o;
    ASSERT_EQ(options_parse(a.argc(), a.argv(), &o), -1);
    EXPECT_EQ(o.error.find('\x1B'), std::string::npos) << o.error;
    EXPECT_EQ(o.error.find('\xFF'), std::string::npos) << o.error;
    EXPECT_NE(o.error.find("--bogus"), std::string::npos) << o.error;
    EXPECT_NE(o.error.find("[2J"), std::string::npos) << o.error;
}

// The device argument and "--comN DEVICE": which argument is taken for
// what, and which are left alone (command words and their files).
TEST(OptionsParse, DeviceArgumentAndComWithASpace) {
    struct Case {
        std::vector<std::string> args;
        int result;
        const char* device;     // Options::device, "" for none
        int com;                // a port whose --comN value is checked (0: none)
        const char* com_value;
        int16_t port;           // after the words, starting from COM4
    } cases[] = {
        {{"/dev/ttyUSB0"}, 0, "/dev/ttyUSB0", 0, nullptr, 4},
        {{"./ttyCALC", "lj"}, 0, "./ttyCALC", 0, nullptr, 4},
        {{"c2", "/dev/ttyACM0"}, 0, "/dev/ttyACM0", 0, nullptr, 2},
        {{"ttyUSB0"}, 0, "", 0, nullptr, 4},                    // not a path
        {{"hello", "dir/A.47N"}, 0, "", 0, nullptr, 4},         // a path after another word
        {{"/dev/ttyUSB0", "/dev/ttyUSB1"}, -1, "", 0, nullptr, 4},
        {{"--com3", "/dev/ttyUSB1", "c3"}, 0, "", 3, "/dev/ttyUSB1", 3},
        {{"--com1", "c2"}, 0, "", 1, "c2", 4},                  // a device named c2 is no word
        {{"--com2", "/dev/x", "/dev/ttyUSB0"}, 0, "/dev/ttyUSB0", 2, "/dev/x", 4},
        {{"--com4"}, -1, "", 0, nullptr, 4},
        {{"--com5", "/dev/x"}, -1, "", 0, nullptr, 4},
        {{"--", "/dev/ttyUSB0"}, 0, "", 0, nullptr, 4},          // after the options' end: nothing
        {{"c2", "tcp:lab-pi:7000"}, 0, "tcp:lab-pi:7000", 0, nullptr, 2},   // a port over the network
    };
    for (const Case& c : cases) {
        Argv a(c.args);
        std::string what;
        for (const std::string& w : c.args) what += w + " ";
        SCOPED_TRACE(what);
        Options o;
        ASSERT_EQ(options_parse(a.argc(), a.argv(), &o), c.result) << o.error;
        if (c.result < 0) {
            EXPECT_NE(o.error, "");
            continue;
        }
        EXPECT_EQ(o.device, c.device);
        if (c.com) {
            EXPECT_EQ(o.com_device[c.com], c.com_value);
        }
        int16_t port = 4, printer = 0;
        options_apply_words(o.words, &port, &printer);
        EXPECT_EQ(port, c.port);
    }
}

// The device is 5005 characters long and must be refused, not cut to a path that names something
// else.
TEST(OptionsParse, OverlongDeviceIsRefused) {
    Argv a({"--com3=/dev/" + std::string(5000, 'x')});
    Options o;
    EXPECT_EQ(options_parse(a.argc(), a.argv(), &o), -1);
}

}  // namespace

namespace {

TEST(OptionsPaths, RelativeFilesAreTiedToTheStartDirectory) {
    struct Case {
        const char* value;
        const char* stored;
    };
    const Case cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"out.prn", "/home/me/out.prn"},
        {"../spool/lp", "/home/me/../spool/lp"},
        {"|lp -o raw", "|lp -o raw"},
        {"rfc2217://lab-pi:7000", "rfc2217://lab-pi:7000"},
    };
    for (const auto& c : cases) {
        char out[64];
        EXPECT_EQ(options_store_path(out, sizeof out, c.value, "/home/me"), 0) << c.value;
        EXPECT_STREQ(out, c.stored);
    }
    char small[12];
    EXPECT_EQ(options_store_path(small, sizeof small, "printer.out", "/home/me"), -1);
    EXPECT_STREQ(small, "");
}

}  // namespace
