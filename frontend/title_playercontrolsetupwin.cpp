/*
 * Shows a profile's control sets as list rows and edits them in place. Row i stands for set i, so
 * a selected row's index is stored straight into the profile, and fill() rebuilds the rows after a
 * set is added, removed or edited. The editor runs as a child over this window: when it reports
 * GUI_CMD_CHILDFINISHED to oncommand(), the list is refilled and takes the front and the modal
 * role back. show() must hand over the profile first; close() passes the same signal on to the
 * parent.
 */
#include "frontend/title_playercontrolsetupwin.h"

#include "engine/kjm/kjm_controlset.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_msgbox.h"
#include "frontend/game_playerprofile.h"
#include "frontend/title_dialogs.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"
#include "gui/gui_types.h"

namespace {

bool playercontrolsetupwinnamed(const gui_window* w, const char* name) {
    return w && w->getidname().comparenocase(name) == 0;
}

} // namespace

int title_playercontrolsetupwin::init() {
    gui_fancywindow::init();
    const int rc = title_loaddialog(*this, windowfile, "title_playercontrolsetupwin");
    // The editor is set up even when this window's file fails, but the window's own error is the
    // one returned.
    const int editor = m_editor.init();
    return rc < 0 ? rc : editor;
}

gui_fancylistbox* title_playercontrolsetupwin::list() const {
    gui_window* c = getchild("IDC_LIST");
    return c && c->gettype() == GUI_TYPE_FANCYLISTBOX ? static_cast<gui_fancylistbox*>(c) : nullptr;
}

int title_playercontrolsetupwin::show(game_playerprofile* profile, gui_window* parent) {
    if (!profile) return -1;
    m_profile = profile;
    m_parent = parent;
    const int rc = title_opendialog(*this, false);
    if (rc < 0) return rc;
    fill();
    startanimation(GUI_SLIDE_IN_ANY);
    return 0;
}

void title_playercontrolsetupwin::fill() {
    gui_fancylistbox* rows = list();
    if (!rows) return;
    rows->clear();
    rows->layout();
    if (!m_profile) return;
    for (int i = 0; i < m_profile->getcontrolsetcount(); ++i) rows->additem(m_profile->getcontrolset(i)->getname());
    if (m_profile->getcontrolsetcount() == 0) return;
    // A stored index outside the list means set 0, as everywhere else.
    const int current = m_profile->getcontrolset(m_profile->selectedcontrolset) ? m_profile->selectedcontrolset : 0;
    rows->selectitem(current);
    rows->ensurevisible(current);
    rows->layout();
}

// The buttons are told by name, before the code is looked at. GUI_CMD_SELECTEDAGAIN is tested
// ahead of the list itself, or a second click on a row would just store its index again instead of
// opening the editor.
int title_playercontrolsetupwin::oncommand(gui_window* sender, int code, int) {
    gui_fancylistbox* rows = list();
    if (playercontrolsetupwinnamed(sender, "IDC_OK")) {
        close();
    } else if (playercontrolsetupwinnamed(sender, "IDC_ADD")) {
        add();
    } else if (playercontrolsetupwinnamed(sender, "IDC_EDIT") || code == GUI_CMD_SELECTEDAGAIN) {
        edit();
    } else if (playercontrolsetupwinnamed(sender, "IDC_DEL")) {
        remove();
    } else if (rows && sender == rows) {
        // An index of -1, no row selected, is not stored: the profile keeps its current set.
        if (m_profile && rows->getselectedindex() >= 0) m_profile->selectedcontrolset = rows->getselectedindex();
    } else if (code == GUI_CMD_CHILDFINISHED) {
        setdirty(gui_repaintframes);
        fill();
        if (gui_window* parent = getparent()) parent->bringtofront(this);
        if (gui_module* m = gui_module::get()) m->setmodal(this);
    }
    return 0;
}

void title_playercontrolsetupwin::add() {
    if (!m_profile) return;
    // More sets than a player file may hold would make the whole file unreadable.
    if (m_profile->getcontrolsetcount() >= game_playerprofile::maxcontrolsets) {
        uti_log(3, "\ntitle_playercontrolsetupwin: the player has %d control sets already.",
                m_profile->getcontrolsetcount());
        return;
    }
    kjm_controlset* set = m_profile->adddefaultcontrolset();
    set->setname(newsetname);
    // The new set is the last one: with 3 sets before, the count is now 4 and the index 3.
    m_profile->selectedcontrolset = m_profile->getcontrolsetcount() - 1;
    // The list behind the editor shows the new set already.
    fill();
    m_editor.show(set, this);
}

void title_playercontrolsetupwin::edit() {
    kjm_controlset* set = m_profile ? m_profile->getselectedcontrolset() : nullptr;
    if (set) m_editor.show(set, this);
}

void title_playercontrolsetupwin::remove() {
    gui_fancylistbox* rows = list();
    const int row = rows ? rows->getselectedindex() : -1;
    if (!m_profile || row < 0) return;
    m_profile->removecontrolset(row);
    // The rows below have moved up by one, so the list is built again; a stored index past the end
    // then selects row 0.
    fill();
    // A player may keep no set, but then plays no game: said here, where Add mends it.
    if (m_profile->getcontrolsetcount() == 0) app_tell("title_playercontrolsetupwin", nosetleft(m_profile->name));
}

uti_string title_playercontrolsetupwin::nosetleft(const uti_string& player) {
    const char* who = player.getlength() > 0 ? player.c_str() : "This player";
    uti_string text;
    text.format("%s has no control set left: in a game no key would move the pieces. Add makes a new set.", who);
    return text;
}

void title_playercontrolsetupwin::close() {
    title_slideout(*this);
    if (gui_manager* gui = gui_manager::get())
        if (gui_window* desktop = gui->getdesktop()) desktop->setdirty(gui_repaintframes);
    // The parent is told last, with this window as sender, so it takes over after title_slideout()
    // has run.
    if (m_parent) m_parent->oncommand(this, GUI_CMD_CHILDFINISHED, 0);
}
