#include "frontend/title_allgamesdlg.h"

#include "frontend/game_playerfile.h"
#include "frontend/title_dialogs.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_types.h"

int title_allgamesdlg::init() {
    gui_fancywindow::init();
    return title_loaddialog(*this, windowfile, "title_allgamesdlg");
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
        row->setcolumntext(1, game->gamename);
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

int title_allgamesdlg::oncommand(gui_window* sender, int, int) {
    // A double click on a game (code GUI_CMD_SELECTEDAGAIN from the list) opens its summary,
    // view only, in the game summary window, which takes getselectedgame; that window is not
    // part of the front end yet.
    if (sender && sender->getidname().comparenocase("IDC_OK") == 0) title_slideout(*this);
    return 0;
}
