/*
 * Fills an icon list with the numbered portraits of the global archive and writes the chosen file
 * name into a player record. loadlayout and setrecord must come before show, which loads the
 * sprites and keeps their names in m_names in icon order. oncommand turns the selected icon's
 * index back into a name, then releases the sprites and gives the desktop its modal place back.
 */
#include "frontend/title_chooseportdlg.h"

#include <algorithm>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/spr/spr_spriteframe.h"
#include "engine/uti/uti_log.h"
#include "frontend/game_playerfile.h"
#include "frontend/title_desktop.h"
#include "gui/gui_fancyiconlist.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"
#include "gui/gui_types.h"

namespace {

const char* const iconlistname = "IDC_ICONLIST";
const char* const chooseportdlgokbutton = "IDC_OK";
const char* const cancelbutton = "IDC_CANCEL";

bool named(gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

} // namespace

int title_chooseportdlg::loadlayout() {
    const int rc = loadpack(windowfile);
    if (rc != 0) uti_log(3, "\ntitle_chooseportdlg: %s does not load (%d).", windowfile, rc);
    // A positive result counts as a failure too: 2 becomes -1, while a negative one is passed on
    // unchanged.
    return rc < 0 ? rc : (rc > 0 ? -1 : 0);
}

gui_fancyiconlist* title_chooseportdlg::iconlist() const {
    return dynamic_cast<gui_fancyiconlist*>(getchild(iconlistname));
}

int title_chooseportdlg::show() {
    gui_fancyiconlist* icons = iconlist();
    gui_manager* gui = gui_manager::get();
    spr_manager* sprites = getspritemanager();
    if (!m_record || !gui || !sprites || gui->opendialog(*this) < 0 || !icons) return -1;
    // Drops what an earlier showing left, so that icon and name indexes both start again at 0.
    freeicons();
    m_opening = m_record->getportraitfile();

    int widest = 0, highest = 0;
    // A record whose portrait is none of the list (a new player has none) is shown with the
    // fallback portrait: that one is marked.
    int fallback = -1;
    // Cleared first, so that a negative selection after the loop means the record's portrait was
    // not found.
    icons->setselection(-1);
    for (int n = 0; n < maxportraits; ++n) {
        uti_string name;
        name.format(portraitformat, n);
        fio_file entry;
        // The portraits are numbered without gaps: the first missing number ends them.
        if (entry.open(name, &fio_globalarchive()) < 0) break;
        entry.close();
        spr_sprite* sprite = sprites->loadsprite(name, SPR_LOAD_SYSMEM, &fio_globalarchive());
        if (!sprite) break;
        sprite->setdrawmode(DRAWMODE_CENTER);
        icons->addicon(sprite);
        // One name is stored for each icon added, which makes m_names[n] the file of icon n;
        // oncommand depends on this.
        m_names.push_back(std::make_unique<uti_string>(name));
        if (name.comparenocase(m_opening.c_str()) == 0) icons->setselection(n);
        if (name.comparenocase(game_playerfile::defaultportrait) == 0) fallback = n;
        widest = std::max(widest, sprite->getwidth());
        highest = std::max(highest, sprite->getheight());
    }
    if (icons->getselection() < 0) icons->setselection(fallback);
    // Cells fit the largest extent in each direction: sprites of 64 by 80 and 70 by 72 give cells
    // of 70 by 80.
    icons->setcellsize(widest, highest);
    icons->layout();
    if (icons->getselection() >= 0) icons->scrolltoselection();
    center();
    setdirty(gui_repaintframes);
    startanimation(GUI_SLIDE_IN_ANY);
    return 0;
}

void title_chooseportdlg::freeicons() {
    gui_fancyiconlist* icons = iconlist();
    spr_manager* sprites = getspritemanager();
    // The sprites are deleted while the list still holds their pointers; clearing it first would
    // lose them.
    if (icons && sprites)
        for (spr_sprite* s : icons->geticons()) sprites->deletesprite(s);
    if (icons) {
        icons->clearicons();
        icons->layout();
    }
    m_names.clear();
}

int title_chooseportdlg::oncommand(gui_window* sender, int, int) {
    const bool ok = named(sender, chooseportdlgokbutton), cancel = named(sender, cancelbutton);
    if ((!ok && !cancel) || !m_record) return 0;
    if (cancel) m_record->setportraitfile(m_opening);
    if (ok) {
        gui_fancyiconlist* icons = iconlist();
        const int chosen = icons ? icons->getselection() : -1;
        // Without a valid selection the record keeps the portrait name it has.
        if (chosen >= 0 && chosen < int(m_names.size())) m_record->setportraitfile(*m_names[size_t(chosen)]);
        if (spr_manager* sprites = getspritemanager()) m_record->loadportrait(*sprites);
    }
    // Comes after the chosen name has been used, because this empties m_names.
    freeicons();
    startanimation(GUI_SLIDE_OUT_ANY);
    if (gui_manager* gui = gui_manager::get())
        if (gui_window* desktop = gui->getdesktop()) {
            desktop->setdirty(gui_repaintframes);
            if (gui_module* m = gui_module::get()) m->setmodal(desktop);
            if (auto* title = dynamic_cast<title_desktop*>(desktop)) title->refreshplayerlist();
        }
    // Called last, when the icons are freed and the desktop is modal again.
    if (m_onclose) m_onclose(ok);
    return 0;
}
