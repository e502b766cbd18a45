// The calculator's side of every exchange, driven byte by byte with made-up
// times. Every expected byte is written out by hand: packets start with the
// machine id (PC 05, calculator 85), the command and the length; payloads
// end with their byte sum, low byte first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "calcmem.h"
#include "command.h"
#include "sim.h"

using Bytes = std::vector<uint8_t>;

namespace {

// The PC's packets of the exchanges below.
const Bytes PC_ACK = {0x05, 0x56, 0x00, 0x00};
const Bytes PC_CTS = {0x05, 0x09, 0x00, 0x00};
const Bytes PC_EOT = {0x05, 0x92, 0x00, 0x00};
const Bytes PC_SCREEN = {0x05, 0x6D, 0x00, 0x00};
const Bytes PC_REFUSE = {0x05, 0x36, 0x01, 0x00, 0x01, 0x01, 0x00};
const Bytes PC_SKIP = {0x05, 0x36, 0x01, 0x00, 0x02, 0x02, 0x00};
// A real named A, 10 data bytes (1.5): header 0A 00 00 01 41, sum 4C.
const Bytes PC_VAR_A = {0x05, 0x06, 0x05, 0x00, 0x0A, 0x00, 0x00, 0x01, 0x41, 0x4C, 0x00};
const Bytes PC_VAR_B = {0x05, 0x06, 0x05, 0x00, 0x0A, 0x00, 0x00, 0x01, 0x42, 0x4D, 0x00};
// 1.5 as a calculator real: flags 00, exponent word FC00, digits 15 00 ...; sum 0111.
const Bytes REAL_15 = {0x00, 0x00, 0xFC, 0x15, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
const Bytes PC_DATA_15 = {0x05, 0x15, 0x0A, 0x00, 0x00, 0x00, 0xFC, 0x15, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x01};

// The calculator's packets.
const Bytes CALC_ACK = {0x85, 0x56, 0x00, 0x00};
const Bytes CALC_CTS = {0x85, 0x09, 0x00, 0x00};
const Bytes CALC_ERR = {0x85, 0x5A, 0x00, 0x00};
const Bytes CALC_EOT = {0x85, 0x92, 0x00, 0x00};
const Bytes CALC_REFUSE = {0x85, 0x36, 0x01, 0x00, 0x01, 0x01, 0x00};
const Bytes CALC_SKIP = {0x85, 0x36, 0x01, 0x00, 0x02, 0x02, 0x00};
const Bytes CALC_VAR_A = {0x85, 0x06, 0x05, 0x00, 0x0A, 0x00, 0x00, 0x01, 0x41, 0x4C, 0x00};
const Bytes CALC_VAR_B = {0x85, 0x06, 0x05, 0x00, 0x0A, 0x00, 0x00, 0x01, 0x42, 0x4D, 0x00};
const Bytes CALC_DATA_15 = {0x85, 0x15, 0x0A, 0x00, 0x00, 0x00, 0xFC, 0x15, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x01};

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class Exchange : public ::testing::Test {
protected:
    std::unique_ptr<Sim> sim{new Sim()};
    uint64_t now = 50000;
    std::filesystem::path store;

    void SetUp() override
    {
        sim_defaults(&sim->cfg);
        calcmem_clear(&sim->mem);
        sim_start(sim.get(), now);
    }
    void TearDown() override
    {
        if (!store.empty())
            std::filesystem::remove_all(store.parent_path());
    }
    // Has the calculator store what it receives in a scratch directory, made
    // at the first call; again after every SetUp, which clears the config.
    // The directory is in a scratch directory of its own, so that what
    // stands beside it is this test's alone.
    void use_store()
    {
        if (store.empty()) {
            char name[] = "/tmp/vx47sim_store_XXXXXX";
            ASSERT_NE(mkdtemp(name), nullptr);
            std::filesystem::path dir = std::filesystem::path(name) / "store";
            ASSERT_TRUE(std::filesystem::create_directory(dir));
            store = dir;
        }
        snprintf(sim->cfg.store_dir, sizeof sim->cfg.store_dir, "%s", store.c_str());
    }
    void pc(const Bytes& bytes) { sim_feed(sim.get(), bytes.data(), bytes.size(), now); }
    // What the calculator put on the line since the last call; a break is
    // -1, a byte with a framing error -2.
    std::vector<int> line()
    {
        std::vector<int> out;
        SimByte e;
        while (sim_take(sim.get(), &e, now))
            out.push_back(e.kind == OUT_BREAK ? -1 : e.kind == OUT_FRAME_ERROR ? -2 : e.byte);
        return out;
    }
    Bytes calc()
    {
        std::vector<int> events = line();
        return Bytes(events.begin(), events.end());
    }
    // Lets time pass, running whatever falls due on the way.
    void wait(uint64_t ms)
    {
        uint64_t end = now + ms;
        for (int guard = 0; guard < 100; guard++) {
            uint64_t due = sim_next_ms(sim.get());
            if (due > end)
                break;
            now = due > now ? due : now;
            sim_tick(sim.get(), now);
        }
        now = end;
    }
    void put_real(const char* name, const Bytes& data)
    {
        Bytes header = {static_cast<uint8_t>(data.size()), 0x00, 0x00,
                        static_cast<uint8_t>(strlen(name))};
        header.insert(header.end(), name, name + strlen(name));
        ASSERT_EQ(calcmem_put(&sim->mem, header.data(), header.size(), data.data(), data.size()), 0);
    }
    void request(std::initializer_list<const char*> names)
    {
        std::vector<SimItem> items;
        for (const char* n : names) {
            SimItem item = {};
            item.kind = ITEM_VAR;
            item.name_len = strlen(n);
            memcpy(item.name, n, item.name_len);
            items.push_back(item);
        }
        ASSERT_EQ(sim_request(sim.get(), items.data(), items.size(), true), 0);
        wait(0);
    }
    bool holds(const char* name)
    {
        return calcmem_find(&sim->mem, reinterpret_cast<const uint8_t*>(name), strlen(name)) >= 0;
    }
};

Bytes read_file(const std::filesystem::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST_F(Exchange, ReceivesAVariableTheWayThePcSendsIt)
{
    use_store();
    pc(PC_VAR_A);
    EXPECT_EQ(calc(), cat({CALC_ACK, CALC_CTS}));
    pc(PC_ACK);
    EXPECT_EQ(calc(), Bytes{});
    pc(PC_DATA_15);
    EXPECT_EQ(calc(), CALC_ACK);
    pc(PC_EOT);
    EXPECT_EQ(calc(), CALC_ACK);
    EXPECT_TRUE(sim_idle(sim.get()));
    EXPECT_TRUE(holds("A"));

    // The stored file: signature, comment, L = 19, the entry, the byte sum.
    Bytes file = read_file(store / "A.47N");
    ASSERT_EQ(file.size(), 76u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 11),
              (Bytes{'*', '*', 'V', 'X', '4', '7', '*', '*', 0x1A, 0x0C, 0x00}));
    EXPECT_EQ(std::string(file.begin() + 11, file.begin() + 27), "Real file dated ");
    EXPECT_EQ(Bytes(file.begin() + 53, file.end()),
              cat({{0x13, 0x00, 0x05, 0x00, 0x0A, 0x00, 0x00, 0x01, 0x41, 0x0A, 0x00}, REAL_15,
                   {0x6C, 0x01}}));
}

TEST_F(Exchange, NamesFromThePcNeverLeaveTheStoreDirectory)
{
    use_store();
    // A real named "../x": header 0A 00 00 04 2E 2E 2F 78, sum 0111.
    pc({0x05, 0x06, 0x08, 0x00, 0x0A, 0x00, 0x00, 0x04, '.', '.', '/', 'x', 0x11, 0x01});
    pc(PC_ACK);
    pc(PC_DATA_15);
    EXPECT_EQ(calc(), cat({CALC_ACK, CALC_CTS, CALC_ACK}));
    std::vector<std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(store))
        files.push_back(f.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"___x.47N"});
    EXPECT_FALSE(std::filesystem::exists(store.parent_path() / "x.47N"));
}

TEST_F(Exchange, AnswersEachOfferAsTold)
{
    struct Case {
        const char* rule;
        Bytes answer;    // after the acknowledge of the header
    };
    const Case cases[] = {
        {"A=accept", CALC_CTS},
        {"A=refuse", CALC_REFUSE},
        {"A=skip", CALC_SKIP},
        {"*=refuse", CALC_REFUSE},
        {"B=refuse", CALC_CTS},   // a rule for another name changes nothing
        {"A=ignore", {}},
    };
    for (const Case& c : cases) {
        SetUp();
        sim->cfg.think_ms = 200;
        ASSERT_EQ(simcmd_answer(&sim->cfg, c.rule), 0) << c.rule;
        pc(PC_VAR_A);
        EXPECT_EQ(calc(), CALC_ACK) << c.rule;   // the answer waits for the thinking
        wait(199);
        EXPECT_EQ(calc(), Bytes{}) << c.rule;
        wait(10000);
        EXPECT_EQ(calc(), c.answer) << c.rule;
        // Whatever happened, a screen request that follows is served.
        pc(PC_SCREEN);
        EXPECT_EQ(calc().size(), 4u + 1030) << c.rule;
        EXPECT_FALSE(holds("A")) << c.rule;
    }
}

TEST_F(Exchange, RefusedVariableEndsAtThePcsAcknowledge)
{
    ASSERT_EQ(simcmd_answer(&sim->cfg, "A=refuse"), 0);
    pc(PC_VAR_A);
    EXPECT_EQ(calc(), cat({CALC_ACK, CALC_REFUSE}));
    pc(PC_ACK);
    EXPECT_TRUE(sim_idle(sim.get()));
    pc(PC_VAR_B);   // the next offer is taken
    EXPECT_EQ(calc(), cat({CALC_ACK, CALC_CTS}));
}

TEST_F(Exchange, WrongChecksumsAreAnsweredWithAChecksumError)
{
    use_store();
    Bytes bad_header = PC_VAR_A;
    bad_header[9] = 0x4D;
    pc(bad_header);
    EXPECT_EQ(calc(), CALC_ERR);
    EXPECT_TRUE(sim_idle(sim.get()));

    pc(PC_VAR_A);
    EXPECT_EQ(calc(), cat({CALC_ACK, CALC_CTS}));
    pc(PC_ACK);
    Bytes bad_data = PC_DATA_15;
    bad_data[14] = 0x12;
    pc(bad_data);
    EXPECT_EQ(calc(), CALC_ERR);
    EXPECT_FALSE(holds("A"));
    EXPECT_TRUE(std::filesystem::is_empty(store));

    // A new attempt after the error goes through.
    pc(PC_VAR_A);
    pc(PC_ACK);
    pc(PC_DATA_15);
    EXPECT_EQ(calc(), cat({CALC_ACK, CALC_CTS, CALC_ACK}));
    EXPECT_TRUE(holds("A"));
}

TEST_F(Exchange, ScreenRequestIsAnsweredWithTheImage)
{
    memset(sim->cfg.screen, 0, sizeof sim->cfg.screen);
    sim->cfg.screen[0] = 0x80;
    sim->cfg.screen[1023] = 0x01;
    Bytes image(1024, 0x00);
    image[0] = 0x80;
    image[1023] = 0x01;
    pc(PC_SCREEN);
    EXPECT_EQ(calc(), cat({CALC_ACK, {0x85, 0x15, 0x00, 0x04}, image, {0x81, 0x00}}));
    EXPECT_FALSE(sim_idle(sim.get()));
    pc(PC_ACK);
    EXPECT_TRUE(sim_idle(sim.get()));

    sim->cfg.screen_length = 0;   // an empty data packet has no checksum
    pc(PC_SCREEN);
    EXPECT_EQ(calc(), cat({CALC_ACK, {0x85, 0x15, 0x00, 0x00}}));
    pc(PC_ACK);

    sim->cfg.screen_length = 1100;   // longer than the image: zeros follow it
    pc(PC_SCREEN);
    Bytes out = calc();
    ASSERT_EQ(out.size(), 4u + 4 + 1100 + 2);
    EXPECT_EQ(Bytes(out.begin() + 4, out.begin() + 8), (Bytes{0x85, 0x15, 0x4C, 0x04}));
    EXPECT_EQ(Bytes(out.begin() + 8, out.begin() + 1032), image);
    EXPECT_EQ(Bytes(out.begin() + 1032, out.begin() + 1108), Bytes(76, 0x00));
}

TEST_F(Exchange, SendsRequestedVariablesAndTakesASkip)
{
    put_real("A", REAL_15);
    put_real("B", REAL_15);
    request({"A", "B"});
    EXPECT_EQ(calc(), CALC_VAR_A);
    pc(PC_ACK);
    EXPECT_EQ(calc(), Bytes{});
    pc(PC_SKIP);   // code 2: the PC leaves A out; B follows
    EXPECT_EQ(calc(), cat({CALC_ACK, CALC_VAR_B}));
    pc(PC_ACK);
    pc(PC_CTS);
    EXPECT_EQ(calc(), cat({CALC_ACK, CALC_DATA_15}));
    pc(PC_ACK);
    EXPECT_EQ(calc(), CALC_EOT);
    pc(PC_ACK);
    EXPECT_TRUE(sim_idle(sim.get()));
}

TEST_F(Exchange, RequestsWaitTheirTurnAndPrintScreenIsAVariableOfType14)
{
    put_real("A", REAL_15);
    memset(sim->cfg.screen, 0, sizeof sim->cfg.screen);
    sim->cfg.screen[5] = 0x05;
    char reply[64];
    ASSERT_EQ(simcmd_run(sim.get(), "send A", now, reply, sizeof reply), 0) << reply;
    ASSERT_EQ(simcmd_run(sim.get(), "print-screen", now, reply, sizeof reply), 0) << reply;
    EXPECT_NE(simcmd_run(sim.get(), "send Q", now, reply, sizeof reply), 0);   // not in memory
    wait(0);
    pc(PC_ACK);
    pc(PC_CTS);
    pc(PC_ACK);
    EXPECT_EQ(calc(), cat({CALC_VAR_A, CALC_ACK, CALC_DATA_15, CALC_EOT}));
    pc(PC_ACK);   // the end of transmission is acknowledged: the screen follows
    // header: 1024 data bytes, type 14, name PRTSCRN; sum 024B
    EXPECT_EQ(calc(), (Bytes{0x85, 0x06, 0x0B, 0x00, 0x00, 0x04, 0x14, 0x07, 'P', 'R', 'T',
                             'S', 'C', 'R', 'N', 0x4B, 0x02}));
    pc(PC_ACK);
    pc(PC_CTS);
    Bytes image(1024, 0x00);
    image[5] = 0x05;
    EXPECT_EQ(calc(), cat({CALC_ACK, {0x85, 0x15, 0x00, 0x04}, image, {0x05, 0x00}}));
    pc(PC_ACK);
    wait(10000);
    EXPECT_EQ(calc(), Bytes{});   // a print-screen has no end of transmission
    EXPECT_TRUE(sim_idle(sim.get()));
}

TEST_F(Exchange, RefusalFromThePcEndsTheSending)
{
    put_real("A", REAL_15);
    put_real("B", REAL_15);
    request({"A", "B"});
    pc(PC_ACK);
    pc(PC_REFUSE);
    EXPECT_EQ(calc(), cat({CALC_VAR_A, CALC_ACK}));
    wait(10000);
    EXPECT_EQ(calc(), Bytes{});   // neither B nor end of transmission
    EXPECT_TRUE(sim_idle(sim.get()));
}

// A backup entry: H = 5, header (block one's length 2, type 1D, two more
// bytes), then three blocks of 2, 1 and 0 bytes.
const Bytes BACKUP_ENTRY = {0x05, 0x00, 0x02, 0x00, 0x1D, 0x01, 0x00, 0x02, 0x00, 0xAA,
                            0xBB, 0x01, 0x00, 0xCC, 0x00, 0x00};

TEST_F(Exchange, SendsTheBackupBlockByBlockWithoutEndOfTransmission)
{
    ASSERT_EQ(calcmem_put_backup(&sim->mem, BACKUP_ENTRY.data(), BACKUP_ENTRY.size()), 0);
    SimItem item = {};
    item.kind = ITEM_BACKUP;
    ASSERT_EQ(sim_request(sim.get(), &item, 1, false), 0);
    wait(0);
    EXPECT_EQ(calc(), (Bytes{0x85, 0x06, 0x05, 0x00, 0x02, 0x00, 0x1D, 0x01, 0x00, 0x20, 0x00}));
    pc(PC_ACK);
    pc(PC_CTS);
    EXPECT_EQ(calc(), cat({CALC_ACK, {0x85, 0x15, 0x02, 0x00, 0xAA, 0xBB, 0x65, 0x01}}));
    pc(PC_ACK);
    EXPECT_EQ(calc(), (Bytes{0x85, 0x15, 0x01, 0x00, 0xCC, 0xCC, 0x00}));
    pc(PC_ACK);
    EXPECT_EQ(calc(), (Bytes{0x85, 0x15, 0x00, 0x00}));
    pc(PC_ACK);
    wait(10000);
    EXPECT_EQ(calc(), Bytes{});
    EXPECT_TRUE(sim_idle(sim.get()));
}

TEST_F(Exchange, ReceivesABackupOfThreeBlocks)
{
    use_store();
    pc({0x05, 0x06, 0x05, 0x00, 0x02, 0x00, 0x1D, 0x01, 0x00, 0x20, 0x00});
    EXPECT_EQ(calc(), cat({CALC_ACK, CALC_CTS}));
    pc(PC_ACK);
    pc({0x05, 0x15, 0x02, 0x00, 0xAA, 0xBB, 0x65, 0x01});
    pc({0x05, 0x15, 0x01, 0x00, 0xCC, 0xCC, 0x00});
    EXPECT_FALSE(sim_idle(sim.get()));
    pc({0x05, 0x15, 0x00, 0x00});
    EXPECT_EQ(calc(), cat({CALC_ACK, CALC_ACK, CALC_ACK}));
    EXPECT_TRUE(sim_idle(sim.get()));
    EXPECT_EQ(Bytes(sim->mem.backup, sim->mem.backup + sim->mem.backup_len), BACKUP_ENTRY);
    Bytes file = read_file(store / "BACKUP.47B");
    ASSERT_EQ(file.size(), BACKUP_ENTRY.size() + 57);
    EXPECT_EQ(Bytes(file.begin() + 55, file.end() - 2), BACKUP_ENTRY);
}

TEST_F(Exchange, AutoPressOffersTheMemoryOnlyAfterAQuietLine)
{
    sim->cfg.auto_press_ms = 1500;
    put_real("A", REAL_15);
    wait(1499);
    EXPECT_EQ(calc(), Bytes{});
    wait(1);
    EXPECT_EQ(calc(), CALC_VAR_A);
    wait(3000);   // nobody answers: the calculator gives up, and offers again later
    EXPECT_TRUE(sim_idle(sim.get()));
    wait(1500);
    EXPECT_EQ(calc(), CALC_VAR_A);

    // An exchange the PC keeps going is never interrupted by an offer.
    SetUp();
    sim->cfg.auto_press_ms = 1500;
    put_real("A", REAL_15);
    pc(PC_VAR_B);
    EXPECT_EQ(calc(), cat({CALC_ACK, CALC_CTS}));
    wait(1400);
    pc(PC_ACK);
    wait(2000);
    EXPECT_EQ(calc(), Bytes{});
    pc(PC_DATA_15);
    EXPECT_EQ(calc(), CALC_ACK);
}

TEST_F(Exchange, TransferStartedByThePcWinsOverTheCalculatorsOffer)
{
    sim->cfg.auto_press_ms = 1500;
    put_real("A", REAL_15);
    sim_keep_press_set(sim.get());
    wait(1500);
    EXPECT_EQ(calc(), CALC_VAR_A);
    pc(PC_VAR_B);   // the PC did not hear the offer and sends a variable of its own
    EXPECT_EQ(calc(), cat({CALC_ACK, CALC_CTS}));
    pc(PC_ACK);
    pc(PC_DATA_15);
    EXPECT_EQ(calc(), CALC_ACK);
    EXPECT_TRUE(holds("B"));

    wait(1500);   // and a screen request in the middle of an offer
    EXPECT_EQ(calc(), CALC_VAR_A);
    pc(PC_SCREEN);
    EXPECT_EQ(calc().size(), 4u + 1030);
    pc(PC_ACK);

    // A press offers the sample variables as loaded, not what the PC sent since.
    wait(1500);
    pc(PC_ACK);
    pc(PC_CTS);
    pc(PC_ACK);
    EXPECT_EQ(calc(), cat({CALC_VAR_A, CALC_ACK, CALC_DATA_15, CALC_EOT}));
}

TEST_F(Exchange, NoSecondOfferWhileThePcHasNotReadTheFirst)
{
    sim->cfg.auto_press_ms = 1500;
    put_real("A", REAL_15);
    sim_keep_press_set(sim.get());
    wait(1500);
    EXPECT_EQ(calc(), CALC_VAR_A);
    sim_line_unread(sim.get(), CALC_VAR_A.size(), now);   // the PC is busy elsewhere
    wait(60000);
    EXPECT_EQ(calc(), Bytes{});
    // The PC reads them (the flush before a transfer of its own): that is
    // activity on the line, so its transfer has 1.5 s to begin undisturbed.
    sim_line_unread(sim.get(), 0, now);
    wait(1499);
    EXPECT_EQ(calc(), Bytes{});
    wait(1);
    EXPECT_EQ(calc(), CALC_VAR_A);
}

TEST_F(Exchange, TimeLimitsCountFromTheLastByteOnTheLine)
{
    // A packet that takes longer than the time limit on a slow line: each
    // byte has the limit, not the whole packet.
    sim->cfg.timeout_ms = 2000;
    pc(PC_VAR_A);
    EXPECT_EQ(calc(), cat({CALC_ACK, CALC_CTS}));
    pc(PC_ACK);
    for (uint8_t b : PC_DATA_15) {
        now += 500;
        pc({b});
    }
    EXPECT_EQ(calc(), CALC_ACK);
    EXPECT_TRUE(holds("A"));

    // The calculator's own packet leaves late: its wait for the answer
    // starts when the last byte has gone.
    put_real("B", REAL_15);
    request({"B"});
    wait(5000);
    EXPECT_EQ(calc(), CALC_VAR_B);
    wait(1999);
    pc(PC_ACK);
    pc(PC_CTS);
    EXPECT_EQ(calc(), cat({CALC_ACK, CALC_DATA_15}));
}

TEST_F(Exchange, TimeLimitsEndExchangesAndDropHalfPackets)
{
    sim->cfg.timeout_ms = 2000;
    put_real("A", REAL_15);
    request({"A"});
    pc(PC_ACK);
    EXPECT_EQ(calc(), CALC_VAR_A);
    wait(1999);
    EXPECT_FALSE(sim_idle(sim.get()));
    wait(1);
    EXPECT_TRUE(sim_idle(sim.get()));
    pc(PC_CTS);   // too late: no data any more
    EXPECT_EQ(calc(), Bytes{});

    pc({0x05, 0x06, 0x05});   // the start of a header, then nothing
    wait(2000);
    pc(PC_SCREEN);
    EXPECT_EQ(calc().size(), 4u + 1030);
}

TEST_F(Exchange, MalformedOrForeignPacketsGetNoData)
{
    struct Case {
        const char* what;
        Bytes offer;
        Bytes answer;
    };
    const Case cases[] = {
        // name length 9
        {"overlong name",
         {0x05, 0x06, 0x0D, 0x00, 0x0A, 0x00, 0x00, 0x09, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H',
          'I', 0x80, 0x02},
         cat({CALC_ACK, CALC_REFUSE})},
        // name length byte 1 but two name characters
        {"header longer than its name",
         {0x05, 0x06, 0x06, 0x00, 0x0A, 0x00, 0x00, 0x01, 'A', 'B', 0x8E, 0x00},
         cat({CALC_ACK, CALC_REFUSE})},
        // type 0x0B has no place in memory
        {"unknown type", {0x05, 0x06, 0x05, 0x00, 0x0A, 0x00, 0x0B, 0x01, 0x41, 0x57, 0x00},
         cat({CALC_ACK, CALC_REFUSE})},
        // machine id 85 is the calculator's own, never the PC's
        {"foreign machine id", {0x85, 0x06, 0x05, 0x00, 0x0A, 0x00, 0x00, 0x01, 0x41, 0x4C, 0x00}, {}},
    };
    for (const Case& c : cases) {
        SetUp();
        use_store();
        pc(c.offer);
        EXPECT_EQ(calc(), c.answer) << c.what;
        pc(PC_ACK);
        EXPECT_TRUE(sim_idle(sim.get())) << c.what;
        // A PC that sends the data all the same is not heard.
        pc(PC_DATA_15);
        EXPECT_EQ(calc(), Bytes{}) << c.what;
        EXPECT_FALSE(holds("A")) << c.what;
        EXPECT_TRUE(std::filesystem::is_empty(store)) << c.what;
    }
    // Data whose length differs from the header's is acknowledged but not kept.
    SetUp();
    use_store();
    pc(PC_VAR_A);
    pc(PC_ACK);
    pc({0x05, 0x15, 0x01, 0x00, 0x07, 0x07, 0x00});
    EXPECT_EQ(calc(), cat({CALC_ACK, CALC_CTS, CALC_ACK}));
    EXPECT_FALSE(holds("A"));
    EXPECT_TRUE(std::filesystem::is_empty(store));
}

TEST_F(Exchange, FaultPlanSpoilsTheNamedPacketOrByte)
{
    // The calculator sends A; the PC answers every packet as if all were well.
    const std::vector<int> normal = [] {
        Bytes all = cat({CALC_VAR_A, CALC_ACK, CALC_DATA_15, CALC_EOT});
        return std::vector<int>(all.begin(), all.end());
    }();
    auto with = [&](size_t at, int value) {
        std::vector<int> v = normal;
        v[at] = value;
        return v;
    };
    struct Case {
        const char* fault;
        const char* number;
        std::vector<int> line;
    };
    const Case cases[] = {
        {"bad-checksum", "1", with(9, 0x4D)},     // VAR: sum 4C becomes 4D
        {"bad-checksum", "3", with(29, 0x12)},    // DATA: sum 0111 becomes 0112
        {"bad-id", "1", with(0, 0x13)},
        {"bad-command", "2", with(12, 0x2A)},     // the acknowledge of the PC's clear to send
        {"nak", "2", [] {                          // the PC's clear to send gets ERR, no data
             Bytes b = cat({CALC_VAR_A, CALC_ERR});
             return std::vector<int>(b.begin(), b.end());
         }()},
        {"silent-after", "5", std::vector<int>(normal.begin(), normal.begin() + 5)},
        {"break-at", "3", with(2, -1)},
        {"frame-error-at", "16", with(15, -2)},
    };
    for (const Case& c : cases) {
        SetUp();
        put_real("A", REAL_15);
        ASSERT_EQ(simcmd_fault(&sim->cfg, c.fault, c.number), 0) << c.fault;
        request({"A"});
        std::vector<int> got = line();
        for (const Bytes& answer : {PC_ACK, PC_CTS, PC_ACK, PC_ACK}) {
            pc(answer);
            std::vector<int> more = line();
            got.insert(got.end(), more.begin(), more.end());
        }
        EXPECT_EQ(got, c.line) << c.fault << " " << c.number;
    }

    // The machine id of every packet can be 05 as well, which the PC accepts.
    SetUp();
    sim->cfg.machine_id = 0x05;
    pc(PC_EOT);
    EXPECT_EQ(calc(), PC_ACK);
}

} // namespace
