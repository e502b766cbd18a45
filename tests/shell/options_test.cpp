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

// The rows pin the matching rules: case does not matter, the whole argument must match (c22 and
// ljx do not), ports run from 1 to 4, and the first word of a kind wins, so c2 c3 gives 2. An
// option such as --com1=... between the words changes neither value.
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
    };
    for (const auto& c : cases) {
        Argv a(c.args);
        // Set afresh for each row. Port 4 is also the expected value where no word matches, so a
        // wrongly taken word shows.
        int16_t port = 4, printer = 0;
        options_apply_words(a.argc(), a.argv(), &port, &printer);
        std::string shown;
        for (const auto& w : c.args) shown += w + " ";
        EXPECT_EQ(port, c.port) << "args: " << shown;
        EXPECT_EQ(printer, c.printer) << "args: " << shown;
    }
}

TEST(OptionsParse, PlatformOptionsAreRead) {
    // The words c2 and lj stand among the options to show that the parser passes over them without
    // an error. The lpt1 value is one argument, blanks included, and must come back whole with its
    // bar.
    Argv a({"c2", "--com2=/dev/ttyUSB0", "--lpt1=|lp -o raw", "--settings=my.set", "--demo", "lj"});
    Options o;
    ASSERT_EQ(options_parse(a.argc(), a.argv(), &o), 0) << o.error;
    // The array is indexed by port number, so COM2 is element 2; a port that was not named stays
    // null.
    EXPECT_STREQ(o.com_device[2], "/dev/ttyUSB0");
    EXPECT_EQ(o.com_device[1], nullptr);
    EXPECT_STREQ(o.lpt1_target, "|lp -o raw");
    EXPECT_STREQ(o.settings_path, "my.set");
    EXPECT_TRUE(o.demo);
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(o.version);
}

// Each row is one kind of mistake: a port outside 1 to 4, an empty value, a missing value, an
// unknown option, or a value given to a plain switch.
TEST(OptionsParse, MistakesAreRefusedWithTheirName) {
    const char* bad[] = {"--com5=/dev/x", "--com1=", "--settings=", "--lpt1", "--bogus", "--help=1", "--com1"};
    for (const char* arg : bad) {
        // The valid word c1 comes first and the bad argument last, so --com1 has nothing after it
        // to take as its device.
        Argv a({"c1", arg});
        Options o;
        EXPECT_EQ(options_parse(a.argc(), a.argv(), &o), -1) << arg;
        EXPECT_NE(std::string(o.error), "") << arg;
    }
    Argv unknown({"--frobnicate"});
    Options o;
    options_parse(unknown.argc(), unknown.argv(), &o);
    EXPECT_NE(std::string(o.error).find("--frobnicate"), std::string::npos) << o.error;
}

// The device argument and "--comN DEVICE": which argument is taken for
// what, and which are left alone (command words and their files).
TEST(OptionsParse, DeviceArgumentAndComWithASpace) {
    struct Case {
        std::vector<std::string> args;
        // For -1 only the error text is checked; the columns after it are then not looked at.
        int result;
        const char* device;     // Options::device, nullptr for none
        int com;                // a port whose --comN value is checked (0: none)
        const char* com_value;
        int16_t port;           // after the words, starting from COM4
    } cases[] = {
        {{"/dev/ttyUSB0"}, 0, "/dev/ttyUSB0", 0, nullptr, 4},
        {{"./ttyCALC", "lj"}, 0, "./ttyCALC", 0, nullptr, 4},
        {{"c2", "/dev/ttyACM0"}, 0, "/dev/ttyACM0", 0, nullptr, 2},
        {{"ttyUSB0"}, 0, nullptr, 0, nullptr, 4},                    // not a path
        {{"send", "dir/A.47N"}, 0, nullptr, 0, nullptr, 4},          // a command word's file
        {{"/dev/ttyUSB0", "/dev/ttyUSB1"}, -1, nullptr, 0, nullptr, 4},
        {{"--com3", "/dev/ttyUSB1", "c3"}, 0, nullptr, 3, "/dev/ttyUSB1", 3},
        {{"--com1", "c2"}, 0, nullptr, 1, "c2", 4},                  // a device named c2 is no word
        {{"--com2", "/dev/x", "/dev/ttyUSB0"}, 0, "/dev/ttyUSB0", 2, "/dev/x", 4},
        {{"--com4"}, -1, nullptr, 0, nullptr, 4},
        {{"--com5", "/dev/x"}, -1, nullptr, 0, nullptr, 4},
    };
    for (const Case& c : cases) {
        Argv a(c.args);
        std::string what;
        for (const std::string& w : c.args) what += w + " ";
        SCOPED_TRACE(what);
        Options o;
        // A fatal check: the first row with a wrong result ends the whole test, since the fields
        // read below would mean nothing.
        ASSERT_EQ(options_parse(a.argc(), a.argv(), &o), c.result) << o.error;
        if (c.result < 0) {
            EXPECT_NE(o.error[0], '\0');
            continue;
        }
        // EXPECT_STREQ takes two null pointers as equal, so a null in the table checks that no
        // device was taken.
        EXPECT_STREQ(o.device, c.device);
        if (c.com) {
            EXPECT_STREQ(o.com_device[c.com], c.com_value);
        }
        // The same argv goes through the word pass, which must also step over the value of a
        // spaced --comN: --com1 c2 leaves the port at 4.
        int16_t port = 4, printer = 0;
        options_apply_words(a.argc(), a.argv(), &port, &printer);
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

// An absolute path and a command after a bar are stored as given; anything else gets the start
// directory and a slash in front. The join is plain text, so ".." stays in the result.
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
    };
    for (const auto& c : cases) {
        char out[64];
        EXPECT_EQ(options_store_path(out, sizeof out, c.value, "/home/me"), 0) << c.value;
        EXPECT_STREQ(out, c.stored);
    }
    // Twelve bytes would just hold "printer.out" with its terminator, but the joined
    // "/home/me/printer.out" needs 21, so the check has to be on the joined length.
    char small[12];
    EXPECT_EQ(options_store_path(small, sizeof small, "printer.out", "/home/me"), -1);
    // On failure the buffer is left empty, so no cut path can be used by mistake.
    EXPECT_STREQ(small, "");
}

}  // namespace
