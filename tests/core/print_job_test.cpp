// print_job_test.cpp: Print, Receive to the printer and CopyDisplay all go
// through the one print job: the printer type and target come from the
// configuration, a printer that is not ready is the front end's question,
// every use is one job at the port, and a job whose output the port lost
// fails with the printer marked for initialisation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/activity.h"
#include "core/copy_display.h"
#include "core/filelist.h"
#include "core/print_job.h"
#include "core/receive_store.h"
#include "core/result.h"
#include "core/varfile.h"
#include "core_fixture.h"
#include "support/printer_decode.h"

namespace {

using namespace calc_peer;

// A person who switches the printer on when told it is not ready.
class SwitchesPrinterOn : public ScriptedFrontend {
public:
    int not_ready = 0;
    bool printer_not_ready() override {
        ++not_ready;
        g_recording.status = PRN_SELECTED;
        return true;
    }
};

// A person who clears the paper jam before answering "print it again".
class ClearsJam : public ScriptedFrontend {
public:
    bool printer_failed() override {
        g_recording.fail_after = SIZE_MAX;
        return ScriptedFrontend::printer_failed();
    }
};

class PrintJob : public CoreTest {
public:
    SwitchesPrinterOn person;
    CoreContext job_cx() { return CoreContext{&config, &person, &rows, &printer}; }
};

TEST_F(PrintJob, PrintReceiveAndCopyDisplayRunTheOneJob) {
    struct User {
        const char* what;
        std::function<int16_t(PrintJob*)> run;   // gives the result of the one item printed
    } users[] = {
        {"Print",
         [](PrintJob* t) {
             t->dir.write("S.47S", fx_single(12, "S", {0x02, 0x00, 'H', 'I'}));
             JobFile s{nullptr, "S.47S", KIND_STRING, "S"};
             if (print_job_start(t->job_cx()) != RES_OK) return int16_t{-100};
             EXPECT_EQ(print_job_files(t->job_cx(), &s, 1, t->buffer, nullptr), 1);
             return t->rows.row[0].status;
         }},
        {"Receive to the printer",
         [](PrintJob* t) {
             sends_variable(t->peer, kCalcString.header(), kCalcString.data);
             sends_eot(t->peer);
             t->peer.attach();
             ReceiveJob job{RECEIVE_TO_PRINTER, 0, 0, false};
             EXPECT_EQ(receive_wait(*t->peer.link), RES_OK);
             EXPECT_FALSE(receive_transfer(t->job_cx(), *t->peer.link, &job));
             receive_store(t->job_cx(), &job);
             EXPECT_EQ(job.rows, 1);
             return t->rows.row[0].status;
         }},
        {"CopyDisplay",
         [](PrintJob* t) {
             answers_screen(t->peer, Bytes(1024, 0x81));
             t->peer.attach();
             return copy_display(t->job_cx(), *t->peer.link, COPY_LARGE, 0);
         }},
    };
    for (const User& u : users) {
        SCOPED_TRACE(u.what);
        peer = Peer{};
        person = SwitchesPrinterOn{};
        recording_printer_install();
        g_recording.status = 0;          // switched off
        g_recording.close_result = -1;   // and its output is lost at the end of the job
        printer.needs_init = true;
        config.printer_type = CORE_PRINTER_LASERJET;
        EXPECT_EQ(u.run(this), RES_PRINTER);
        EXPECT_EQ(person.not_ready, 1);
        EXPECT_EQ(g_recording.jobs_closed, 1);
        EXPECT_TRUE(printer.needs_init);
        ASSERT_GE(g_recording.bytes.size(), 2u);
        EXPECT_EQ(g_recording.bytes[0], 0x1B);   // the LaserJet reset of the configured type
        EXPECT_EQ(g_recording.bytes[1], 'E');
        EXPECT_EQ(printer.lines_on_page, 0);
        EXPECT_EQ(peer.pc_log, peer.pc_expected());
    }
}

// The same job with a printer that stays off: the front end gives up, and
// nothing at all reaches the printer.
TEST_F(PrintJob, AFrontEndThatGivesUpPrintsNothing) {
    dir.write("S.47S", fx_single(12, "S", {0x02, 0x00, 'H', 'I'}));
    g_recording.status = 0;
    frontend.script = {ScriptedFrontend::not_ready(false)};
    EXPECT_EQ(print_job_start(cx()), RES_PRINTER);
    EXPECT_EQ(frontend.asked, std::vector<std::string>{"printer_not_ready"});
    EXPECT_TRUE(g_recording.bytes.empty());
    // Without a front end nobody can switch it on: the job gives up at once.
    EXPECT_EQ(print_job_start(CoreContext{&config, nullptr, nullptr}), RES_PRINTER);
    EXPECT_TRUE(g_recording.bytes.empty());
}

// A printer error is asked about; printing the item again starts it afresh.
TEST_F(PrintJob, APrinterErrorIsRetriedFromTheStartOfTheItem) {
    dir.write("S.47S", fx_single(12, "S", {0x02, 0x00, 'H', 'I'}));
    JobFile s{nullptr, "S.47S", KIND_STRING, "S"};
    printer.needs_init = false;
    g_recording.fail_after = 10;   // the first attempt breaks off after 10 bytes
    ClearsJam person;
    person.script = {ScriptedFrontend::failed(true)};
    CoreContext context{&config, &person, &rows, &printer};
    ASSERT_EQ(print_job_start(context), RES_OK);
    EXPECT_EQ(print_job_files(context, &s, 1, buffer, nullptr), 1);
    EXPECT_EQ(person.asked, std::vector<std::string>{"printer_failed"});
    EXPECT_EQ(rows.row[0].status, RES_OK);
    std::vector<std::string> statuses;
    for (const std::string& e : person.events)
        if (e.rfind("status 0 ", 0) == 0) statuses.push_back(e.substr(9));
    EXPECT_EQ(statuses, (std::vector<std::string>{activity_word(ACTIVITY_PRINTING), result_word(RES_PRINTER),
                                                  activity_word(ACTIVITY_PRINTING), result_word(RES_OK)}));

    // After the 10 bytes of the broken attempt comes the whole item again,
    // behind the initialisation the failure asked for.
    Bytes printed = g_recording.bytes;
    recording_printer_install();
    printer.needs_init = true;
    ASSERT_EQ(print_job_start(context), RES_OK);
    ASSERT_EQ(print_job_files(context, &s, 1, buffer, nullptr), 1);
    ASSERT_GT(printed.size(), 10u);
    EXPECT_EQ(Bytes(printed.begin() + 10, printed.end()), g_recording.bytes);
}

}  // namespace

namespace {

// The printer's state is its holder's: a job on one printer that fails
// marks that one for initialisation and leaves another as it was, and a
// context without a printer prints nothing.
TEST_F(PrintJob, EachHolderHasAPrinterOfItsOwn) {
    dir.write("S.47S", fx_single(12, "S", {0x02, 0x00, 'H', 'I'}));
    JobFile s{nullptr, "S.47S", KIND_STRING, "S"};
    Printer failing{CORE_PRINTER_EPSON, false, 0, nullptr}, other{CORE_PRINTER_LASERJET, false, 7, nullptr};
    g_recording.fail_after = 3;
    frontend.script = {ScriptedFrontend::failed(false)};
    CoreContext context{&config, &frontend, &rows, &failing};
    ASSERT_EQ(print_job_start(context), RES_OK);
    EXPECT_EQ(print_job_files(context, &s, 1, buffer, nullptr), 1);
    EXPECT_EQ(rows.row[0].status, RES_PRINTER);
    EXPECT_TRUE(failing.needs_init);
    EXPECT_FALSE(other.needs_init);
    EXPECT_EQ(other.lines_on_page, 7);
    EXPECT_EQ(other.type, CORE_PRINTER_LASERJET);

    recording_printer_install();
    frontend = ScriptedFrontend{};
    CoreContext none{&config, &frontend, &rows, nullptr};
    EXPECT_EQ(print_job_start(none), RES_PRINTER);
    EXPECT_TRUE(frontend.asked.empty());   // nothing to ask about
    EXPECT_TRUE(g_recording.bytes.empty());
}

}  // namespace

namespace {

// The lines a printer sink takes in: calculator codes, "" for a line feed.
void sink_line(void* ctx, const uint8_t* chars, int count) {
    static_cast<std::vector<std::string>*>(ctx)->emplace_back(reinterpret_cast<const char*>(chars),
                                                              static_cast<size_t>(count));
}
void sink_feed(void* ctx) { static_cast<std::vector<std::string>*>(ctx)->emplace_back(); }
void sink_image(void*, const uint8_t*, int) {}

// show is the print job on the printer's text sink: the same lines as
// Print, nothing at the port, and a file that fails does not end it.
TEST_F(PrintJob, ShowListsOnTheSinkWhatPrintPrintsAndGoesOnAfterAFailure) {
    dir.write("S.47S", fx_single(12, "S", {0x02, 0x00, 'H', 'I'}));
    dir.write("T.47S", fx_single(12, "T", {0x03, 0x00, 'A', 'B', 'C'}));
    dir.write("BAD.47N", fx_break(fx_single(0, "Y", fx_bytes(10)), FX_BAD_CHECKSUM));
    dir.write("MEM.47B", fx_backup({fx_bytes(10), fx_bytes(2), fx_bytes(3)}));
    const JobFile good[] = {{nullptr, "S.47S", KIND_STRING, "S"}, {nullptr, "T.47S", KIND_STRING, "T"}};
    printer.needs_init = false;
    ASSERT_EQ(print_job_start(cx()), RES_OK);
    ASSERT_EQ(print_job_files(cx(), good, 2, buffer, nullptr), 2);
    const std::vector<std::string> printed = printed_lines(g_recording.bytes, CORE_PRINTER_EPSON);
    ASSERT_FALSE(printed.empty());

    recording_printer_install();
    std::vector<std::string> shown;
    const PrinterSink sink{sink_line, sink_feed, sink_image, &shown};
    Printer text{CORE_PRINTER_EPSON, true, 0, &sink};
    const JobFile files[] = {good[0], {nullptr, "BAD.47N", KIND_REAL, "BAD"}, {nullptr, "MEM.47B", KIND_BACKUP, "MEM"},
                             good[1]};
    CoreContext context{&config, &frontend, &rows, &text};
    EXPECT_EQ(print_job_show(context, files, 4, buffer), 4);
    EXPECT_EQ(shown, printed);
    const int16_t want[] = {RES_OK, RES_INVALID_FILE, RES_NOT_ACCEPTED, RES_OK};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rows.row[i].status, want[i]) << i;
    EXPECT_TRUE(g_recording.bytes.empty());
    EXPECT_EQ(g_recording.jobs_closed, 0);

    // A printer without a sink shows nothing and prints nothing.
    Printer port_only{CORE_PRINTER_EPSON, false, 0, nullptr};
    CoreContext no_sink{&config, &frontend, &rows, &port_only};
    EXPECT_EQ(print_job_show(no_sink, good, 2, buffer), 2);
    EXPECT_EQ(rows.row[0].status, RES_PRINTER);
    EXPECT_EQ(rows.row[1].status, RES_PRINTER);
    EXPECT_TRUE(g_recording.bytes.empty());
}

}  // namespace
