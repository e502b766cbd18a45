// screen_fixture.h: the headless set-up of the Receive and CopyDisplay
// screen tests: the harness, the program's menus, an open port with a
// scripted calculator behind it, a recording printer and a fresh data
// directory as the current directory.
#pragma once
#include <cstdio>
#include <string>

#include "calc_peer.h"
#include "support/harness.h"
#include "screens/prtscrn_dialog.h"
#include "platform/keyboard.h"
#include "platform/dosfile.h"
#include "core/printer.h"
#include "support/recording_printer.h"
#include "screens/menus.h"
#include "screens/port_boxes.h"
#include "screens/state.h"
#include "support/varfile_fixture.h"
#include "core/naming.h"
#include "screens/naming_dialogs.h"

class LinkScreenTest : public HxTest {
protected:
    calc_peer::Peer peer;
    FxDir* dir = nullptr;

    void SetUp() override {
        HxTest::SetUp();
        ASSERT_EQ(menus_create(), 0);
        hx_settings().port_ready = 1;
        naming_dialogs_reset();
        prtscrn_dialog_reset();
        recording_printer_install();
        dir = new FxDir();
        DosDateTime fixed = {2024, 3, 7, 9, 5, 0};
        dosfile_set_fixed_time(&fixed);
    }
    void TearDown() override {
        port_close();
        dosfile_set_fixed_time(nullptr);
        dosfile_fail_clear();
        delete dir;
        recording_printer_remove();
        HxTest::TearDown();
    }

    // Puts the scripted calculator under a Link of its own and under the screens.
    void attach_peer() {
        peer.attach();
        port_attach(&peer.port);
    }

    // The text of status-window line `line` from client column col.
    static std::string status_text(const HxScreen& s, int line, int col, int len) {
        return s.text(21 + col, 7 + line, len);
    }
};

// The image block an EPS file must hold for image: 64 lines of 16 " hh"
// (lower-case hexadecimal), each ended by CR LF.
inline std::string eps_hex_lines(const Bytes& image) {
    std::string out;
    for (size_t i = 0; i < image.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", image[i]);
        out += hex;
        if (i % 16 == 15) out += "\r\n";
    }
    return out;
}
