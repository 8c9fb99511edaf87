#include "frontend/title_serviceproviderdlg.h"

#include "engine/net/net_manager.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_application.h"
#include "frontend/title_desktop.h"
#include "frontend/title_dialogs.h"
#include "game/game_gridpowerup.h"
#include "game/game_teamlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"
#include "gui/gui_types.h"

namespace {

bool serviceproviderdlgis(gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

} // namespace

int title_serviceproviderdlg::show(title_desktop& desktop) {
    m_desktop = &desktop;
    app_application* app = app_application::get();
    if (app) app->getteamlist().clear();
    // The controls of an earlier showing go before the layout is read again.
    deleteowned();
    title_loaddialog(*this, windowfile, "title_serviceproviderdlg");
    if (title_opendialog(*this, false) < 0) return -1;
    fill();
    startanimation(GUI_SLIDE_IN_ANY);
    return 0;
}

void title_serviceproviderdlg::fill() {
    auto* list = dynamic_cast<gui_fancylistbox*>(getchild("IDC_LIST"));
    if (!list) return;
    if (list->getcolumncount() == 0) list->addcolumn("Connection", getwidth() - 32);
    list->clear();
    list->layout();
    list->additem(localrow);
    app_application* app = app_application::get();
    if (net_manager* net = app ? app->getnetmanager() : nullptr)
        for (const net_serviceprovider& p : net->getserviceproviders()) list->additem(p.m_shortname);
    list->layout();
}

int title_serviceproviderdlg::oncommand(gui_window* sender, int, int) {
    const bool ok = serviceproviderdlgis(sender, "IDC_OK");
    if (!ok && !serviceproviderdlgis(sender, "IDC_CANCEL")) return 0;
    auto* list = dynamic_cast<gui_fancylistbox*>(getchild("IDC_LIST"));
    const int row = list && list->getselecteditem() ? list->getselectedindex() : -1;
    app_application* app = app_application::get();
    net_manager* net = app ? app->getnetmanager() : nullptr;
    // The dialog goes first: what OK opens must not end up behind it or under its modality.
    close(ok);
    if (!ok || row < 0 || !app) return 0;
    if (row == 0) {
        uti_log(6, "\ntitle_serviceproviderdlg: local multiplayer.");
        app->gettitlescreen().gototeamconfig();
        return 0;
    }
    const size_t provider = size_t(row - 1);
    if (!net || provider >= net->getserviceproviders().size()) return 0;
    const net_serviceprovider chosen = net->getserviceproviders()[provider];
    const int rc = net->setserviceprovider(chosen);
    uti_log(6, "\ntitle_serviceproviderdlg: service provider \"%s\" (%d).", chosen.m_shortname.c_str(), rc);
    // Without its sessions dialog the connection is left as Cancel there would leave it.
    if (!m_desktop || !m_desktop->showmultiplayerdlg()) net->close();
    return 0;
}

void title_serviceproviderdlg::close(bool ok) {
    // With this dialog gone nothing is modal: the desktop under it takes the input again.
    if (ok)
        title_removedialog(*this);
    else
        title_slideout(*this);
    if (gui_module* module = gui_module::get()) module->setmodal(nullptr);
    if (gui_manager* gui = gui_manager::get())
        if (gui_window* desktop = gui->getdesktop()) desktop->setdirty(gui_repaintframes);
    if (m_desktop) m_desktop->refreshplayerlist();
}
