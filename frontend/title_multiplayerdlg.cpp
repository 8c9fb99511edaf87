#include "frontend/title_multiplayerdlg.h"

#include "engine/net/net_manager.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_application.h"
#include "frontend/title_dialogs.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_listbox_item.h"
#include "gui/gui_manager.h"

namespace {

bool is(gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

net_manager* network() {
    app_application* app = app_application::get();
    return app ? app->getnetmanager() : nullptr;
}

} // namespace

int title_multiplayerdlg::init() {
    gui_fancywindow::init();
    const int rc = title_loaddialog(*this, windowfile, "title_multiplayerdlg");
    m_host.init();
    return rc;
}

void title_multiplayerdlg::search() {
    net_manager* net = network();
    if (!net || net->searchforsessions(m_sessions) < 0) m_sessions.clear();
    uti_log(6, "\ntitle_multiplayerdlg::search: %d sessions found.", int(m_sessions.size()));
    filllist();
}

void title_multiplayerdlg::filllist() {
    auto* list = dynamic_cast<gui_fancylistbox*>(getchild("IDC_LIST"));
    if (!list) return;
    list->clear();
    list->layout();
    for (const net_session& s : m_sessions) {
        gui_listbox_item* row = list->additem(s.m_name);
        if (!row) continue;
        uti_string players;
        players.format("%d / %d", s.m_currentplayers, s.m_maxplayers);
        row->setcolumntext(1, players);
    }
    list->layout();
    list->setdirty(gui_repaintframes);
}

void title_multiplayerdlg::join() {
    auto* list = dynamic_cast<gui_fancylistbox*>(getchild("IDC_LIST"));
    const int row = list && list->getselecteditem() ? list->getselectedindex() : -1;
    if (row < 0 || size_t(row) >= m_sessions.size()) return;
    net_manager* net = network();
    const int rc = net ? net->join(m_sessions[size_t(row)]) : -1;
    uti_log(6, "\ntitle_multiplayerdlg: joining \"%s\" (%d).", m_sessions[size_t(row)].m_name.c_str(), rc);
    if (rc < 0) {
        if (gui_manager* gui = gui_manager::get()) gui->messagebox(joinfailed, 2);
        return;
    }
    if (app_application* app = app_application::get()) app->gettitlescreen().gototeamconfig();
}

int title_multiplayerdlg::oncommand(gui_window* sender, int, int) {
    if (is(sender, "IDC_CANCEL")) {
        if (net_manager* net = network()) net->close();
        title_slideout(*this);
    } else if (is(sender, "IDC_HOST")) {
        m_host.show();
    } else if (is(sender, "IDC_JOIN")) {
        join();
    } else if (is(sender, "IDC_SEARCH")) {
        search();
    }
    return 0;
}
