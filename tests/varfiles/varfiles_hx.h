// varfiles_hx.h: the headless fixture of the variable-file tests: the
// harness, a temporary data directory as the current directory, a fixed
// system date and time, and the dialogs' remembered choices forgotten.
#pragma once
#include "platform/dosfile.h"
#include "support/harness.h"
#include "support/varfile_fixture.h"
#include "core/naming.h"
#include "screens/naming_dialogs.h"

class VarfilesHx : public HxTest {
protected:
    FxDir dir;
    DosDateTime when{1993, 11, 8, 11, 42, 0};
    void set_time(const DosDateTime& t) {
        when = t;
        dosfile_set_fixed_time(&when);
    }
    void SetUp() override {
        HxTest::SetUp();
        naming_dialogs_reset();
        dosfile_set_fixed_time(&when);
    }
    void TearDown() override {
        dosfile_set_fixed_time(nullptr);
        dosfile_fail_clear();
        HxTest::TearDown();
    }
};
