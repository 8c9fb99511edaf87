/*
 * Greets a player who has no usable player file. OK is passed on to the desktop as a click on its
 * new-player button, so the creation of a player stays in one place.
 */
#include "frontend/title_welcomedlg.h"

#include "frontend/game_playerfile.h"
#include "frontend/title_dialogs.h"
#include "gui/gui_manager.h"
#include "gui/gui_types.h"
#include "platform/fs/scan.h"

bool title_welcomedlg::isfirststart() {
    // A matching file name is not enough: the file must also load, and the first that does ends
    // the search.
    for (const std::string& name : plat::scan_directory("*.plr")) {
        game_playerfile probe;
        if (probe.load(name.c_str()) == 0) return false;
    }
    return true;
}

int title_welcomedlg::init() {
    gui_fancywindow::init();
    return title_loaddialog(*this, windowfile, "title_welcomedlg");
}

int title_welcomedlg::show() { return title_opendialog(*this); }

int title_welcomedlg::oncommand(gui_window* sender, int, int) {
    if (!sender) return 0;
    const bool ok = sender->getidname().comparenocase("IDC_OK") == 0;
    if (!ok && sender->getidname().comparenocase("IDC_CANCEL") != 0) return 0;
    if (ok) {
        gui_manager* gui = gui_manager::get();
        gui_window* desktop = gui ? gui->getdesktop() : nullptr;
        gui_window* button = desktop ? desktop->getchild(newplayerbutton) : nullptr;
        // The command runs before this dialog slides out. Without a desktop or such a button, OK
        // only closes the dialog.
        if (button) desktop->oncommand(button, GUI_CMD_CLICK, 0);
    }
    title_slideout(*this);
    return 0;
}
