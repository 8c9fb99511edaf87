#include "frontend/title_allgamesdlg.h"

#include "frontend/game_playerfile.h"
#include "frontend/title_dialogs.h"

int title_allgamesdlg::init() {
    gui_fancywindow::init();
    return title_loaddialog(*this, windowfile, "title_allgamesdlg");
}

int title_allgamesdlg::show(game_playerfile* record) {
    m_record = record;
    fill();
    return title_opendialog(*this);
}

void title_allgamesdlg::fill() {}

int title_allgamesdlg::oncommand(gui_window* sender, int, int) {
    if (sender && sender->getidname().comparenocase("IDC_OK") == 0) title_slideout(*this);
    return 0;
}
