/*
 * Runs the credits roll inside a modal dialog and closes that dialog in one of two ways. show
 * opens the window, builds the text and puts the roll at its starting offset. From then on
 * postdraw hands each frame's time to advance, which blacks out the box, draws the roll and moves
 * it when enough time has gathered. The time is kept in one static total, not in the dialog.
 * closeoncommand is static and takes the dialog as an argument, so other dialogs can share its way
 * out.
 */
#include "frontend/title_creditsdlg.h"

#include <algorithm>

#include "engine/fsm/fsm_statemachine.h"
#include "engine/tim/tim_manager.h"
#include "engine/vga/vga_manager.h"
#include "frontend/app_application.h"
#include "frontend/map_desktop.h"
#include "frontend/title_dialogs.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"

const char* const title_creditsdlg::endingtext[11] = {
    "Your journey has come to an end.",
    "",
    "By collecting all of the parts, you know for sure now",
    "that no-one will be able to use them to do evil.",
    "",
    "There's really no point in keeping the parts around...",
    "and it could be dangerous if they fall into the wrong hands again.",
    "",
    "The decision to destroy them was an easy one.",
    "",
    "",
};

// Handed out by reference, so advance changes the total itself. Neither show nor restart resets
// it: time left over carries into the next roll.
int32_t& title_creditsdlg::accumulator() {
    static int32_t total = 0;
    return total;
}

int title_creditsdlg::init() {
    gui_fancywindow::init();
    const int rc = title_loaddialog(*this, windowfile, "title_creditsdlg");
    restart();
    return rc;
}

int title_creditsdlg::show(bool withending) {
    if (const int rc = title_opendialog(*this, false); rc < 0) return rc;
    m_roll.setmanagers(getspritemanager(), getdisplay());
    m_roll.clear();
    if (withending)
        for (const char* line : endingtext) m_roll.addtext(line);
    // The ending lines must be added after clear and before build to come ahead of the credits.
    m_roll.build(app_application::getversionstring());
    restart();
    return 0;
}

uti_rect title_creditsdlg::getrollrect() const {
    // Where the dialog lies on the screen: its own origin in root coordinates.
    const uti_point local = tolocal(0, 0);
    // tolocal(0, 0) is the screen's origin seen from the dialog, so its negative is the dialog's
    // place on the screen. At (200, 100) it gives (-200, -100); with a height of 400 the box ends
    // at 100 + 400 - 50 = 450.
    return uti_rect(-local.x, -local.y, -local.x + getwidth(), -local.y + getheight() - buttonband);
}

int title_creditsdlg::postdraw() {
    const app_application* app = app_application::get();
    const tim_manager* tim = app ? app->gettimmanager() : nullptr;
    advance(tim ? tim->getframetime() : 0);
    return 0;
}

// At most one pixel is scrolled per call, and the rest of the time stays in the total. With 16 ms
// frames the total goes 16, 32, 48, 64: the fourth frame scrolls and leaves 14. After one frame of
// 200 ms the following frames scroll one pixel each until the total is down to 50 or less.
void title_creditsdlg::advance(int32_t frametime) {
    int32_t& total = accumulator();
    total += std::max<int32_t>(frametime, 1);
    if (vga_manager* vga = getdisplay()) {
        const uti_rect r = getrollrect();
        vga->solidrect(r.left, r.top, r.right - 1, r.bottom - 1, 0);
    }
    m_roll.setmanagers(getspritemanager(), getdisplay());
    m_roll.draw(getrollrect());
    if (total > scrolldelay) {
        m_roll.scroll(1);
        total -= scrolldelay;
    }
    if (m_roll.isdone()) restart();
}

int title_creditsdlg::oncommand(gui_window* sender, int, int) { return closeoncommand(*this, sender); }

int title_creditsdlg::closeoncommand(gui_fancywindow& dialog, gui_window* sender) {
    if (!sender) return 0;
    const uti_string& id = sender->getidname();
    if (id.comparenocase("IDC_OK") != 0 && id.comparenocase("IDC_CANCEL") != 0) return 0;
    // Over the adventure map the adventure is over: straight on to world select.
    gui_manager* gui = gui_manager::get();
    // Without a GUI manager the cast gets null and yields null, so the dialog takes the slide
    // below.
    if (auto* map = dynamic_cast<map_desktop*>(gui ? gui->getdesktop() : nullptr)) {
        if (gui_module* m = gui_module::get()) m->setmodal(nullptr);
        map->clearcompleted();
        title_removedialog(dialog);
        app_application* app = app_application::get();
        if (app) app->enterscreen(app->getworldselect());
        return 0;
    }
    title_slideout(dialog);
    return 0;
}
