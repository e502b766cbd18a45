// prtscrn_dialog.cpp: the three-choice question for a received screen image,
// in the 40 x 8 dialog window at screen column 20, row 14.
//
// Each choice is drawn in LIGHTGRAY on BLACK with its hot letter in BLACK on
// LIGHTGRAY; the highlighted one is BLACK on LIGHTGRAY throughout.
#include "link/prtscrn_dialog.h"

#include "shell/keycode.h"
#include "ui/screen.h"
#include "ui/window.h"

static int16_t g_prtscrn_choice = PRTSCRN_TIFF;

static const struct {
    const char* text;
    int hot;
    uint16_t key;
} g_prtscrn_choices[] = {
    {" A TIFF File.                ", 3, 'T'},
    {" An EPS File.                ", 4, 'E'},
    {" SKIP, discard the data.     ", 1, 'S'},
};
constexpr int PRTSCRN_CHOICES = 3;

void prtscrn_dialog_reset() { g_prtscrn_choice = PRTSCRN_TIFF; }

static void prtscrn_draw(int i, bool highlighted) {
    const auto& c = g_prtscrn_choices[i];
    if (highlighted) {
        win_print(g_win_choice, 4, 3 + i, BLACK, LIGHTGRAY, c.text);
        return;
    }
    win_print(g_win_choice, 4, 3 + i, LIGHTGRAY, BLACK, c.text);
    win_put_cell(g_win_choice, 4 + c.hot, 3 + i, BLACK, LIGHTGRAY, static_cast<uint8_t>(c.text[c.hot]));
}

int16_t prtscrn_dialog() {
    win_clear(g_win_choice, nullptr, WHITE, BLACK, ' ');
    win_print(g_win_choice, 4, 1, WHITE, BLACK, "Save the PrtScrn data to:");
    int current = g_prtscrn_choice;
    for (int i = 0; i < PRTSCRN_CHOICES; ++i) prtscrn_draw(i, i == current);
    win_show(g_win_choice, 20, 14, 1);
    int chosen = -1;
    while (chosen < 0) {
        uint16_t key = keycode_read();
        if (key == KC_ESC) chosen = PRTSCRN_SKIP;
        if (key == KC_ENTER) chosen = current;
        for (int i = 0; i < PRTSCRN_CHOICES; ++i)
            if (key == g_prtscrn_choices[i].key) chosen = i;
        if (chosen < 0 && (key == KEY_UP || key == KEY_DOWN)) {
            prtscrn_draw(current, false);
            current = (current + (key == KEY_DOWN ? 1 : PRTSCRN_CHOICES - 1)) % PRTSCRN_CHOICES;
            prtscrn_draw(current, true);
        }
    }
    win_hide(g_win_choice);
    g_prtscrn_choice = static_cast<int16_t>(chosen);
    return g_prtscrn_choice;
}
