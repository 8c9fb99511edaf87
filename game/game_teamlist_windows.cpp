// game_teamlist: every window of a game placed by the skin's window-position table.
#include "engine/fio/fio_resnode.h"
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "game/game_adventureplaces.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_gridview.h"
#include "game/game_nextpieceview.h"
#include "game/game_player.h"
#include "game/game_powerupshop.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_manager.h"

namespace {

// Turns the table's units into a share of the area: 5000 across a width of 800 is 5000 * 800 *
// 0.0001 = 400 pixels.
constexpr double tenthousandth = 0.0001;

// Chooses both the table that positionwindows reads and whether it applies the fixed adventure
// places afterwards.
bool adventurelayout(int gametype) {
    return gametype == game_gametype_adventure || gametype == game_gametype_customlevel ||
           gametype == game_gametype_customworld;
}

// The usable area: the display, less the chat band at the top of a network game.
struct area {
    // All zero without a display, which makes every scaled rectangle empty instead of failing.
    int width = 0, height = 0, top = 0;
    uti_rect scaled(const uti_rect& r) const {
        return uti_rect(int(r.left * width * tenthousandth), int(r.top * height * tenthousandth) + top,
                        int(r.right * width * tenthousandth), int(r.bottom * height * tenthousandth) + top);
    }
    // These places are multiplied by the area directly, without the table's factor, so 0.5 means
    // half of it. As in the other overload, top moves the result below the chat band.
    uti_rect scaled(const game_adventureplace& f) const {
        return uti_rect(int(f.left * width), int(f.top * height) + top, int(f.right * width),
                        int(f.bottom * height) + top);
    }
};

// A place in ten-thousandths of the usable area: anything else is damage.
bool inrange(const uti_rect& r) {
    for (int v : {r.left, r.top, r.right, r.bottom})
        if (v < 0 || v > 10000) return false;
    return true;
}

// Null without a sprite manager; positionwindows then reckons with a chat band of no height.
spr_font* currentfont() {
    spr_manager* spr = game_getengine().spr;
    return spr ? spr->getdefaultfont() : nullptr;
}

// Prefers the desktop the first team installed and falls back on the manager's current one, so the
// windows can be placed when no game desktop was set.
gui_window* desktopof(const game_teamlist& list) {
    if (gui_window* d = list.getgamedesktop()) return d;
    gui_manager* gui = game_getengine().gui ? game_getengine().gui : gui_manager::get();
    return gui ? gui->getdesktop() : nullptr;
}

// Places a window by its node of the table; a window whose node is missing stays where it is.
void place(gui_window* w, fio_resnode* table, const uti_string& node, const area& a, gui_window* desktop) {
    // Callers pass the result of a dynamic_cast or a system window that may not have been made, so
    // null is expected here.
    if (!w) return;
    fio_resitem* item = table ? table->findchild(node) : nullptr;
    uti_rect r;
    // The order of the tests matters: the cast needs a node, and r holds a place only once getrect
    // has succeeded, which the range test below depends on.
    if (!item || !item->isnode() || static_cast<fio_resnode*>(item)->getrect(r) < 0) {
        uti_log(3, "\ngame_teamlist::positionwindows: the layout has no place for %s.", node.c_str());
    } else if (!inrange(r)) {
        uti_log(3, "\ngame_teamlist::positionwindows: the place of %s lies outside the screen.", node.c_str());
    } else {
        w->setrect(a.scaled(r));
    }
    // Done even when no place was found, so a window left where it was still gets a font and a
    // layout. A font set earlier is kept.
    if (!w->getfont()) w->setfont(currentfont());
    w->layout();
    // Null for windows that already hang on a desktop: they are placed but not added again.
    if (desktop) {
        desktop->addchild(w);
        desktop->setdirty(gui_repaintframes);
    }
}

// The fixed places are what a window covers with its frame; a skinned window's frame lies
// outside its rectangle (a border left and above it, two right and below).
void placeat(gui_window* w, const uti_rect& r) {
    if (!w) return;
    gui_frameborders b;
    if (const auto* f = dynamic_cast<const gui_fancywindow*>(w)) b = f->getframeborders();
    // With borders of 4, a place of 100,100 to 300,200 gives a window of 104,104 to 292,192: the
    // frame takes 4 at the left and top and 8 at the right and bottom, and so fills the place
    // exactly.
    w->setrect(uti_rect(r.left + b.left, r.top + b.top, r.right - 2 * b.right, r.bottom - 2 * b.bottom));
    w->layout();
}

} // namespace

// Missing tables and places are only logged and the result is still 0; only an exception gives -1.
int game_teamlist::positionwindows(fio_resnode* skintree) {
    try {
        vga_manager* vga = game_getengine().vga;
        area a;
        if (vga) {
            a.width = vga->getscreenrect().right - vga->getscreenrect().left;
            a.height = vga->getscreenrect().bottom - vga->getscreenrect().top;
        }
        if (gametype() == game_gametype_network) {
            const spr_font* font = currentfont();
            // The band is four text lines high. With a line height of 10 and a display of 600, top
            // is 40 and height 560, so a bottom of 10000 still lands on 560 + 40 = 600.
            a.top = 4 * (font ? font->getlineheight() : 0);
            a.height -= a.top;
        }
        uti_string path;
        // Outside the adventure layouts the table is named after the number of grids, not of
        // teams: two teams with three grids between them look up 3-team.
        const bool adventure = adventurelayout(gametype());
        if (adventure)
            path = "Window Positions\\Adventure";
        else
            path.format("Window Positions\\%d-team", countgrids());
        fio_resitem* found = skintree ? skintree->findpath(path) : nullptr;
        fio_resnode* table = found && found->isnode() ? static_cast<fio_resnode*>(found) : nullptr;
        if (!table) uti_log(3, "\ngame_teamlist::positionwindows: the skin has no %s.", path.c_str());
        gui_window* desktop = desktopof(*this);

        // Both numbers run on across teams and start at 1. With two players on the first grid and
        // one on the second, the second grid's player uses Next Piece 3.
        int gridnumber = 0, playernumber = 0;
        for (const auto& t : teams_)
            for (const auto& g : t->getgrids()) {
                ++gridnumber;
                uti_string node;
                node.format("Grid %d", gridnumber);
                // The view need not be a window; if it is not, the cast gives null and place does
                // nothing.
                place(dynamic_cast<gui_window*>(&g->getview()), table, node, a, desktop);
                node.format("Powerup %d", gridnumber);
                place(dynamic_cast<gui_window*>(&g->getshop()), table, node, a, desktop);
                for (const auto& p : g->players) {
                    node.format("Next Piece %d", ++playernumber);
                    place(dynamic_cast<gui_window*>(p->getnextpieceview()), table, node, a, desktop);
                }
            }
        // CreateSystemWindows has already added these two to the desktop, hence the null.
        place(scorewindow_, table, "Scores", a, nullptr);
        place(statwindow_, table, "Stats", a, nullptr);

        // The fixed places have to come after the table, since they replace what it gave. They
        // cover only the first grid, its first player's preview and the two system windows;
        // anything further keeps its place from the table.
        if (adventure) {
            if (game_grid* first = getgrid(0)) {
                placeat(dynamic_cast<gui_window*>(&first->getview()), a.scaled(game_adventuregrid));
                placeat(dynamic_cast<gui_window*>(&first->getshop()), a.scaled(game_adventureshop));
                if (!first->players.empty())
                    placeat(dynamic_cast<gui_window*>(first->players.front()->getnextpieceview()),
                            a.scaled(game_adventurenext));
            }
            placeat(scorewindow_, a.scaled(game_adventurescores));
            placeat(statwindow_, a.scaled(game_adventurestats));
        }
        return 0;
    } catch (...) {
        uti_log(3, "\ngame_teamlist::positionwindows: caught exception.");
        return -1;
    }
}
