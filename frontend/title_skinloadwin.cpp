/*
 * Shows a progress bar while a skin loads. install() registers a maker that creates and opens one
 * of these windows for each loading and hands over its ownership; the loader then drives it
 * through setrange() and step(), and destroying it takes it off the desktop.
 */
#include "frontend/title_skinloadwin.h"

#include <algorithm>
#include <memory>

#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "frontend/app_application.h"
#include "frontend/app_skinstyle.h"
#include "game/game_teamlist.h"
#include "gui/gui_manager.h"
#include "gui/gui_types.h"
#include "gui/gui_window_progbar.h"

namespace {

const char* const barname = "IDC_PROGBAR";
const char* const captionname = "IDC_LOADING";

} // namespace

// The parent must let go of the window here, or it would go on painting one that no longer exists.
title_skinloadwin::~title_skinloadwin() {
    if (gui_window* parent = getparent()) parent->removechild(this);
}

int title_skinloadwin::init() {
    gui_fancywindow::init();
    const int rc = loadpack(windowfile);
    if (rc != 0) uti_log(3, "\ntitle_skinloadwin::init: %s does not load (%d).", windowfile, rc);
    // Over a game's desktop it looks as the game's windows do, in the first team's skin.
    app_application* app = app_application::get();
    if (rc == 0 && app) app_takeskinstyle(*this, app->getteamlist().getteam(0));
    // Beside the game's windows, which keep the input.
    gui_manager* gui = gui_manager::get();
    if (!gui || gui->opendialog(*this, false) < 0) return rc < 0 ? rc : -1;
    if (vga_manager* vga = getdisplay()) {
        const uti_rect& screen = vga->getscreenrect();
        // The position is counted from the lower right corner: on a screen 640 wide, a window of
        // 200 starts at 640 - 200 - 45 = 395.
        moveto(screen.right - screen.left - getwidth() - rightgap,
               screen.bottom - screen.top - getheight() - bottomgap);
    }
    return 0;
}

void title_skinloadwin::setrange(int count, const uti_string& text) {
    count = std::max(count, 0);
    if (auto* bar = dynamic_cast<gui_window_progbar*>(getchild(barname))) {
        bar->setrange(0, count);
        // The bar keeps its value when the range changes, but within the new limits: a value of 8
        // with a new count of 5 becomes 5.
        bar->setvalue(std::clamp(bar->getvalue(), 0, count));
    }
    if (gui_window* caption = getchild(captionname)) caption->settext(text);
    setdirty(gui_repaintframes);
}

void title_skinloadwin::step() {
    if (auto* bar = dynamic_cast<gui_window_progbar*>(getchild(barname)))
        bar->setvalue(std::min(bar->getvalue() + bar->getstep(), bar->getmaximum()));
    setdirty(gui_repaintframes);
    gui_manager* gui = gui_manager::get();
    vga_manager* vga = getdisplay();
    // Without a desktop or display the bar has still moved on; only the drawing is left out.
    if (!gui || !gui->getdesktop() || !vga) return;
    gui->getdesktop()->setdirty(gui_repaintframes);
    gui->render(0, 0);
    vga->flip();
}

// The flag lives in the registered maker, so it holds until install() is called again. After a
// refusal the plain game_skinprogress is returned, which gives the loader an object to call in
// either case.
void title_skinloadwin::install() {
    // A window that cannot be shown is said once, not again for every team's skin.
    game_setskinprogressmaker([refused = false]() mutable -> std::unique_ptr<game_skinprogress> {
        auto win = std::make_unique<title_skinloadwin>();
        if (refused || win->init() != 0) {
            refused = true;
            return std::make_unique<game_skinprogress>();
        }
        return win;
    });
}

void title_skinloadwin::uninstall() { game_setskinprogressmaker(nullptr); }
