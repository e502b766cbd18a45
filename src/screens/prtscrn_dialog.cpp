// prtscrn_dialog.cpp: the three-choice question for a received screen image,
// in the 40 x 8 dialog window at screen column 20, row 14.
//
// Each choice is drawn in LIGHTGRAY on BLACK with its hot letter in BLACK on
// LIGHTGRAY; the highlighted one is BLACK on LIGHTGRAY throughout.
#include "screens/prtscrn_dialog.h"

#include "ui/screen.h"
#include "ui/window.h"
#include "screens/naming_dialogs.h"

static int16_t g_prtscrn_choice = PRTSCRN_TIFF;

static const ChoiceLine g_prtscrn_choices[] = {
    {" A TIFF File.                ", 3, 3, 'T'},
    {" An EPS File.                ", 4, 4, 'E'},
    {" SKIP, discard the data.     ", 5, 1, 'S'},
};

void prtscrn_dialog_reset() { g_prtscrn_choice = PRTSCRN_TIFF; }

int16_t prtscrn_dialog() {
    win_clear(g_win_choice, nullptr, WHITE, BLACK, ' ');
    win_print(g_win_choice, 4, 1, WHITE, BLACK, "Save the PrtScrn data to:");
    g_prtscrn_choice = static_cast<int16_t>(naming_dialogs_choice_run(g_prtscrn_choices, 3, g_prtscrn_choice, PRTSCRN_SKIP));
    return g_prtscrn_choice;
}
