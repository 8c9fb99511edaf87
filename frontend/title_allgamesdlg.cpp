#include "frontend/title_allgamesdlg.h"

#include "frontend/app_application.h"
#include "frontend/closure_gamesummarywin.h"
#include "frontend/game_playerfile.h"
#include "frontend/title_dialogs.h"
#include "game/game_engine.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_module.h"
#include "gui/gui_types.h"

namespace {

// What the list calls a game: the name the player gave it, else the comment, else the kind of
// game with its grid; nothing in a game names it, so most games have no name.
uti_string gamelabel(const game_gameresult& game) {
    if (game.gamename.getlength() > 0) return game.gamename;
    if (game.gamecomment.getlength() > 0) return game.gamecomment;
    const char* kind = "Game";
    switch (game.gametype) {
    case game_gametype_practice: kind = "Practice game"; break;
    case game_gametype_adventure: kind = "Adventure level"; break;
    case game_gametype_network: kind = "Network game"; break;
    case game_gametype_customlevel: kind = "Custom level"; break;
    case game_gametype_customworld: kind = "Custom world level"; break;
    default: break;
    }
    uti_string label;
    label.format("%s, %dx%d, %d balls", kind, game.width, game.height, game.colours);
    return label;
}

} // namespace

title_allgamesdlg::title_allgamesdlg() = default;

title_allgamesdlg::~title_allgamesdlg() {
    // The summary leaves the desktop before it goes.
    if (m_summary && m_summary->getparent()) m_summary->getparent()->removechild(m_summary.get());
}

int title_allgamesdlg::init() {
    gui_fancywindow::init();
    const int rc = title_loaddialog(*this, windowfile, "title_allgamesdlg");
    if (app_application* app = app_application::get(); app && !m_summary) {
        // Kept when its window file did not load: showing it says so.
        m_summary = std::make_unique<closure_gamesummarywin>(*app);
        m_summary->setup(true);
    }
    return rc;
}

int title_allgamesdlg::show(game_playerfile* record) {
    m_record = record;
    fill();
    return title_opendialog(*this);
}

gui_fancylistbox* title_allgamesdlg::getlist() const {
    gui_window* c = getchild("IDC_LIST");
    return c && c->gettype() == GUI_TYPE_FANCYLISTBOX ? static_cast<gui_fancylistbox*>(c) : nullptr;
}

void title_allgamesdlg::fill() {
    gui_fancylistbox* list = getlist();
    if (!list) return;
    list->clear();
    list->layout();
    if (!m_record) return;
    // The newest game first; each row remembers where its game lies in the record.
    for (int i = int(m_record->results.size()) - 1; i >= 0; --i) {
        const game_gameresult* game = m_record->results[size_t(i)].get();
        if (!game) continue;
        gui_listbox_item* row = list->additem(game->date);
        if (!row) continue;
        row->setcolumntext(1, gamelabel(*game));
        uti_string score;
        score.format("%d", game->score);
        row->setcolumntext(2, score);
        row->setuserdata(i);
    }
}

const game_gameresult* title_allgamesdlg::getselectedgame() const {
    const gui_fancylistbox* list = getlist();
    const gui_listbox_item* row = list ? list->getselecteditem() : nullptr;
    if (!row || !m_record) return nullptr;
    const int i = row->getuserdata();
    return i >= 0 && size_t(i) < m_record->results.size() ? m_record->results[size_t(i)].get() : nullptr;
}

int title_allgamesdlg::oncommand(gui_window* sender, int code, int) {
    if (!sender) return 0;
    if (sender->getidname().comparenocase("IDC_OK") == 0) {
        title_slideout(*this);
    } else if (code == GUI_CMD_SELECTEDAGAIN && sender == getlist()) {
        const game_gameresult* game = getselectedgame();
        if (!game || !m_summary || !m_record) return 0;
        // As a game of the file, not its newest: only looked at, nothing edited or entered.
        if (m_summary->setgame(m_record->getprofile().name, m_record->getfilename(), game, false) == 0)
            m_summaryshown = true;
    }
    return 0;
}

int title_allgamesdlg::postdraw() {
    if (m_summaryshown && m_summary && !m_summary->getparent()) {
        m_summaryshown = false;
        gui_module* module = gui_module::get();
        if (module && getparent() && !module->getmodal()) module->setmodal(this);
    }
    return gui_fancywindow::postdraw();
}
