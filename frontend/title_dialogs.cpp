/*
 * Loads, centres, opens, slides and removes dialogs for the title screen's windows. A dialog goes
 * through title_loaddialog once and through title_opendialog at each showing, which centres it
 * again before any slide starts. It goes either by a slide or at once through title_removedialog.
 */
#include "frontend/title_dialogs.h"

#include <algorithm>

#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_manager.h"
#include "gui/gui_types.h"

int title_loaddialog(gui_fancywindow& dialog, const char* windowfile, const char* who) {
    const int rc = dialog.loadpack(windowfile);
    if (rc != 0) {
        uti_log(3, "\n%s::init: %s does not load (%d).", who, windowfile, rc);
        // A positive loader result becomes -1, so callers need only test for a negative one.
        return rc < 0 ? rc : -1;
    }
    title_centredialog(dialog);
    return 0;
}

void title_centredialog(gui_fancywindow& dialog) {
    const gui_frameborders b = dialog.getframeborders();
    const int outerwidth = b.left + dialog.getwidth() + 2 * b.right;
    const int outerheight = b.top + dialog.getheight() + 2 * b.bottom;
    int screenwidth = 800, screenheight = 600;
    if (vga_manager* vga = dialog.getdisplay()) {
        screenwidth = vga->getscreenrect().right - vga->getscreenrect().left;
        screenheight = vga->getscreenrect().bottom - vga->getscreenrect().top;
    }
    // The frame is centred, then its left and top borders are added to reach the window's own
    // origin. On 800 pixels, a width of 400 with side borders of 4 makes 412 outside, so x is 194
    // + 4 = 198.
    dialog.moveto(std::max((screenwidth - outerwidth) / 2, 0) + b.left,
                  std::max((screenheight - outerheight) / 2, 0) + b.top);
}

int title_opendialog(gui_fancywindow& dialog, bool slide) {
    gui_manager* gui = gui_manager::get();
    if (!gui || gui->opendialog(dialog) < 0) return -1;
    title_centredialog(dialog);
    if (slide) dialog.startanimation(GUI_SLIDE_IN_ANY);
    return 0;
}

void title_slideout(gui_fancywindow& dialog) { dialog.startanimation(GUI_SLIDE_OUT_ANY); }

void title_removedialog(gui_fancywindow& dialog) {
    gui_window* parent = dialog.getparent();
    if (parent) parent->removechild(&dialog);
    if (gui_manager* gui = gui_manager::get())
        if (gui_window* desktop = gui->getdesktop()) desktop->setdirty(gui_repaintframes);
}
