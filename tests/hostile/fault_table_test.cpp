// fault_table_test.cpp: a full disk and a failing disk at every write of
// every writer, through the file services' seam, each writer driven through
// its own screen headless (the user's keys up to the action, then Escape
// for whatever comes). Every case must end with the writer's message, keep
// every older file whole, leave each output either as it was or as the
// complete new file, and write nothing else, no temporary file included.
// The settings record, written at shutdown without a screen, has its own
// table below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/settings.h"
#include "platform/dosfile.h"
#include "platform/keyboard.h"
#include "receive/screen_fixture.h"
#include "screens/screens.h"

namespace {

using Files = std::map<std::string, Bytes>;

// One writer: the directory before, the calculator's part (for the link
// screens), the user's keys, the screen, what it writes and what it shows
// when the disk is full or failing.
struct Writer {
    const char* name;
    Files before;
    std::function<void(calc_peer::Peer&)> calculator;
    std::vector<uint16_t> keys;
    uint16_t (*screen)();
    std::vector<std::string> outputs;
    const char* when_full;
    const char* when_failing;
};

// The failures of the table: the operation, its errno, bytes of the failing
// call let through first.
struct Fault {
    int op;
    int err;
    long after;
    const char* what;
};
const Fault kFaults[] = {
    {DOSFILE_OP_WRITE, ENOSPC, 0, "full disk at a write"},
    {DOSFILE_OP_WRITE, ENOSPC, 1, "full disk one byte into a write"},
    {DOSFILE_OP_WRITE, EIO, 0, "I/O error at a write"},
    {DOSFILE_OP_WRITE, EIO, 1, "I/O error one byte into a write"},
    {DOSFILE_OP_COMMIT, EIO, 0, "I/O error at a commit"},
    {DOSFILE_OP_RENAME, EIO, 0, "I/O error at a rename"},
};

Bytes text_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::vector<uint16_t> keys_of(const char* text) {
    std::vector<uint16_t> keys;
    for (const char* c = text; *c; ++c) keys.push_back(*c == '\r' ? uint16_t{KEY_ENTER} : kbd_code_for_char(*c));
    return keys;
}

std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes kImage = [] {
    Bytes image(1024);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + (i >> 5));
    return image;
}();

std::vector<Writer> writers() {
    using namespace calc_peer;
    const Bytes x = fx_entry(0, "X", fx_bytes(10)), l1 = fx_entry(4, "L1", fx_data(4, 22, 5));
    const Bytes old_x = fx_single(0, "X", fx_bytes(10, 90), "old X"), old_l1 = fx_single(4, "L1", fx_data(4, 42), "old L1");
    const uint16_t O = kbd_code_for_char('O');
    // A list of two reals, 1.5 and -2, that the export can render.
    Bytes values = {0x02, 0x00, 0x00, 0x00, 0xFC, 0x15, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xFC, 0x20, 0, 0, 0, 0, 0, 0};
    const Bytes numbers = fx_single(4, "L1", values, "two reals");
    return {
        {"variable files (Receive)", {{"X.47N", old_x}, {"L1.47L", old_l1}},
         [x, l1](Peer& p) {
             p.start_ms = 60000;   // the user starts sending from the calculator a minute later
             for (const Bytes* e : {&x, &l1}) {
                 const Bytes header(e->begin() + 2, e->begin() + 2 + fx_word(*e, 0));
                 sends_variable(p, header, Bytes(e->begin() + 4 + header.size(), e->end()));
             }
             sends_eot(p);
         },
         keys_of("F") + std::vector<uint16_t>{O, O}, screens_run_receive, {"X.47N", "L1.47L"},
         "Disk is Full   ", "Disk error     "},
        {"group file", {{"X.47N", fx_file(x)}, {"L1.47L", fx_file(l1)}, {"BOTH.47G", fx_group({l1}, "old")}}, nullptr,
         std::vector<uint16_t>{KEY_F3, KEY_F1} + keys_of("both\r") + std::vector<uint16_t>{O}, screens_run_group,
         {"BOTH.47G"}, "Disk is Full   ", "Disk error     "},
        {"ungroup", {{"G.47G", fx_group({x, l1})}, {"X.47N", old_x}, {"L1.47L", old_l1}}, nullptr,
         {KEY_F1, O, O}, screens_run_ungroup, {"X.47N", "L1.47L"}, "Disk is Full   ", "Disk error     "},
        {"comment rewrite", {{"L1.47L", old_l1}}, nullptr, std::vector<uint16_t>{KEY_F1} + keys_of("new\r"),
         screens_run_comment, {"L1.47L"}, "A Disk Error Occurred on Drive", "A Disk Error Occurred on Drive"},
        {"export", {{"L1.47L", numbers}, {"OUT.TXT", text_bytes("old text")}}, nullptr,
         std::vector<uint16_t>{KEY_F1} + keys_of("OUT.TXT\r") + std::vector<uint16_t>{O}, screens_run_export,
         {"OUT.TXT"}, "File error producing the export file", "File error producing the export file"},
        {"import", {{"D.TXT", text_bytes("1 2.5 -3\r\n4E2\r\n")}, {"D.47L", old_l1}}, nullptr,
         std::vector<uint16_t>{KEY_ENTER, KEY_ENTER} + keys_of("D.TXT\r") + std::vector<uint16_t>{O},
         screens_run_import, {"D.47L"}, "Disk is Full   ", "Disk error     "},
        {"TIFF", {{"COPYDISP.TIF", text_bytes("old tiff")}}, [](Peer& p) { answers_screen(p, kImage); },
         keys_of("T") + std::vector<uint16_t>{KEY_F1, KEY_ENTER, O}, screens_run_copydisplay, {"COPYDISP.TIF"},
         "Disk is Full   ", "Disk error     "},
        {"EPS", {{"COPYDISP.EPS", text_bytes("old eps")}}, [](Peer& p) { answers_screen(p, kImage); },
         keys_of("E") + std::vector<uint16_t>{KEY_F1, KEY_ENTER, O}, screens_run_copydisplay, {"COPYDISP.EPS"},
         "Disk is Full   ", "Disk error     "},
    };
}

// Every file of the directory, hidden ones included.
Files files_of(const FxDir& dir) {
    Files all;
    for (const std::string& n : dir.names()) all[n] = dir.read(n);
    return all;
}

// What a run of a writer's screen left.
struct WriterRun {
    Files after;
    std::string pages;   // every page the user saw, one after the other
};

// The Receive and CopyDisplay fixture: the harness, menus, an open port
// with a scripted calculator, a recording printer and a fresh directory.
struct FaultTable : LinkScreenTest {
    // One run of a writer's screen in a fresh program state and directory.
    WriterRun run_writer(const Writer& w, const Fault* fault, long calls, bool* fired) {
        TearDown();
        peer.~Peer();
        new (&peer) calc_peer::Peer();
        SetUp();
        for (const auto& [name, bytes] : w.before) dir->write(name, bytes);
        if (w.calculator) {
            w.calculator(peer);
            attach_peer();
        }
        for (uint16_t k : w.keys) hx_key(k);
        for (int i = 0; i < 8; ++i) hx_key(KEY_ESC);   // whatever comes: dialogs, results, the list
        if (fault) dosfile_fail_at_call(fault->op, fault->err, calls, fault->after);
        w.screen();
        *fired = fault && !dosfile_fail_armed();
        dosfile_fail_clear();
        WriterRun run;
        for (size_t i = 0; i < hx_keys_taken(); ++i) run.pages += hx_at(i).codes(0, 0, VIDEO_ROWS * VIDEO_COLS);
        run.after = files_of(*dir);
        return run;
    }
};

TEST_F(FaultTable, EveryWriterKeepsOldFilesWholeOnAFullOrFailingDisk) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        bool fired = false;
        const WriterRun clean = run_writer(w, nullptr, 0, &fired);
        for (const std::string& out : w.outputs) {
            ASSERT_TRUE(clean.after.count(out)) << out << " not written without a fault";
            ASSERT_NE(clean.after.at(out), w.before.count(out) ? w.before.at(out) : Bytes{}) << out;
        }
        ASSERT_EQ(clean.pages.find(w.when_full), std::string::npos);
        for (const Fault& f : kFaults) {
            SCOPED_TRACE(f.what);
            long calls = 0;
            for (;; ++calls) {
                SCOPED_TRACE("after " + std::to_string(calls) + " such calls");
                const WriterRun r = run_writer(w, &f, calls, &fired);
                if (!fired) break;
                const char* shown = f.err == ENOSPC ? w.when_full : w.when_failing;
                EXPECT_NE(r.pages.find(shown), std::string::npos) << "no \"" << shown << "\"";
                int complete = 0;
                for (const auto& [name, bytes] : r.after) {
                    bool is_output = std::find(w.outputs.begin(), w.outputs.end(), name) != w.outputs.end();
                    bool as_before = w.before.count(name) && w.before.at(name) == bytes;
                    bool as_new = is_output && clean.after.at(name) == bytes;
                    complete += as_new;
                    EXPECT_TRUE(as_before || as_new) << name << " is neither the old file nor the new one";
                }
                for (const auto& [name, bytes] : w.before) EXPECT_TRUE(r.after.count(name)) << name << " is gone";
                EXPECT_LT(complete, static_cast<int>(w.outputs.size())) << "every output written in spite of the fault";
            }
            // Writers that rewrite in place have nothing to commit or rename.
            if (f.op == DOSFILE_OP_WRITE) {
                EXPECT_GT(calls, 0) << "the writer made no write";
            }
        }
    }
}

// The settings record: a failed write leaves the file as it was, whether
// the record was to be appended or overwritten in place.
TEST(SettingsFaults, FileKeptOnAFullOrFailingDisk) {
    FxDir dir;
    SettingsRecord rec{};
    std::memcpy(rec.tag, "KELPSET", 8);
    rec.com_port = 2;
    std::snprintf(rec.data_dir, sizeof rec.data_dir, "%s", dir.path().c_str());
    Bytes tagged = text_bytes("older bytes of the file ");
    tagged.insert(tagged.end(), reinterpret_cast<uint8_t*>(&rec), reinterpret_cast<uint8_t*>(&rec) + sizeof rec);
    const Files cases = {{"tagged", tagged}, {"untagged", text_bytes("no record in this file yet")}};
    const std::string path = dir.path() + "/settings";
    RunSettings run;
    for (const auto& [what, old] : cases) {
        for (const Fault& f : kFaults) {
            if (f.op != DOSFILE_OP_WRITE) continue;
            SCOPED_TRACE(what + ", " + f.what);
            dir.write("settings", old);
            ASSERT_EQ(settings_locate(path.c_str()), 0);
            settings_read(run);
            run.com_port = 3;   // a change, so the record is written at shutdown
            dosfile_fail_at_call(f.op, f.err, 0, f.after);
            settings_write(run);
            EXPECT_FALSE(dosfile_fail_armed()) << "the record was not written through the file services";
            dosfile_fail_clear();
            EXPECT_EQ(dir.read("settings"), old);
        }
        // Without a fault the record is written.
        dir.write("settings", old);
        settings_read(run);
        run.com_port = 3;
        settings_write(run);
        EXPECT_NE(dir.read("settings"), old) << what;
    }
}

}  // namespace
