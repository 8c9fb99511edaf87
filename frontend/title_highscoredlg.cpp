/*
 * Rebuilds the score list from the configuration on each showing and hands the dialog's closing to
 * the credits dialog's shared handler. The list is filled even when the dialog could not be
 * opened; only the slide-in depends on that result.
 */
#include "frontend/title_highscoredlg.h"

#include <memory>

#include "frontend/app_config.h"
#include "frontend/title_creditsdlg.h"
#include "frontend/title_dialogs.h"
#include "frontend/title_highscorelistitem.h"
#include "gui/gui_fancylistbox.h"

int title_highscoredlg::init() {
    gui_fancywindow::init();
    return title_loaddialog(*this, windowfile, "title_highscoredlg");
}

gui_fancylistbox* title_highscoredlg::getlist() const {
    gui_window* c = getchild("IDC_LIST");
    return c && c->gettype() == GUI_TYPE_FANCYLISTBOX ? static_cast<gui_fancylistbox*>(c) : nullptr;
}

int title_highscoredlg::show() {
    const int rc = title_opendialog(*this, false);
    if (gui_fancylistbox* list = getlist()) fill(*list);
    if (rc == 0) startanimation(GUI_SLIDE_IN_ANY);
    return rc;
}

void title_highscoredlg::fill(gui_fancylistbox& list) {
    list.clear();
    list.layout();
    int rank = 1;
    // Nothing is sorted here: the rank is the position in the stored order, so the entries must
    // already stand best first, and equal scores get different ranks.
    for (const MtdHighScoreEntry& entry : m_config.highscores) {
        auto row = std::make_unique<title_highscorelistitem>();
        uti_string text;
        text.format("%d", rank++);
        row->setcolumntext(0, text);
        // These numbers are the row's text numbers, not its drawn columns: the name is text 2 and
        // the date text 1.
        row->setcolumntext(2, entry.playername);
        row->setcolumntext(1, entry.date);
        text.format("%d", entry.score);
        row->setcolumntext(3, text);
        if (spr_manager* sprites = getspritemanager()) row->loadportrait(*sprites, entry.portraitfile);
        list.additem(std::move(row));
    }
}

int title_highscoredlg::oncommand(gui_window* sender, int, int) {
    return title_creditsdlg::closeoncommand(*this, sender);
}
