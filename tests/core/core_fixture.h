// core_fixture.h: the set-up of the tests that run the rules with no
// screen: the virtual clock, no keys, a fresh data directory as the current
// directory with a fixed file time, a recording printer, a scripted front
// end, and a scripted calculator behind the serial driver.
#pragma once
#include <gtest/gtest.h>

#include "core/frontend.h"
#include "core/job_rows.h"
#include "core/varfile.h"
#include "core/printer.h"
#include "core/serial.h"
#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/keyboard.h"
#include "receive/calc_peer.h"
#include "support/recording_printer.h"
#include "support/scripted_frontend.h"
#include "support/varfile_fixture.h"

class CoreTest : public ::testing::Test {
public:
    FxDir dir;
    ScriptedFrontend frontend;
    CoreConfig config{};
    calc_peer::Peer peer;
    JobRows rows{};
    DataBuffer buffer{};
    Printer printer{};   // as the program starts: it needs initialising

    void SetUp() override {
        clock_set_virtual(true);
        kbd_script_reset();
        kbd_abort_disarm();
        recording_printer_install();
        DosDateTime fixed = {2024, 3, 7, 9, 5, 0};
        dosfile_set_fixed_time(&fixed);
    }
    void TearDown() override {
        dosfile_set_fixed_time(nullptr);
        dosfile_fail_clear();
        recording_printer_remove();
        kbd_abort_disarm();
        clock_set_virtual(false);
    }
    CoreContext cx() { return CoreContext{&config, &frontend, &rows, &printer}; }
};

// A variable as the calculator offers it and as a file holds it.
struct CalcVar {
    uint8_t type;
    std::string name;
    calc_peer::Bytes data;
    calc_peer::Bytes header() const {
        return calc_peer::var_header(type, name, static_cast<uint16_t>(data.size()));
    }
    calc_peer::Bytes entry() const { return calc_peer::var_entry(header(), data); }
};
inline const CalcVar kCalcReal = {0, "X", {0x00, 0x80, 0x10, 0x25, 0, 0, 0, 0, 0, 0}};
inline const CalcVar kCalcString = {12, "S", {0x02, 0x00, 'H', 'I'}};
