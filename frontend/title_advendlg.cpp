/*
 * Runs the adventure dialog: it lists custom worlds, custom levels and saved adventures, and
 * starts the one chosen. oncommand sends each button to its action. A custom world or level starts
 * from the selected row's kind and file name, while new and saved adventures are first handed to
 * the application and then go through begin. The saved-games list and m_player are filled together
 * in show, and loadsaved depends on the two matching.
 */
#include "frontend/title_advendlg.h"

#include <memory>

#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_application.h"
#include "frontend/app_dialog.h"
#include "frontend/title_dialogs.h"
#include "frontend/map_desktop.h"
#include "frontend/map_worldmap.h"
#include "frontend/state_map.h"
#include "frontend/state_worldselect.h"
#include "frontend/title_savegamedlg.h"
#include "game/CLevelBallGrid.h"
#include "game/game_engine.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_listbox_item.h"
#include "gui/gui_manager.h"
#include "platform/fs/scan.h"

namespace {

// Accepts a null window, so oncommand can pass its sender unchecked.
bool advendlgis(gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

// Null when the child is missing and also when it is not a fancy list box, so callers have one
// test for both.
gui_fancylistbox* listof(const gui_window& w, const char* name) {
    return dynamic_cast<gui_fancylistbox*>(w.getchild(name));
}

} // namespace

int title_advendlg::init() {
    gui_fancywindow::init();
    const int rc = loadpack(windowfile);
    if (rc != 0) uti_log(3, "\ntitle_advendlg::init: %s does not load (%d).", windowfile, rc);
    // Columns are added only to a list that has none, so a second init does not double them.
    if (gui_fancylistbox* list = listof(*this, "IDC_LIST"); list && list->getcolumncount() == 0) {
        list->addcolumn("Kind", 48);
        list->addcolumn("File", 120);
        list->addcolumn("Title", 200);
    }
    center();
    updatebuttons();
    return rc < 0 ? rc : 0;
}

// Rows are added to those already there. One call for worlds and one for levels fill a mixed list,
// but repeating a call lists its files twice.
void title_advendlg::filllist(bool worlds) {
    gui_fancylistbox* list = listof(*this, "IDC_LIST");
    if (!list) return;
    for (const std::string& file : plat::scan_directory(worlds ? "*.mcw" : "*.med", plat::ScanFor::names)) {
        uti_string title;
        if (worlds) {
            fio_file world;
            map_worldmap graph;
            // Listed all the same: chosen, it says what is wrong with it.
            if (world.open(file.c_str()) < 0 || graph.load("medit.tmp", &world) != 0)
                title = "(cannot be read)";
            else
                title = graph.gettitle();
        } else {
            // The whole level is loaded just to get its name. Level and file are new for each
            // entry, so nothing carries over from the one before.
            CLevelBallGrid level;
            fio_file f;
            uti_string why;
            // Listed all the same, as a world is: chosen, it says what is wrong with it.
            if (f.open(file.c_str()) < 0 || !level.loadfile(f, why))
                title = "(cannot be read)";
            else
                title = level.getname();
        }
        // The kind text is more than a label: updatebuttons and startcustom look for a "W" in it
        // to tell a world from a level, so a new wording must keep that difference.
        gui_listbox_item* row = list->additem(worlds ? "WRLD" : "LVL");
        if (!row) continue;
        row->setcolumntext(1, file.c_str());
        row->setcolumntext(2, title);
    }
    list->layout();
    updatebuttons();
}

void title_advendlg::updatebuttons() {
    gui_fancylistbox* list = listof(*this, "IDC_LIST");
    gui_listbox_item* row = list ? list->getselecteditem() : nullptr;
    // find gives a position, so "WRLD" yields 0 and counts as a world, while "LVL" has no "W" and
    // counts as a level.
    const bool world = row && row->getcolumntext(0).find("W") >= 0;
    // At most one of the two buttons is visible, and with no row selected both are hidden.
    if (gui_window* b = getchild("IDC_CUSTOMWORLD")) b->sethidden(!row || !world);
    if (gui_window* b = getchild("IDC_CUSTOMLEVEL")) b->sethidden(!row || world);
    setdirty(gui_repaintframes);
}

void title_advendlg::show() {
    // The player file is read at each opening, before the list is built from it.
    m_player.load(m_playerfile);
    if (gui_fancylistbox* saved = listof(*this, "IDC_SAVEDGAMES")) title_listadventures(*saved, m_player);
    title_opendialog(*this);
}

void title_advendlg::startcustom() {
    gui_fancylistbox* list = listof(*this, "IDC_LIST");
    gui_listbox_item* row = list ? list->getselecteditem() : nullptr;
    app_application* app = app_application::get();
    if (!row || !app) return;
    const uti_string file = row->getcolumntext(1);
    if (row->getcolumntext(0).find("W") >= 0) {
        fio_file world;
        world.open(file);
        // The world is checked before anything in the application is changed, so a refused one
        // leaves the game type, map state and current adventure as they were.
        if (uti_string why; !map_desktop::checkworld(world, why)) {
            tell(map_desktop::cannotopen(file, why));
            return;
        }
        state_map& map = app->getmapstate();
        map.setworldfile(file);
        map.setplayerfile(m_playerfile);
        app->setgametype(game_gametype_customworld);
        // A custom world gets a fresh adventure of its own that starts at world 0. The application
        // owns it from setadventure on, and it is in place before the map screen is entered.
        auto adventure = std::make_unique<game_advsavegame>();
        adventure->currentworld = 0;
        app->setadventure(std::move(adventure));
        app->enterscreen(map);
    } else {
        app->setgametype(game_gametype_customlevel);
        // On failure the reason comes back in why, which lives just long enough to be worded for
        // the player.
        if (uti_string why; !app->startlevel(m_playerfile, file, nullptr, nullptr, &why))
            tell(app_application::levelnotstarted(why));
    }
}

void title_advendlg::tell(const uti_string& text) {
    uti_log(3, "\ntitle_advendlg: %s", text.c_str());
    if (gui_manager* gui = gui_manager::get()) gui->messagebox(text, 0);
}

void title_advendlg::loadsaved() {
    gui_fancylistbox* saved = listof(*this, "IDC_SAVEDGAMES");
    gui_listbox_item* row = saved ? saved->getselecteditem() : nullptr;
    app_application* app = app_application::get();
    // The row's user data serves as an index into m_player.adventures, so the list must come from
    // the same load as m_player. Without a row the index is -1.
    const int index = row ? row->getuserdata() : -1;
    if (!row && saved) {
        // Nothing to continue: said, rather than a button that does nothing.
        if (gui_manager* gui = gui_manager::get())
            gui->messagebox(saved->getitemcount() == 0 ? nothingsaved : choosesaved, 0);
        return;
    }
    // The -1 also covers a window without a saved-games list, which passes the test above. An
    // index equal to the number of adventures is refused as well.
    if (!app || index < 0 || index >= int(m_player.adventures.size())) return;
    const game_advsavegame& chosen = *m_player.adventures[size_t(index)];
    auto adventure = std::make_unique<game_advsavegame>();
    // The application gets a copy to own and change; the entry in m_player stays as it was loaded
    // and is still needed for the message below.
    adventure->copyfrom(chosen);
    app->setadventure(std::move(adventure));
    if (m_player.tellonce(chosen)) tell(damagedsave(chosen));
    begin();
}

uti_string title_advendlg::damagedsave(const game_advsavegame& saved) {
    uti_string text;
    // The description names the adventure, or its name when the description is empty. The text
    // from getmended completes the sentence after "To go on,".
    text.format("The saved adventure \"%s\" was damaged. To go on, %s. Save the adventure to keep it so.",
                saved.description.getlength() > 0 ? saved.description.c_str() : saved.name.c_str(),
                saved.getmended().c_str());
    return text;
}

// Common end of the new and saved paths. The adventure must already be set in the application,
// since its current world decides which screen comes next.
void title_advendlg::begin() {
    app_application* app = app_application::get();
    if (!app) return;
    app->setgametype(game_gametype_adventure);
    state_worldselect& select = app->getworldselect();
    // Both the world-select and the map state get the player file before the choice below, because
    // either may be the next to run.
    select.setplayerfile(m_playerfile);
    app->getmapstate().setplayerfile(m_playerfile);
    // The world-select screen's player is also who a world played from here belongs to.
    state_worldselect::playername() = m_playerfile;
    // An adventure with a record for its current world, and a world number below adventureworlds,
    // goes straight into that world. If one of these tests or worldselect_playworld fails, the
    // world-select screen opens instead.
    const game_advsavegame* a = app->getadventure();
    if (a && a->getcurrentworldrecord() && a->currentworld < game_advsavegame::adventureworlds &&
        worldselect_playworld(a->currentworld))
        return;
    app->enterscreen(select);
}

int title_advendlg::oncommand(gui_window* sender, int code, int) {
    // A new selection may be of the other kind, so the buttons are set again before the sender is
    // looked at.
    if (code == GUI_CMD_SELCHANGED) updatebuttons();
    if (advendlgis(sender, "IDC_CUSTOMWORLD") || advendlgis(sender, "IDC_CUSTOMLEVEL")) {
        startcustom();
    } else if (advendlgis(sender, "IDC_CANCEL")) {
        title_slideout(*this);
    } else if (advendlgis(sender, "IDC_LOAD")) {
        loadsaved();
    } else if (advendlgis(sender, "IDC_NEW")) {
        if (app_application* app = app_application::get()) {
            // A new adventure replaces the application's current one before begin reads it.
            app->setadventure(std::make_unique<game_advsavegame>());
            begin();
        }
    }
    return 0;
}
