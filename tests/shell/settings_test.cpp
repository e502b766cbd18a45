// Settings file tests: real files in a temporary directory.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "scratch_dir.h"
#include "app/settings.h"
#include "platform/dosfile.h"
#include "screens/state.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A record as it lies on disk, with a recognisable pattern behind the path.
std::string record(uint8_t port, uint8_t printer, const std::string& dir, const char* tag = "KELPSET") {
    std::string r(77, '\xAA');
    std::memcpy(r.data(), tag, 8);
    r[8] = static_cast<char>(port);
    r[9] = static_cast<char>(printer);
    std::memcpy(r.data() + 10, dir.c_str(), dir.size() + 1);
    return r;
}

// The data directory field of a record as written: the path, then zeros to
// its end (no tail of a path written before).
std::string field_written(const std::string& dir) { return dir + std::string(67 - dir.size(), '\0'); }

// A record as this program writes it.
std::string record_written(uint8_t port, uint8_t printer, const std::string& dir) {
    return record(port, printer, dir).substr(0, 10) + field_written(dir);
}

struct timespec mtime_of(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mtim;
}

class SettingsFile : public ::testing::Test {
protected:
    ScratchDir scratch{"zevo47-settings"};
    std::string root, start, data, file;
    RunSettings run;   // the run's settings as the application holds them

    void SetUp() override {
        ASSERT_FALSE(scratch.path.empty());
        root = scratch.path;
        start = root + "/start";
        data = root + "/data";
        mkdir(start.c_str(), 0700);
        mkdir(data.c_str(), 0700);
        file = root + "/settings";
        ASSERT_EQ(chdir(start.c_str()), 0);
    }

    // The start-up half of a run: defaults, then the record.
    void start_run(const char* option_path) {
        ASSERT_EQ(chdir(start.c_str()), 0);
        run = RunSettings();
        ASSERT_NE(getcwd(run.data_dir, sizeof run.data_dir), nullptr);
        std::strcpy(run.start_dir, run.data_dir);
        ASSERT_EQ(settings_locate(option_path), 0);
        settings_read(run);
    }
    // The shutdown half: back to the start directory, then the record.
    void end_run() {
        ASSERT_EQ(chdir(run.start_dir), 0);
        settings_write(run);
    }
    // Checks that the file is bytes followed by a record of port, printer
    // and dir; gives its contents.
    std::string expect_appended(const std::string& bytes, char port, char printer, const std::string& dir) {
        std::string after = read_file(file);
        EXPECT_EQ(after.size(), bytes.size() + 77);
        if (after.size() != bytes.size() + 77) return after;
        EXPECT_EQ(after.substr(0, bytes.size()), bytes);
        EXPECT_EQ(after.substr(bytes.size(), 8), std::string("KELPSET\0", 8));
        EXPECT_EQ(after[bytes.size() + 8], port);
        EXPECT_EQ(after[bytes.size() + 9], printer);
        EXPECT_EQ(after.substr(bytes.size() + 10), field_written(dir));
        return after;
    }
    void set_old_mtime() {
        struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }
};

TEST_F(SettingsFile, FirstRunAppendsOnceSecondRunLeavesFileAlone) {
    write_file(file, std::string(300, 'H'));   // whatever the file held before
    set_old_mtime();
    start_run(file.c_str());
    end_run();
    const std::string after = expect_appended(std::string(300, 'H'), 1, 0, start);
    EXPECT_EQ(mtime_of(file).tv_sec, 1000000000);

    start_run(file.c_str());
    end_run();
    EXPECT_EQ(read_file(file), after);
    EXPECT_EQ(mtime_of(file).tv_sec, 1000000000);
}

TEST_F(SettingsFile, StoredSettingsAreUsedAndTheDirectoryEntered) {
    write_file(file, record(3, 1, data));
    start_run(file.c_str());
    EXPECT_EQ(run.com_port, 3);
    EXPECT_EQ(run.printer_type, 1);
    EXPECT_STREQ(run.data_dir, data.c_str());
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), data);
    end_run();
}

TEST_F(SettingsFile, InvalidBytesGiveDefaultsAndAreNotRewritten) {
    struct Case {
        uint8_t port, printer;
        int16_t want_port, want_printer;
    };
    const Case cases[] = {{0, 0, 1, 0}, {5, 1, 1, 1}, {2, 2, 2, 0}, {255, 255, 1, 0}};
    for (const auto& c : cases) {
        const std::string bytes = record(c.port, c.printer, data);
        write_file(file, bytes);
        set_old_mtime();
        start_run(file.c_str());
        EXPECT_EQ(run.com_port, c.want_port) << int(c.port);
        EXPECT_EQ(run.printer_type, c.want_printer) << int(c.printer);
        end_run();
        EXPECT_EQ(read_file(file), bytes) << int(c.port) << "/" << int(c.printer);
        EXPECT_EQ(mtime_of(file).tv_sec, 1000000000);
    }
}

TEST_F(SettingsFile, ChangedSettingIsRewrittenInPlaceKeepingTheStamp) {
    const std::string bytes = std::string(50, 'X') + record(1, 0, data);
    write_file(file, bytes);
    set_old_mtime();
    start_run(file.c_str());
    run.printer_type = 1;
    run.com_port = 4;
    end_run();

    std::string after = read_file(file);
    ASSERT_EQ(after.size(), bytes.size());
    std::string want = bytes;
    want[50 + 8] = 4;
    want[50 + 9] = 1;
    want.replace(50 + 10, 67, field_written(data));   // the pattern behind the path is not kept
    EXPECT_EQ(after, want);
    EXPECT_EQ(mtime_of(file).tv_sec, 1000000000);

    // A shorter path over a longer one leaves nothing of the longer one.
    start_run(file.c_str());
    ASSERT_EQ(chdir(root.c_str()), 0);
    std::strcpy(run.data_dir, root.c_str());   // as System Setup leaves it
    end_run();
    EXPECT_EQ(read_file(file).substr(50 + 10), field_written(root));
}

// The block of COM devices that lies before the record.
std::string devices(const std::string& com1, const std::string& com2 = "/dev/ttyS1",
                    const std::string& com3 = "/dev/ttyS2", const std::string& com4 = "/dev/ttyS3") {
    const std::string lines = "COM1=" + com1 + "\nCOM2=" + com2 + "\nCOM3=" + com3 + "\nCOM4=" + com4 + "\n";
    char trailer[32];
    std::snprintf(trailer, sizeof trailer, "ZEVO47-DEVICES %05zu\n", lines.size());
    return lines + trailer;
}

TEST_F(SettingsFile, DevicesAreKeptBeforeTheRecordWhichStaysAsItWas) {
    const std::string before = std::string(40, 'H') + record(2, 0, data);
    write_file(file, before);
    // Default devices and nothing changed: the file is left alone.
    start_run(file.c_str());
    EXPECT_STREQ(run.com_device[1], "/dev/ttyS0");
    end_run();
    EXPECT_EQ(read_file(file), before);

    // A device named: the block goes in before the record, whose settings are unchanged.
    start_run(file.c_str());
    std::strcpy(run.com_device[1], "/dev/ttyUSB0");
    end_run();
    EXPECT_EQ(read_file(file), std::string(40, 'H') + devices("/dev/ttyUSB0") + record_written(2, 0, data));

    // Found again; a longer and then a shorter block replace it whole.
    start_run(file.c_str());
    EXPECT_STREQ(run.com_device[1], "/dev/ttyUSB0");
    EXPECT_EQ(run.com_port, 2);
    std::strcpy(run.com_device[3], "/dev/serial/by-id/usb-adapter-if00-port0");
    run.com_port = 3;
    end_run();
    EXPECT_EQ(read_file(file), std::string(40, 'H') + devices("/dev/ttyUSB0", "/dev/ttyS1",
                                                              "/dev/serial/by-id/usb-adapter-if00-port0") +
                                   record_written(3, 0, data));
    start_run(file.c_str());
    EXPECT_STREQ(run.com_device[3], "/dev/serial/by-id/usb-adapter-if00-port0");
    std::strcpy(run.com_device[1], "/dev/ttyS0");
    std::strcpy(run.com_device[3], "/dev/ttyS2");
    end_run();
    // Back to the defaults: a block that was there stays, naming them.
    EXPECT_EQ(read_file(file), std::string(40, 'H') + devices("/dev/ttyS0") + record_written(3, 0, data));
    // A device that a line cannot hold is not stored; the one read stays.
    start_run(file.c_str());
    std::strcpy(run.com_device[2], "/dev/tty\nS9");
    end_run();
    EXPECT_EQ(read_file(file), std::string(40, 'H') + devices("/dev/ttyS0") + record_written(3, 0, data));
}

TEST_F(SettingsFile, AMalformedDeviceBlockGivesTheDefaultDevices) {
    const std::string good = devices("/dev/ttyACM0");
    struct Case {
        const char* what;
        std::string block;
    } cases[] = {
        {"length too long", "COM1=/dev/ttyACM0\nCOM2=\nCOM3=\nCOM4=\nZEVO47-DEVICES 99999\n"},
        {"length not digits", "COM1=/dev/ttyACM0\nCOM2=\nCOM3=\nCOM4=\nZEVO47-DEVICES 0003x\n"},
        {"ports out of order", "COM2=/dev/ttyACM0\nCOM1=\nCOM3=\nCOM4=\nZEVO47-DEVICES 00036\n"},
        {"a port missing", "COM1=/dev/ttyACM0\nCOM2=\nCOM3=\nZEVO47-DEVICES 00030\n"},
        {"cut short", good.substr(10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = c.block + record(1, 0, data);
        write_file(file, bytes);
        start_run(file.c_str());
        EXPECT_STREQ(run.com_device[1], "/dev/ttyS0");
        EXPECT_STREQ(run.com_device[2], "/dev/ttyS1");
        end_run();
        EXPECT_EQ(read_file(file), bytes);   // nothing changed, nothing written
    }
    // The good block is read.
    write_file(file, good + record(1, 0, data));
    start_run(file.c_str());
    EXPECT_STREQ(run.com_device[1], "/dev/ttyACM0");
    end_run();
}

TEST_F(SettingsFile, UntaggedOrShortFilesGiveDefaults) {
    const std::string cases[] = {record(3, 1, data, "KELPSEX"), record(3, 1, data).substr(1), "", std::string(300, 'H')};
    for (const auto& bytes : cases) {
        write_file(file, bytes);
        start_run(file.c_str());
        EXPECT_EQ(run.com_port, 1);
        EXPECT_EQ(run.printer_type, 0);
        EXPECT_STREQ(run.data_dir, start.c_str());
        end_run();
        expect_appended(bytes, 1, 0, start);
    }
}

TEST_F(SettingsFile, NothingIsWrittenBeforeTheRecordWasRead) {
    // A shutdown that comes before the read (a terminal that cannot start, a
    // signal during start-up) must not put the defaults over the stored settings.
    const std::string bytes = record(3, 1, data);
    write_file(file, bytes);
    ASSERT_NE(getcwd(run.data_dir, sizeof run.data_dir), nullptr);
    ASSERT_EQ(settings_locate(file.c_str()), 0);
    settings_write(run);
    EXPECT_EQ(read_file(file), bytes);
}

// A saved data directory that cannot be entered (a stick not plugged in, a
// file at its name) is not used for the run, and not forgotten: it stays in
// the file when other settings change, until System Setup sets another.
TEST_F(SettingsFile, StoredDirectoryThatCannotBeEnteredIsKept) {
    const std::string gone = root + "/usb", plain = root + "/plain";
    write_file(plain, "x");
    for (const std::string& dir : {gone, plain}) {
        SCOPED_TRACE(dir);
        write_file(file, record(2, 0, dir));
        start_run(file.c_str());
        EXPECT_EQ(run.com_port, 2);
        EXPECT_STREQ(run.data_dir, start.c_str());
        int error = 0;
        const char* unusable = settings_dir_unusable(&error);
        ASSERT_NE(unusable, nullptr);
        EXPECT_EQ(std::string(unusable), dir);
        EXPECT_EQ(error, dir == gone ? ENOENT : ENOTDIR);
        run.printer_type = 1;   // another setting changed: the record is written
        end_run();
        EXPECT_EQ(read_file(file), record_written(2, 1, dir));
    }
    // Set in System Setup, the start directory is what the run keeps.
    start_run(file.c_str());
    run.data_dir_chosen = 1;
    end_run();
    EXPECT_EQ(read_file(file), record_written(2, 1, start));
    // Entered, it is nothing to tell.
    start_run(file.c_str());
    int error = 0;
    EXPECT_EQ(settings_dir_unusable(&error), nullptr);
    end_run();
}

// A relative path would name another directory from every start directory:
// it is not entered even where it exists.
TEST_F(SettingsFile, RelativeStoredDirectoryIsNotEntered) {
    ASSERT_EQ(mkdir((start + "/data").c_str(), 0700), 0);
    write_file(file, record(1, 0, "data"));
    start_run(file.c_str());
    EXPECT_STREQ(run.data_dir, start.c_str());
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), start);
    end_run();
}

TEST_F(SettingsFile, LongDataDirectoryIsUsedButNotStored) {
    std::string deep = data;
    while (deep.size() <= 66) {
        deep += "/subdirectory";
        mkdir(deep.c_str(), 0700);
    }
    const std::string bytes = record(1, 0, data);
    write_file(file, bytes);
    start_run(file.c_str());
    std::strcpy(run.data_dir, deep.c_str());   // as System Setup leaves it
    end_run();
    EXPECT_EQ(read_file(file), bytes);   // only the directory changed, and it does not fit

    start_run(file.c_str());
    std::strcpy(run.data_dir, deep.c_str());
    run.com_port = 2;
    end_run();
    std::string after = read_file(file);
    EXPECT_EQ(after[8], 2);
    EXPECT_STREQ(after.c_str() + 10, data.c_str());
}

TEST_F(SettingsFile, DefaultPlaceIsCreatedWhenFirstNeeded) {
    const std::string cfg = root + "/cfg";
    const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old_xdg ? old_xdg : "";
    setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
    start_run(nullptr);
    EXPECT_EQ(std::string(settings_path()), cfg + "/zevo47/settings");
    end_run();
    if (old_xdg) setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");

    std::string after = read_file(cfg + "/zevo47/settings");
    ASSERT_EQ(after.size(), 77u);
    EXPECT_STREQ(after.c_str() + 10, start.c_str());
}

// The environment variable name set to value (nullptr: unset) while in scope.
struct EnvSet {
    std::string name, saved;
    bool had;
    EnvSet(const char* n, const char* value) : name(n) {
        const char* old = std::getenv(n);
        had = old != nullptr;
        if (had) saved = old;
        if (value) setenv(n, value, 1); else unsetenv(n);
    }
    ~EnvSet() {
        if (had) setenv(name.c_str(), saved.c_str(), 1); else unsetenv(name.c_str());
    }
};

// Changed settings that cannot be stored are told with the settings file and
// the system's reason; the file, where there is one, keeps what it held.
TEST_F(SettingsFile, SettingsThatCannotBeSavedAreToldWithTheReason) {
    const std::string plain = root + "/plain";
    write_file(plain, "x");
    const std::string kept = record(2, 0, data);
    struct Case {
        const char* what;
        std::string option, xdg, home;   // "" : not given / unset
        bool full_disk;
        std::string said;
    };
    const Case cases[] = {
        {"a folder that does not exist", root + "/none/settings", "", "", false,
         root + "/none/settings: No such file or directory"},
        {"a settings folder where a file is", "", plain, "", false, plain + "/zevo47/settings: Not a directory"},
        {"a home folder that does not exist", "", "", root + "/nobody", false,
         root + "/nobody/.config/zevo47/settings: its folder " + root +
             "/nobody/.config cannot be made: No such file or directory"},
        {"a full disk", file, "", "", true, file + ": No space left on device"},
        {"no place at all", "", "", "", false,
         "neither XDG_CONFIG_HOME nor HOME names a folder for the settings file (--settings=FILE names one)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(file, kept);
        EnvSet xdg("XDG_CONFIG_HOME", c.xdg.empty() ? nullptr : c.xdg.c_str());
        EnvSet home("HOME", c.home.empty() ? nullptr : c.home.c_str());
        ASSERT_EQ(chdir(start.c_str()), 0);
        run = RunSettings();
        ASSERT_NE(getcwd(run.data_dir, sizeof run.data_dir), nullptr);
        std::strcpy(run.start_dir, run.data_dir);
        const bool no_place = c.option.empty() && c.xdg.empty() && c.home.empty();
        EXPECT_EQ(settings_locate(c.option.empty() ? nullptr : c.option.c_str()), no_place ? -1 : 0);
        settings_read(run);
        ASSERT_EQ(chdir(run.start_dir), 0);
        // Nothing changed, or (no record read) nothing but what every run
        // starts with: nothing is lost, nothing told.
        EXPECT_EQ(settings_write(run), 0);
        run.printer_type = 1;
        if (c.full_disk) dosfile_fail_next(DOSFILE_OP_WRITE, ENOSPC, 10);
        EXPECT_EQ(settings_write(run), -1);
        dosfile_fail_clear();
        char text[8192];
        settings_unsaved_text(text, sizeof text);
        EXPECT_EQ(std::string(text), "the settings were not saved: " + c.said);
        EXPECT_EQ(read_file(file), kept);
    }
    // A path that keeps no settings by choice is no failure.
    ASSERT_EQ(settings_locate("/dev/null"), 0);
    settings_read(run);
    run.printer_type = 1;
    EXPECT_EQ(settings_write(run), 0);
}

TEST_F(SettingsFile, RelativeOptionPathSurvivesDirectoryChanges) {
    write_file(start + "/mine.set", record(1, 0, data));
    start_run("mine.set");
    EXPECT_EQ(std::string(settings_path()), start + "/mine.set");
    EXPECT_STREQ(run.data_dir, data.c_str());   // the run now sits in the data directory
    run.printer_type = 1;
    end_run();
    EXPECT_EQ(read_file(start + "/mine.set")[9], 1);
}

TEST_F(SettingsFile, APathThatIsNoRegularFileGivesDefaultsNeverWaitsAndGetsNothing) {
    // A FIFO held open for reading here, so that anything written to it
    // would stay to be seen; a directory beside it.
    const std::string fifo = root + "/fifo", folder = root + "/folder";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const std::string& path : {fifo, folder}) {
        SCOPED_TRACE(path);
        // In a child, so that an open() that waits for a writer for ever
        // fails the test after a time limit instead of holding it.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            start_run(path.c_str());
            bool defaults = run.com_port == 1 && run.printer_type == 0 && std::strcmp(run.data_dir, start.c_str()) == 0;
            run.com_port = 3;   // a changed setting: the shutdown would write
            end_run();
            _exit(defaults ? 0 : 1);
        }
        int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
        ASSERT_GE(pidfd, 0);
        pollfd p{pidfd, POLLIN, 0};
        bool ended = poll(&p, 1, 5000) == 1;
        if (!ended) kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(pidfd);
        ASSERT_TRUE(ended) << "the start-up waited on the settings path";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the defaults apply";
    }
    char byte;
    EXPECT_LE(read(reader, &byte, 1), 0) << "nothing was written into the FIFO";
    close(reader);
    DIR* d = opendir(folder.c_str());
    ASSERT_NE(d, nullptr);
    int entries = 0;
    while (readdir(d)) ++entries;
    closedir(d);
    EXPECT_EQ(entries, 2) << "nothing was made in the directory";
}

TEST_F(SettingsFile, CheckRefusesAFileThatIsNoSettingsFile) {
    struct Case {
        const char* what;
        std::string bytes;   // "-" : no file
        bool settings_file;
    };
    const Case cases[] = {
        {"missing", "-", true},
        {"empty", "", true},
        {"a record", record(2, 1, "/x"), true},
        {"text then a record", std::string(300, 'H') + record(2, 1, "/x"), true},
        {"text", std::string(300, 'H'), false},
        {"shorter than a record", "KELPSET", false},
        {"an untagged record", record(2, 1, "/x", "KELPSEX"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink(file.c_str());
        if (c.bytes != "-") write_file(file, c.bytes);
        ASSERT_EQ(settings_locate(file.c_str()), 0);
        // The advice names a new file only to a caller that makes one.
        for (bool makes_new : {true, false}) {
            char msg[4200] = "";
            EXPECT_EQ(settings_check(msg, sizeof msg, makes_new), c.settings_file ? 0 : -1);
            if (c.settings_file) continue;
            EXPECT_EQ(std::string(msg), file + " is not a settings file (it is not empty and does not end in a "
                                               "settings record): name a settings file" +
                                            (makes_new ? ", an empty file or a new one" : " or an empty file"));
            EXPECT_EQ(read_file(file), c.bytes) << "the file is left as it was";
        }
    }
    // Neither a FIFO nor a directory is opened for the check.
    const std::string fifo = root + "/check-fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, root}) {
        ASSERT_EQ(settings_locate(path.c_str()), 0);
        char msg[64];
        EXPECT_EQ(settings_check(msg, sizeof msg, true), 0) << path;
    }
}

}  // namespace
