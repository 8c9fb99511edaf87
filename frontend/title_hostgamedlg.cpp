/*
 * Asks for a session name and a player limit, then hosts a network session with them. Each showing
 * reads the layout again and fills in the presets. Both buttons take the dialog down and end its
 * modal state; only OK goes on to the network manager, and only a hosted session leads to team
 * configuration.
 */
#include "frontend/title_hostgamedlg.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/net/net_manager.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_application.h"
#include "frontend/title_dialogs.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"
#include "gui/gui_types.h"

namespace {

bool hostgamedlgis(gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

} // namespace

// Where long has 64 bits, "3000000000" parses whole and is cut to INT_MAX here; where it has 32,
// strtol itself stops at that same limit.
int title_hostgamedlg::readplayers(const uti_string& text) {
    errno = 0;
    const long n = std::strtol(text.c_str(), nullptr, 10);
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return int(n);
}

int title_hostgamedlg::show() {
    // What the previous showing owned goes first, since the layout is loaded again into this same
    // object.
    deleteowned();
    title_loaddialog(*this, windowfile, "title_hostgamedlg");
    if (title_opendialog(*this, false) < 0) return -1;
    if (gui_window* players = getchild("IDC_PLAYERS")) players->settext(presetplayers);
    if (gui_window* name = getchild("IDC_NAME")) {
        app_application* app = app_application::get();
        uti_string text;
        text.format("%s's game", app ? app->gettitlescreen().getrecord().getprofile().name.c_str() : "");
        name->settext(text);
    }
    startanimation(GUI_SLIDE_IN_ANY);
    return 0;
}

int title_hostgamedlg::oncommand(gui_window* sender, int, int) {
    const bool ok = hostgamedlgis(sender, "IDC_OK");
    if (!ok && !hostgamedlgis(sender, "IDC_CANCEL")) return 0;
    gui_window* players = getchild("IDC_PLAYERS");
    gui_window* namebox = getchild("IDC_NAME");
    // Both boxes are read before the dialog is removed, and the name is kept as a copy for the
    // hosting below.
    const int most = readplayers(players ? players->gettext() : uti_string());
    const uti_string name = namebox ? namebox->gettext() : uti_string();
    title_removedialog(*this);
    if (gui_module* module = gui_module::get()) module->setmodal(nullptr);
    if (!ok) return 0;
    app_application* app = app_application::get();
    net_manager* net = app ? app->getnetmanager() : nullptr;
    // A missing application or network manager counts as a failed hosting and ends in the same
    // message box.
    const int rc = net ? net->host(most, name) : -1;
    uti_log(6, "\ntitle_hostgamedlg: hosting \"%s\" for %d players (%d).", name.c_str(), most, rc);
    // Without a session nobody could join: the player is told instead of waiting in vain.
    if (rc < 0) {
        if (gui_manager* gui = gui_manager::get()) gui->messagebox("Failed to host session!", 2);
        return 0;
    }
    // No null check is needed: a result that is not negative means the network manager was reached
    // through app.
    app->gettitlescreen().gototeamconfig();
    return 0;
}
