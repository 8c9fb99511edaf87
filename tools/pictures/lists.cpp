// The list boxes, icon lists and text boxes in their states: empty, partly filled, scrolled,
// typing, masked, inactive.
#include <string>
#include <vector>

#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "gui/gui_createwindow.h"
#include "gui/gui_fancyiconlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_module.h"
#include "gui/gui_window_textbox.h"
#include "tools/mkdata/screens.h"
#include "tools/mkdata/theme/powerups.h"
#include "tools/pictures/dialogsheet.h"

namespace pictures {

namespace {

struct rowtext {
    const char* name;
    const char* score;
};
const rowtext players[] = {{"Mira Calloway", "12400"},  {"Tobin Rask", "9850"},  {"Yuna Fell", "7200"},
                           {"Corwin Ashgrove", "6130"}, {"Pella Quist", "5990"}, {"Ivo Marren", "4410"}};

// Fills a two-column list with the given number of rows and lays it out before returning, so
// callers select and scroll a list that already has its content.
gui_fancylistbox* listbox(DialogSheet& s, const uti_rect& r, int rows, gui_window* parent = nullptr,
                          int namewidth = 150) {
    auto* list = s.add<gui_fancylistbox>(GUI_TYPE_FANCYLISTBOX, r, "", parent);
    list->addcolumn("Player", namewidth);
    list->addcolumn("Points", 70);
    for (int i = 0; i < rows; ++i) {
        const rowtext& p = players[i % 6];
        std::string name = p.name;
        // Past the six players the names repeat with a number: row 6 is the first name with 2, row
        // 199 the second name with 34.
        if (i >= 6) name += " " + std::to_string(i / 6 + 1);
        list->additem(name.c_str())->setcolumntext(1, p.score);
    }
    list->layout();
    return list;
}

void listboxes(DialogSheet& s, int y) {
    s.label(16, y, "List boxes: empty, partly filled, scrolled, scrolled across");
    listbox(s, uti_rect(16, y + 24, 280, y + 144), 0);
    listbox(s, uti_rect(296, y + 24, 560, y + 144), 3)->selectitem(1);
    gui_fancylistbox* scrolled = listbox(s, uti_rect(16, y + 160, 280, y + 280), 200);
    // No slider is set here; the scrolled state is left to the selection of a row far down the
    // list.
    scrolled->selectitem(40);
    // The columns are 260 + 70 = 330 wide in a box of 264, which leaves something to scroll
    // across.
    gui_fancylistbox* across = listbox(s, uti_rect(296, y + 160, 560, y + 280), 5, nullptr, 260);
    across->gethorzbar().getslider()->setposition(60);
}

// Draws each powerup into a file in the scratch folder and loads it back as a sprite. One that
// cannot be saved or loaded is left out, so the result may be shorter or empty. The caller has to
// delete the sprites.
std::vector<spr_sprite*> powerups(spr_manager& sprites, const std::string& scratch) {
    std::vector<spr_sprite*> out;
    for (const theme::PowerupArt& p : theme::powerup_art()) {
        const std::string path = scratch + "/powerup" + std::to_string(p.kind) + ".s16";
        if (!theme::powerup_sprite(theme::SkinStyle::glossy, p.kind).save(path)) continue;
        if (spr_sprite* sprite = sprites.loadsprite(path.c_str(), 0, nullptr)) {
            sprite->setdrawmode(DRAWMODE_CENTER);
            out.push_back(sprite);
        }
    }
    return out;
}

void iconlists(DialogSheet& s, int y, const std::vector<spr_sprite*>& icons) {
    s.label(16, y, "Icon lists: empty, partly filled, scrolled");
    const int counts[] = {0, 4, 25};
    for (int i = 0; i < 3; ++i) {
        auto* list = s.add<gui_fancyiconlist>(GUI_TYPE_FANCYICONLIST,
                                              uti_rect(16 + 186 * i, y + 24, 186 + 186 * i, y + 144), "");
        list->setcellsize(44, 44);
        // The icons are taken in turn until the count is reached. The test for an empty vector
        // also guards the remainder, which would otherwise divide by zero.
        for (int k = 0; k < counts[i] && !icons.empty(); ++k) list->addicon(icons[size_t(k) % icons.size()]);
        list->layout();
        list->setselection(i == 2 ? 9 : 1);
        if (i == 2) list->getscrollbar().getslider()->setposition(2);
    }
}

void textboxes(DialogSheet& s, int y) {
    s.label(16, y, "Text boxes: empty, masked, at its limit; typing, in front");
    auto box = [&](const uti_rect& r, const char* text) {
        auto* b = s.add<gui_window_textbox>(GUI_TYPE_TEXTBOX, r, text);
        b->autosize();
        return b;
    };
    box(uti_rect(16, y + 24, 280, y + 40), "");
    box(uti_rect(296, y + 24, 560, y + 40), "secret")->setmask('*');
    gui_window_textbox* full = box(uti_rect(16, y + 56, 280, y + 72), "Player One");
    // The text is exactly 10 characters long, so the box is full.
    full->setlimit(10);
    // The last control of the dialog in front owns the caret, as the one the player pressed.
    gui_window_textbox* typing = box(uti_rect(296, y + 56, 560, y + 72), "Mira Calloway");
    // Without a module the sheet is drawn with no caret set. The caret's owner is set directly, as
    // no press or key reaches the box.
    if (gui_module* m = gui_module::get()) {
        m->getcaret().owner = typing;
        m->getcaret().charindex = 3;
    }
}

// Fills the narrow dialog behind. Its name column is 80 instead of 150, so both columns take 150
// of the list's 152 pixels.
void inactive(DialogSheet& s) {
    s.label(16, 8, "Behind the dialog", s.behind());
    listbox(s, uti_rect(16, 32, 168, 152), 4, s.behind(), 80)->selectitem(2);
    auto* b = s.add<gui_window_textbox>(GUI_TYPE_TEXTBOX, uti_rect(16, 168, 168, 184), "Blue team", s.behind());
    b->autosize();
}

} // namespace

int lists(Stage& stage, const Args& args) {
    ScreenWorkshop& shop = stage.workshop();
    // Made before the sheet, because the icon lists are filled from these sprites.
    const std::vector<spr_sprite*> icons = powerups(*shop.sprites(), shop.scratch());
    const int rc = draw_sheet(stage, args, [&](DialogSheet& s) {
        listboxes(s, 8);
        iconlists(s, 304, icons);
        // Has to stay the last section that adds to the dialog in front, so that its typing box
        // remains the last control there; inactive adds just to the other dialog.
        textboxes(s, 464);
        inactive(s);
    });
    // draw_sheet has destroyed the sheet and its lists by now, so no list is left to use the
    // icons. The exit code is kept in rc so that they are deleted after a failure too.
    for (spr_sprite* icon : icons) shop.sprites()->deletesprite(icon);
    return rc;
}

} // namespace pictures
