/*
 * Lets the player store the running adventure in a player file under a description. show() loads
 * the file into m_player and lists its adventures, and oncommand() copies a chosen row's
 * description into the edit box or, on OK, passes the typed text to storeadventure(). That changes
 * m_player first and then writes it to m_playerfile, so show() has to have set both before OK can
 * work. The outcome of the write decides whether the dialog closes.
 */
#include "frontend/title_savegamedlg.h"

#include <memory>
#include <string_view>

#include "engine/fio/fio_file.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_application.h"
#include "frontend/app_dialog.h"
#include "frontend/title_dialogs.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_listbox_item.h"
#include "gui/gui_manager.h"
#include "platform/core/localdate.h"
#include "platform/fs/file.h"

namespace {

const char* const savegamedlglistname = "IDC_LIST";
const char* const descname = "IDC_DESC";
const char* const notsavedhere = "The adventure cannot be saved to it.";

bool savegamedlgis(gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

} // namespace

uti_string title_today() { return uti_string(plat::local_date().c_str()); }

// The loop runs backwards because new adventures are appended to the record: with three saved, the
// rows carry 2, 1 and 0 as their data. A row's own position is therefore not its index in the
// record. The columns are added only once, so the same list can be filled again on a later
// showing.
void title_listadventures(gui_fancylistbox& list, const game_playerfile& player) {
    if (list.getcolumncount() == 0) {
        list.addcolumn("Saved", 88);
        list.addcolumn("Description", 240);
    }
    list.clear();
    list.layout();
    for (int i = int(player.adventures.size()) - 1; i >= 0; --i) {
        const game_advsavegame& a = *player.adventures[size_t(i)];
        gui_listbox_item* row = list.additem(a.name);
        if (!row) continue;
        row->setcolumntext(1, a.description);
        row->setuserdata(i);
    }
    list.layout();
}

int title_savegamedlg::init() {
    gui_fancywindow::init();
    const int rc = loadpack(windowfile);
    if (rc != 0) uti_log(3, "\ntitle_savegamedlg::init: %s does not load (%d).", windowfile, rc);
    return rc < 0 ? rc : 0;
}

void title_savegamedlg::show(const uti_string& playerfile) {
    // The result is kept until the dialog is open, so that the message about a bad file comes up
    // over the dialog and not before it.
    const bool read = m_player.load(playerfile) == 0;
    m_playerfile = playerfile;
    gui_window* desc = getchild(descname);
    if (desc) desc->settext("");
    if (auto* list = dynamic_cast<gui_fancylistbox*>(getchild(savegamedlglistname)))
        title_listadventures(*list, m_player);
    if (title_opendialog(*this, false) < 0) return;
    if (desc) {
        // The click is simulated at the box's own corner, to put the caret there without the
        // player having to click.
        bringtofront(desc);
        desc->lbuttondown(0, 0);
    }
    startanimation(GUI_SLIDE_IN_ANY);
    // Said as the dialog opens, before an adventure is described for a file that cannot keep it.
    uti_string cannot;
    // A file that does not exist is no reason for a message: only one that is there and fails to
    // load, or one that loads but reports a write problem, is told.
    if (!read && plat::file_exists(playerfile.c_str()))
        cannot = fio_cannotread("player file", playerfile, m_player.getproblem(), notsavedhere);
    else if (read && m_player.getwriteproblem().getlength() > 0)
        cannot.format("The player file %s may not be written (%s). %s", playerfile.c_str(),
                      m_player.getwriteproblem().c_str(), notsavedhere);
    if (cannot.getlength() == 0) return;
    uti_log(3, "\ntitle_savegamedlg: told: %s", cannot.c_str());
    if (gui_manager* gui = gui_manager::get()) gui->messagebox(cannot, 0);
}

// Without a running adventure there is nothing to store, and true is returned so that OK simply
// closes the dialog. The date and description are set on the running adventure itself, before the
// copy is made, so they stay with it even when the write fails.
bool title_savegamedlg::storeadventure(const uti_string& text) {
    app_application* app = app_application::get();
    if (!app || !app->getadventure()) return true;
    game_advsavegame& current = *app->getadventure();
    current.setname(title_today());
    current.setdescription(text);
    game_advsavegame* slot = nullptr;
    // The match is exact, letter case included: "Castle" and "castle" are two saves. The first
    // match is overwritten where it stands, so a replaced adventure keeps its place in the record
    // and in the list.
    for (auto& a : m_player.adventures)
        if (a->description.getlength() == text.getlength() &&
            std::string_view(a->description.c_str()) == text.c_str()) {
            slot = a.get();
            break;
        }
    if (!slot) {
        m_player.adventures.push_back(std::make_unique<game_advsavegame>());
        slot = m_player.adventures.back().get();
    }
    slot->copyfrom(current);
    if (m_player.save(m_playerfile) == 0) return true;
    // The message is built before the record is loaded again, because it takes its reason from the
    // problem m_player holds after the failed save.
    m_notsaved = fio_cannotwrite("player file", m_playerfile, m_player.getproblem(),
                                 "The adventure is not saved; the file is kept as it was.");
    uti_log(3, "\ntitle_savegamedlg: told: %s", m_notsaved.c_str());
    // The record goes back to what the file holds, so that another try stores this adventure once.
    m_player.load(m_playerfile);
    return false;
}

int title_savegamedlg::oncommand(gui_window* sender, int code, int) {
    gui_window* desc = getchild(descname);
    const uti_string text = desc ? desc->gettext() : uti_string();
    if (savegamedlgis(sender, savegamedlglistname) && code == 3) {
        auto* list = dynamic_cast<gui_fancylistbox*>(sender);
        gui_listbox_item* row = list ? list->getselecteditem() : nullptr;
        // With the row's description in the box, a following OK replaces that adventure, unless
        // the text is changed first.
        if (row && desc) {
            desc->settext(row->getcolumntext(1));
            desc->setdirty(gui_repaintframes);
        }
    }
    // storeadventure() runs once for an OK: on failure this branch returns before the slide-out,
    // and the later test looks only at the sender's name.
    if (savegamedlgis(sender, "IDC_OK") && !storeadventure(text)) {
        // The dialog stays with its description: the player may free the disk and try again.
        if (gui_manager* gui = gui_manager::get()) gui->messagebox(m_notsaved, 0);
        setdirty(gui_repaintframes);
        return 0;
    }
    if (savegamedlgis(sender, "IDC_OK") || savegamedlgis(sender, "IDC_CANCEL")) title_slideout(*this);
    return 0;
}
