// store_test.cpp: storing a new file through the temporary file, driven
// headless: the steps after the writes failing, and a name that is taken
// while the file is written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "core/result.h"
#include "platform/dosfile.h"
#include "platform/keyboard.h"
#include "core/store.h"
#include "varfiles_hx.h"
#include "screens/screen_frontend.h"

namespace {

// A writer of fixed bytes that may put a file of the target name in place
// while it writes, as another program could.
struct Writer {
    Bytes bytes = fx_bytes(300);
    const FxDir* race_dir = nullptr;   // where the rival file appears, or none
    const FxDir* end_mid_write = nullptr;   // the termination handler runs while writing, in this directory
    std::vector<std::string> seen_mid_write;
    int calls = 0;
    std::string rival = "OUT.DAT";   // the spelling the rival file gets
    std::function<void()> meanwhile;   // what another program does while the first write runs
    static int16_t write(void* ctx, int handle) {
        auto* w = static_cast<Writer*>(ctx);
        ++w->calls;
        if (w->race_dir && w->calls == 1) w->race_dir->write(w->rival, {'r', 'i', 'v', 'a', 'l'});
        if (w->meanwhile && w->calls == 1) w->meanwhile();
        long got0 = dosfile_write(handle, w->bytes.data(), 10);
        if (w->end_mid_write) {
            dosfile_remove_temp_from_signal();
            w->seen_mid_write = w->end_mid_write->names();
        }
        if (got0 != 10) return RES_DISK_FULL;
        long got = dosfile_write(handle, w->bytes.data() + 10, w->bytes.size() - 10);
        return got == static_cast<long>(w->bytes.size() - 10) ? RES_OK : RES_DISK_FULL;
    }
    static int16_t rename(const CoreContext&, void*) { return RES_SKIPPED; }
};

class Store : public VarfilesHx {
protected:
    char name[13];
    Writer writer;
    int16_t store(const char* file) {
        std::strcpy(name, file);
        return store_new_file(screens_context(), StoreJob{name, true, Writer::write, Writer::rename, &writer});
    }
};

// A commit, close or rename that fails loses no data: a critical error shows
// the Cancel-only dialog, any other failure is a full disk (or, for the
// rename, a file that cannot be made); no temporary file is left and an
// older file of the name stays as it was.
TEST_F(Store, FailuresAfterTheWritesLeaveTheOldFileWhole) {
    const Bytes old_file = {'o', 'l', 'd'};
    struct Case {
        int op, err;
        int16_t want;
        bool dialog;
    } cases[] = {
        {DOSFILE_OP_COMMIT, ENOSPC, RES_DISK_FULL, false},   {DOSFILE_OP_COMMIT, EIO, RES_DISK_ERROR, true},
        {DOSFILE_OP_CLOSE, EDQUOT, RES_DISK_FULL, false},    {DOSFILE_OP_CLOSE, EIO, RES_DISK_ERROR, true},
        {DOSFILE_OP_RENAME, EROFS, RES_DISK_ERROR, true},    {DOSFILE_OP_RENAME, EPERM, RES_CANNOT_OPEN, false},
    };
    for (bool over_old : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "op " << c.op << " errno " << c.err << " over_old " << over_old);
            if (over_old) {
                dir.write("OUT.DAT", old_file);
                hx_key(kbd_code_for_char('o'));
            }
            if (c.dialog) hx_key(KEY_ENTER);   // Cancel, the only answer
            size_t first = hx_keys_taken();
            dosfile_fail_next(c.op, c.err, 0);
            EXPECT_EQ(store("out.dat"), c.want);
            EXPECT_EQ(hx_keys_left(), 0u);
            if (c.dialog) {
                const HxScreen& box = hx_at(first + over_old);
                EXPECT_NE(box.find("A Disk Error Occurred on Drive"), -1);
                EXPECT_EQ(box.find("Retry the operation."), -1);
            }
            if (over_old) {
                EXPECT_EQ(dir.names(), std::vector<std::string>{"OUT.DAT"});
                EXPECT_EQ(dir.read("OUT.DAT"), old_file);
            } else {
                EXPECT_TRUE(dir.names().empty());
            }
            dosfile_fail_clear();
        }
    }
    EXPECT_FALSE(hx_ran_dry());
    // With nothing failing the file lands under its name in capitals.
    EXPECT_EQ(store("new.dat"), RES_OK);
    EXPECT_EQ(dir.read("NEW.DAT"), writer.bytes);
}

// A file of the name (in any case) that appears while the new one is
// written is never replaced unasked, and no second file of the name is
// made beside it: the file-exists dialog comes again. In a directory of
// thousands of files as in a small one.
TEST_F(Store, ANameTakenMeanwhileAsksAgain) {
    writer.race_dir = &dir;
    for (const char* rival : {"OUT.DAT", "out.dat", "Out.dAt"}) {
        SCOPED_TRACE(rival);
        writer.rival = rival;
        writer.calls = 0;
        size_t key = hx_keys_taken();
        hx_key(kbd_code_for_char('s'));
        EXPECT_EQ(store("OUT.DAT"), RES_SKIPPED);
        // The box names the file that took the name, as it is spelled.
        EXPECT_NE(hx_at(key).find(("File  " + std::string(rival) + "  already exists.").c_str()), -1);
        EXPECT_EQ(dir.names(), std::vector<std::string>{rival});
        EXPECT_EQ(dir.read(rival), (Bytes{'r', 'i', 'v', 'a', 'l'}));
        ::remove(rival);
    }
    for (int i = 0; i < 3000; ++i) dir.write("N" + std::to_string(i) + ".47N", {});
    writer.rival = "oUT.dat";
    writer.calls = 0;
    hx_key(kbd_code_for_char('s'));
    EXPECT_EQ(store("OUT.DAT"), RES_SKIPPED);
    EXPECT_TRUE(dir.exists("oUT.dat"));
    EXPECT_FALSE(dir.exists("OUT.DAT")) << "in a large directory too";
    for (int i = 0; i < 3000; ++i) ::remove(("N" + std::to_string(i) + ".47N").c_str());
    ::remove("oUT.dat");

    writer.rival = "OUT.DAT";
    writer.calls = 0;
    hx_key(kbd_code_for_char('o'));
    EXPECT_EQ(store("OUT.DAT"), RES_OK);
    EXPECT_EQ(writer.calls, 2);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"OUT.DAT"});
    EXPECT_EQ(dir.read("OUT.DAT"), writer.bytes);
    EXPECT_FALSE(hx_ran_dry());
}

// What stands at the name and is no regular file once its links are
// followed (a link to a missing file, a FIFO, a directory, a device) is
// left as it is: the store is refused before anything is asked, so no
// Overwrite can take it away; and one that takes the place of the file
// being overwritten while the new one is written stays too.
TEST_F(Store, WhatIsNoRegularFileAtTheNameIsLeftAsItIs) {
    struct Case {
        const char* what;
        std::function<int()> make;   // makes it at "out.dat"
        mode_t type;                 // what lstat then finds there
    } cases[] = {
        {"a link to a missing file", [] { return symlink("MISSING.DAT", "out.dat"); }, S_IFLNK},
        {"a FIFO", [] { return mkfifo("out.dat", 0644); }, S_IFIFO},
        {"a directory", [] { return mkdir("out.dat", 0755); }, S_IFDIR},
        {"a link to a device", [] { return symlink("/dev/null", "out.dat"); }, S_IFLNK},
    };
    auto stands = [](mode_t type) {
        struct stat st;
        return lstat("out.dat", &st) == 0 && (st.st_mode & S_IFMT) == type;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.make(), 0);
        size_t keys = hx_keys_taken();
        EXPECT_EQ(store("OUT.DAT"), RES_CANNOT_OPEN);
        EXPECT_EQ(hx_keys_taken(), keys) << "a question was asked";
        EXPECT_TRUE(stands(c.type));
        EXPECT_EQ(dir.names(), std::vector<std::string>{"out.dat"});
        ASSERT_EQ(::remove("out.dat"), 0);

        // Overwrite chosen for a regular file that is replaced by it meanwhile.
        dir.write("out.dat", {'o', 'l', 'd'});
        writer.calls = 0;
        writer.meanwhile = [&] {
            ASSERT_EQ(::remove("out.dat"), 0);
            ASSERT_EQ(c.make(), 0);
        };
        hx_key(kbd_code_for_char('o'));
        EXPECT_EQ(store("OUT.DAT"), RES_CANNOT_OPEN);
        writer.meanwhile = nullptr;
        EXPECT_TRUE(stands(c.type));
        EXPECT_EQ(dir.names(), std::vector<std::string>{"out.dat"});
        ASSERT_EQ(::remove("out.dat"), 0);
    }
    EXPECT_FALSE(hx_ran_dry());
}

// A program told to end while it writes a file takes the part written away
// and leaves the older file of the name whole; once a file is in place the
// handler touches nothing.
TEST_F(Store, TheTerminationHandlerLeavesNoPartOfAFile) {
    const Bytes old_file = {'o', 'l', 'd'};
    dir.write("OUT.DAT", old_file);
    writer.end_mid_write = &dir;
    hx_key(kbd_code_for_char('o'));
    store("OUT.DAT");
    EXPECT_EQ(writer.seen_mid_write, std::vector<std::string>{"OUT.DAT"});
    EXPECT_EQ(dir.read("OUT.DAT"), old_file);

    writer.end_mid_write = nullptr;
    hx_key(kbd_code_for_char('o'));
    EXPECT_EQ(store("OUT.DAT"), RES_OK);
    dosfile_remove_temp_from_signal();
    EXPECT_EQ(dir.names(), std::vector<std::string>{"OUT.DAT"});
    EXPECT_EQ(dir.read("OUT.DAT"), writer.bytes);
    EXPECT_FALSE(hx_ran_dry());
}

}  // namespace
