/*
 * Takes a local player from the menu to its control sets and brings the outcome into the running
 * game. open notes the modal window, then calls choose at once for a single local player or shows
 * the names; oncommand turns a selection into choose, which loads the player file and shows the
 * control-set list. When a child reports that it has finished, finished hands back the keys, saves
 * the file and copies the selected set to the player. m_chosen, m_loaded and m_under carry the
 * state between these steps, so open comes first.
 */
#include "frontend/game_changecontrolswin.h"

#include "engine/uti/uti_log.h"
#include "frontend/app_msgbox.h"
#include "frontend/game_menuwin.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_listbox_item.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"

namespace {

bool is(gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

} // namespace

game_changecontrolswin::game_changecontrolswin(game_teamlist& list) : m_list(list) {}

game_changecontrolswin::~game_changecontrolswin() = default;

int game_changecontrolswin::init() {
    gui_fancywindow::init();
    const int rc = loadpack(windowfile);
    // The control-set list opens without the chooser for a game of one local player.
    const int sets = m_sets.init();
    if (rc != 0) {
        uti_log(3, "\ngame_changecontrolswin::init: %s does not load (%d).", windowfile, rc);
        // A positive code from loadpack also becomes negative, since callers test for less than 0.
        return rc < 0 ? rc : -1;
    }
    game_menuwin::centre(*this);
    return sets;
}

// The order matters: open stores positions in this vector as item data, and oncommand builds the
// vector anew to look them up.
std::vector<game_player*> game_changecontrolswin::localplayers() const {
    std::vector<game_player*> out;
    for (int i = 0; game_player* p = m_list.getplayer(i); ++i)
        if (!p->remote) out.push_back(p);
    return out;
}

int game_changecontrolswin::open() {
    m_chosen = nullptr;
    if (gui_module* m = gui_module::get()) m_under = m->getmodal();
    const std::vector<game_player*> players = localplayers();
    if (players.empty()) {
        uti_log(3, "\ngame_changecontrolswin::open: the game has no local player.");
        return -1;
    }
    if (m_list.countlocalplayers() == 1) {
        // players is not empty here, so front() can stand in when getlocalplayer gives null.
        choose(m_list.getlocalplayer() ? m_list.getlocalplayer() : players.front());
        return 0;
    }
    if (auto* list = dynamic_cast<gui_fancylistbox*>(getchild("IDC_LIST"))) {
        list->clear();
        for (size_t i = 0; i < players.size(); ++i)
            if (gui_listbox_item* item = list->additem(players[i]->name)) item->setuserdata(static_cast<int>(i));
    }
    gui_manager* gui = game_getengine().gui;
    if (!gui || gui->opendialog(*this) < 0) return -1;
    startanimation(GUI_SLIDE_IN_ANY);
    return 0;
}

void game_changecontrolswin::choose(game_player* player) {
    if (!player) return;
    // Set even when the file then fails to load; finished tests m_loaded as well before it saves
    // or copies anything.
    m_chosen = player;
    // A file that does not read is never written back over (the record would be empty).
    m_loaded = m_file.load(player->playerfile) == 0;
    if (!m_loaded) {
        uti_log(3, "\ngame_changecontrolswin::choose: the player file %s does not load; its controls stay.",
                player->playerfile.c_str());
        return;
    }
    // The list gets the address of the profile inside m_file, so m_file has to keep this player's
    // data until finished has saved it.
    if (m_sets.show(&m_file.getprofile(), this) != 0)
        uti_log(3, "\ngame_changecontrolswin::choose: the control-set list cannot be opened.");
}

void game_changecontrolswin::finished() {
    // The list has gone; the menu under it takes the keys again.
    if (gui_module* m = gui_module::get(); m && (!m->getmodal() || m->getmodal() == &m_sets)) m->setmodal(m_under);
    // Tested only after the keys were handed back, so the menu gets them even when there is
    // nothing to save.
    if (!m_chosen || !m_loaded) return;
    // No name is given, so save writes to the file name that load kept in m_file.
    const bool saved = m_file.save(uti_string()) == 0;
    // The selected set is always one of the profile's, or none.
    if (const kjm_controlset* set = m_file.getprofile().getselectedcontrolset()) m_chosen->controlset.copyfrom(*set);
    // The set was copied to the player before this test, so a failed save costs only the stored
    // choice.
    if (saved) return;
    const uti_string text = fio_cannotwrite("player file", m_file.getfilename(), m_file.getproblem(),
                                            "The controls chosen apply in this game, but are not kept.");
    app_tell("game_changecontrolswin", text);
}

int game_changecontrolswin::oncommand(gui_window* sender, int code, int) {
    if (code == GUI_CMD_CHILDFINISHED) {
        finished();
        return 0;
    }
    auto* list = dynamic_cast<gui_fancylistbox*>(getchild("IDC_LIST"));
    const bool ok = is(sender, "IDC_OK") && code == GUI_CMD_CLICK;
    if (ok || (sender == list && code == GUI_CMD_SELECTEDAGAIN)) {
        const std::vector<game_player*> players = localplayers();
        const int index = list ? list->getselecteddata() : -1;
        // With nothing selected, or an index past the end because there are fewer local players
        // than when the list was filled, no player is chosen; OK then just closes.
        if (list && list->getselectedindex() >= 0 && index >= 0 && index < static_cast<int>(players.size()))
            choose(players[static_cast<size_t>(index)]);
    }
    // Comes after choose: once the control-set list is modal, close finds that this window is not
    // and leaves the modal window alone.
    if (ok || (is(sender, "IDC_CANCEL") && code == GUI_CMD_CLICK)) close();
    return 0;
}

bool game_changecontrolswin::oncancel() {
    close();
    return true;
}

void game_changecontrolswin::close() {
    // The list opened for the chosen player stays modal; the menu is given back when it ends.
    if (gui_module* m = gui_module::get(); m && m->getmodal() == this) m->setmodal(m_under);
    if (gui_window* parent = getparent()) {
        parent->removechild(this);
        parent->setdirty(gui_repaintframes);
    }
}
