// Every state of the skinned controls: fancy buttons, check boxes, sliders and scroll bars.
#include "gui/gui_createwindow.h"
#include "gui/gui_fancycheckbox.h"
#include "gui/gui_fancyscrollbar.h"
#include "gui/gui_fancyslider.h"
#include "tools/pictures/dialogsheet.h"

namespace pictures {

namespace {

// The states come from the mouse handlers themselves, called with no real mouse. Each button is
// 120 wide with 16 between: they start at 16, 152 and 288.
void buttons(DialogSheet& s, int y) {
    s.label(16, y, "Fancy buttons: normal, under the mouse, held down");
    const char* states[] = {"Normal", "Hover", "Pressed"};
    for (int i = 0; i < 3; ++i) {
        gui_window* b = s.add(GUI_TYPE_FANCYBUTTON, uti_rect(16 + 136 * i, y + 24, 136 + 136 * i, y + 48), states[i]);
        if (i == 1) b->mouseover();
        if (i == 2) b->lbuttondown(2, 2);
    }
    // The same y is used in the dialog behind, so the inactive button stands level with the active
    // ones.
    s.label(16, y, "Inactive", s.behind());
    s.add(GUI_TYPE_FANCYBUTTON, uti_rect(16, y + 24, 136, y + 48), "Play", s.behind());
}

void checkboxes(DialogSheet& s, int y) {
    s.label(16, y, "Check boxes, off and on: normal, under the mouse, held");
    int x = 16;
    for (int on = 0; on < 2; ++on)
        for (int state = 0; state < 3; ++state) {
            auto* box = s.add<gui_fancycheckbox>(GUI_TYPE_FANCYCHECKBOX, uti_rect(x, y + 24, x + 80, y + 48),
                                                 on ? "Music" : "Sound");
            // The state is set before the mouse calls, so that they go to the button
            // getshownbutton gives for that state.
            box->setstate(on);
            if (state == 1) box->getshownbutton().mouseover();
            if (state == 2) box->getshownbutton().lbuttondown(2, 2);
            x += 88;
        }
    for (int on = 0; on < 2; ++on) {
        auto* box =
            s.add<gui_fancycheckbox>(GUI_TYPE_FANCYCHECKBOX, uti_rect(16 + 80 * on, y + 24, 88 + 80 * on, y + 48),
                                     on ? "On" : "Off", s.behind());
        box->setstate(on);
    }
}

// Each range is set before its position, which is a value within it. The level sliders start at
// 16, 184 and 352 and the last ends at 504, clear of the upright one at 528.
void sliders(DialogSheet& s, int y) {
    s.label(16, y, "Sliders 0..10 at 0, 3, 10; upright at 7");
    const int positions[] = {0, 3, 10};
    for (int i = 0; i < 3; ++i) {
        auto* sl = s.add<gui_fancyslider>(GUI_TYPE_FANCYSLIDER_HORZ,
                                          uti_rect(16 + 168 * i, y + 24, 16 + 168 * i + 152, y + 41), "");
        sl->setrange(0, 10);
        sl->setposition(positions[i]);
    }
    auto* v = s.add<gui_fancyslider>(GUI_TYPE_FANCYSLIDER_VERT, uti_rect(528, y, 545, y + 120), "");
    v->setrange(0, 10);
    v->setposition(7);
}

void scrollbars(DialogSheet& s, int y) {
    s.label(16, y, "Scroll bars 0..20 at 0, 8, 20, the down arrow held; across at 0, 12, 20");
    // The fourth bar repeats position 8, so it differs from the second just by its held arrow.
    const int positions[] = {0, 8, 20, 8};
    for (int i = 0; i < 4; ++i) {
        auto* bar = s.add<gui_fancyscrollbar>(GUI_TYPE_FANCYSCROLLBAR_VERT,
                                              uti_rect(16 + 40 * i, y + 24, 32 + 40 * i, y + 224), "");
        // Range and position belong to the bar's inner slider, while the arrows are buttons of
        // their own.
        bar->getslider()->setrange(0, 20);
        bar->getslider()->setposition(positions[i]);
        if (i == 3) bar->getbottomright().lbuttondown(2, 2);
    }
    const int across[] = {0, 12, 20};
    for (int i = 0; i < 3; ++i) {
        auto* bar = s.add<gui_fancyscrollbar>(GUI_TYPE_FANCYSCROLLBAR_HORZ,
                                              uti_rect(200, y + 24 + 40 * i, 540, y + 40 + 40 * i), "");
        bar->getslider()->setrange(0, 20);
        bar->getslider()->setposition(across[i]);
    }
    // Position 8 again, to compare with the second bar of the dialog in front.
    auto* bar =
        s.add<gui_fancyscrollbar>(GUI_TYPE_FANCYSCROLLBAR_VERT, uti_rect(16, y + 24, 32, y + 224), "", s.behind());
    bar->getslider()->setrange(0, 20);
    bar->getslider()->setposition(8);
}

} // namespace

int controls(Stage& stage, const Args& args) {
    // Each section starts at a fixed y and does not know its neighbours, so one that grows must
    // have those below it moved. The upright slider ends at 152 + 120 = 272, before the scroll
    // bars at 300, whose upright ones end at 300 + 224 = 524.
    return draw_sheet(stage, args, [](DialogSheet& s) {
        buttons(s, 8);
        checkboxes(s, 80);
        sliders(s, 152);
        scrollbars(s, 300);
    });
}

} // namespace pictures
