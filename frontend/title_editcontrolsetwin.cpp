/*
 * Lists the bindings of a control set, lets the player rename the set and passes a chosen binding
 * to the bind window. show keeps the caller's set and parent until close lets go of both and tells
 * the parent. In between, change opens the bind window with this dialog as its parent, and the
 * finished command that comes back leads to rebound, which rebuilds the list.
 */
#include "frontend/title_editcontrolsetwin.h"

#include "engine/kjm/kjm_controlset.h"
#include "frontend/title_dialogs.h"
#include "game/game_engine.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_listbox_item.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"
#include "gui/gui_types.h"

namespace {

bool editcontrolsetwinnamed(const gui_window* w, const char* name) {
    return w && w->getidname().comparenocase(name) == 0;
}

} // namespace

int title_editcontrolsetwin::init() {
    gui_fancywindow::init();
    return title_loaddialog(*this, windowfile, "title_editcontrolsetwin");
}

gui_fancylistbox* title_editcontrolsetwin::list() const {
    gui_window* c = getchild("IDC_LIST");
    return c && c->gettype() == GUI_TYPE_FANCYLISTBOX ? static_cast<gui_fancylistbox*>(c) : nullptr;
}

// The set is borrowed and must outlive the dialog's showing. The slide is started last, once the
// rows and the name are in place.
int title_editcontrolsetwin::show(kjm_controlset* set, gui_window* parent) {
    if (!set) return -1;
    m_set = set;
    m_parent = parent;
    const int rc = title_opendialog(*this, false);
    if (rc < 0) return rc;
    fill();
    if (gui_window* name = getchild("IDC_TEXT")) name->settext(set->getname());
    startanimation(GUI_SLIDE_IN_ANY);
    return 0;
}

void title_editcontrolsetwin::fill() {
    gui_fancylistbox* rows = list();
    if (!rows) return;
    rows->clear();
    rows->layout();
    if (!m_set) return;
    // Rows are added in binding order, because change uses the selected row's index to look up the
    // binding.
    for (int i = 0; i < m_set->getcount(); ++i) {
        const kjm_control* binding = m_set->getcontrol(i);
        if (gui_listbox_item* row = rows->additem(binding->getname()))
            row->setcolumntext(1, binding->getdescription(game_getengine().kjm));
    }
    rows->layout();
}

int title_editcontrolsetwin::oncommand(gui_window* sender, int code, int) {
    const bool ok = editcontrolsetwinnamed(sender, "IDC_OK");
    if (ok || editcontrolsetwinnamed(sender, "IDC_CANCEL"))
        close(ok);
    else if (editcontrolsetwinnamed(sender, "IDC_CHANGE") || code == GUI_CMD_SELECTEDAGAIN)
        change();
    else if (code == GUI_CMD_CHILDFINISHED)
        rebound();
    return 0;
}

void title_editcontrolsetwin::change() {
    gui_fancylistbox* rows = list();
    kjm_control* binding = rows && m_set ? m_set->getcontrol(rows->getselectedindex()) : nullptr;
    if (!binding) return;
    setdirty(gui_repaintframes);
    m_bind.show(gui_manager::get(), game_getengine().kjm, binding, this, bindpack, bindwindowfile);
}

// fill clears the list, so the selected row is read first and selected again afterwards. The
// dialog then comes back to the front and is made modal again.
void title_editcontrolsetwin::rebound() {
    gui_fancylistbox* rows = list();
    const int row = rows ? rows->getselectedindex() : -1;
    setdirty(gui_repaintframes);
    fill();
    if (rows && row >= 0) {
        rows->selectitem(row);
        rows->layout();
    }
    if (gui_window* parent = getparent()) parent->bringtofront(this);
    if (gui_module* m = gui_module::get()) m->setmodal(this);
}

// keepname decides about the name alone; bindings are neither stored nor restored here.
void title_editcontrolsetwin::close(bool keepname) {
    if (keepname && m_set)
        if (const gui_window* name = getchild("IDC_TEXT")) m_set->setname(name->gettext());
    title_slideout(*this);
    if (gui_manager* gui = gui_manager::get())
        if (gui_window* desktop = gui->getdesktop()) desktop->setdirty(gui_repaintframes);
    // The set belongs to the opener, which may let it go once told.
    gui_window* parent = m_parent;
    // Both members are cleared before the call: the parent may then free the set, or show this
    // dialog with another one, without the new values being wiped afterwards.
    m_parent = nullptr;
    m_set = nullptr;
    if (parent) parent->oncommand(this, GUI_CMD_CHILDFINISHED, 0);
}
