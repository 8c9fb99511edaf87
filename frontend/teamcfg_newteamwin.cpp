/*
 * Shows and closes dialogs on a desktop, and runs the dialog that makes a new team. showforplayer
 * keeps the player file and presets the name; OK later loads that same file again and passes its
 * profile to the state as a team, a grid and a player. The screen's lists are refreshed after the
 * dialog closes.
 */
#include "frontend/teamcfg_newteamwin.h"

#include "engine/uti/uti_log.h"
#include "frontend/game_playerfile.h"
#include "frontend/state_teamconfig.h"
#include "frontend/teamcfg_screen.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"
#include "gui/gui_types.h"

namespace {

// Windows slide only on the desktop that is on the screen.
bool onscreen(gui_window& w) {
    // The window's root must be the GUI's current desktop; without a GUI or a desktop the answer
    // is false and callers skip the animation.
    gui_manager* gui = gui_manager::get();
    return gui && gui->getdesktop() && gui->getdesktop() == w.getroot();
}

} // namespace

int teamcfg_showdialog(gui_window& desktop, gui_fancywindow& dialog) {
    gui_manager* gui = gui_manager::get();
    if (!gui || gui->opendialog(dialog, true, &desktop) < 0) return -1;
    dialog.center();
    if (onscreen(desktop)) dialog.startanimation(GUI_SLIDE_IN_ANY);
    return 0;
}

void teamcfg_closedialog(gui_fancywindow& dialog) {
    gui_window* parent = dialog.getparent();
    if (!parent) return;
    // Modality is given up before the slide begins, and only when this dialog holds it, so another
    // modal window keeps its own.
    if (gui_module* m = gui_module::get(); m && m->getmodal() == &dialog) m->setmodal(nullptr);
    // A slide out takes the window off its desktop when it ends.
    if (!onscreen(*parent) || dialog.startanimation(GUI_SLIDE_OUT_ANY) < 0) parent->removechild(&dialog);
    parent->setdirty(gui_repaintframes);
}

int teamcfg_newteamwin::init() {
    gui_fancywindow::init();
    const int rc = loadpack(windowfile);
    if (rc != 0) {
        uti_log(3, "\nteamcfg_newteamwin::init: %s does not load (%d).", windowfile, rc);
        return rc < 0 ? rc : -1;
    }
    center();
    return 0;
}

void teamcfg_newteamwin::showforplayer(gui_window& desktop, const uti_string& playerfile) {
    m_playerfile = playerfile;
    uti_string name;
    // With no player file, or one that does not load, the name stays empty and clears whatever
    // text an earlier showing left.
    if (playerfile.getlength() > 0) {
        game_playerfile file;
        if (file.load(playerfile) >= 0) name = file.getprofile().teamname;
    }
    if (gui_window* text = getchild("IDC_TEXT")) text->settext(name);
    teamcfg_showdialog(desktop, *this);
}

void teamcfg_newteamwin::close() { teamcfg_closedialog(*this); }

bool teamcfg_newteamwin::maketeam(const uti_string& teamname) {
    game_playerfile file;
    if (file.load(m_playerfile) < 0)
        uti_log(3, "\nteamcfg_newteamwin: cannot load player file %s.", m_playerfile.c_str());
    const game_playerprofile& profile = file.getprofile();
    game_team* team = m_state.addteam(teamname, profile.skinfile, {}, false);
    // Each step needs the object made before it: no team means no grid, and no grid means
    // addplayer is not called. What was already made stays in the state.
    game_grid* grid = team ? m_state.addgrid(team, &profile.rules, {}, false) : nullptr;
    return grid && m_state.addplayer(grid, profile.name, m_playerfile, {}, false);
}

int teamcfg_newteamwin::oncommand(gui_window* sender, int code, int) {
    if (code != GUI_CMD_CLICK || !sender) return 0;
    setdirty(gui_repaintframes);
    if (sender->getidname().comparenocase("IDC_OK") == 0) {
        gui_window* text = getchild("IDC_TEXT");
        const uti_string name = text ? text->gettext() : uti_string();
        // An empty name makes nothing and leaves the dialog open for another try.
        if (name.getlength() == 0) return 0;
        maketeam(name);
        close();
        m_screen.refreshlists();
    } else if (sender->getidname().comparenocase("IDC_CANCEL") == 0) {
        close();
    }
    return 0;
}
