/*
 * Finds network sessions, lists them and joins the selected one. Because a search blocks the frame
 * loop, one asked for through searchwhenshown waits: postdraw notes that the dialog was drawn at
 * rest, and the next update starts it. The Search button searches directly and draws a frame
 * itself first. m_sessions holds the last result, and the list rows follow its order, which join
 * relies on.
 */
#include "frontend/title_multiplayerdlg.h"

#include "engine/net/net_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "frontend/app_application.h"
#include "frontend/title_dialogs.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_listbox_item.h"
#include "gui/gui_manager.h"

namespace {

const char* const captionlabel = "IDC_LBL_LIST";

bool multiplayerdlgis(gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

net_manager* network() {
    app_application* app = app_application::get();
    return app ? app->getnetmanager() : nullptr;
}

} // namespace

int title_multiplayerdlg::init() {
    gui_fancywindow::init();
    const int rc = title_loaddialog(*this, windowfile, "title_multiplayerdlg");
    // The layout's own caption is kept because setcaption overwrites it; a search that finds
    // sessions puts it back.
    if (gui_window* caption = getchild(captionlabel)) m_foundcaption = caption->gettext();
    m_host.init();
    return rc;
}

void title_multiplayerdlg::setcaption(const uti_string& text) {
    gui_window* caption = getchild(captionlabel);
    if (!caption) return;
    caption->settext(text);
    caption->setdirty(gui_repaintframes);
    setdirty(gui_repaintframes);
}

// Renders and flips one frame outside the normal loop, so that the new caption is visible before
// the search blocks. It does nothing unless the dialog stands on the desktop with its slide
// finished, so a search also works without a display.
void title_multiplayerdlg::showscreennow() {
    gui_manager* gui = gui_manager::get();
    vga_manager* vga = getdisplay();
    if (!gui || !vga || !gui->getdesktop() || getparent() != gui->getdesktop() || getslidecounter() != 0) return;
    gui->getdesktop()->setdirty(gui_repaintframes);
    gui->render(0, 0);
    vga->flip();
}

void title_multiplayerdlg::search() {
    // Cleared first, so that a search started by the button also uses up a waiting one and update
    // does not run a second.
    m_searchpending = false;
    setcaption(searching);
    showscreennow();
    net_manager* net = network();
    // A failed search or a missing network manager empties the list, so old sessions cannot be
    // joined and the caption reports that nothing was found.
    if (!net || net->searchforsessions(m_sessions) < 0) m_sessions.clear();
    uti_log(6, "\ntitle_multiplayerdlg::search: %d sessions found.", int(m_sessions.size()));
    setcaption(m_sessions.empty() ? uti_string(nothingfound) : m_foundcaption);
    filllist();
}

void title_multiplayerdlg::searchwhenshown() {
    m_sessions.clear();
    filllist();
    setcaption(searching);
    m_searchpending = true;
    // Reset so that only a draw made after this request counts; an earlier frame would not have
    // shown the searching caption.
    m_searchdrawn = false;
}

int title_multiplayerdlg::postdraw() {
    // Drawn in place, not as a sliding picture: the next frame may hold it up.
    if (m_searchpending && getslidecounter() == 0) m_searchdrawn = true;
    return gui_fancywindow::postdraw();
}

int title_multiplayerdlg::update() {
    // The slide counter is tested again because the dialog may have started to move since it was
    // drawn.
    if (m_searchpending && m_searchdrawn && getslidecounter() == 0) search();
    return gui_fancywindow::update();
}

void title_multiplayerdlg::filllist() {
    auto* list = dynamic_cast<gui_fancylistbox*>(getchild("IDC_LIST"));
    if (!list) return;
    list->clear();
    list->layout();
    for (const net_session& s : m_sessions) {
        uti_string name = s.m_name;
        // The suffix goes on a copy, so the stored session keeps the plain name for joining and
        // logging.
        if (s.m_otherversion) name.appendsz(otherversion);
        gui_listbox_item* row = list->additem(name);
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
    // The index is used only with an item selected; otherwise -1 leads to the message below, which
    // depends on whether there are sessions at all.
    const int row = list && list->getselecteditem() ? list->getselectedindex() : -1;
    if (row < 0 || size_t(row) >= m_sessions.size()) {
        const char* why = m_sessions.empty() ? nogame : choosegame;
        uti_log(6, "\ntitle_multiplayerdlg: %s", why);
        if (gui_manager* gui = gui_manager::get()) gui->messagebox(why, 0);
        return;
    }
    net_manager* net = network();
    const int rc = net ? net->join(m_sessions[size_t(row)]) : -1;
    uti_log(6, "\ntitle_multiplayerdlg: joining \"%s\" (%d).", m_sessions[size_t(row)].m_name.c_str(), rc);
    if (rc < 0) {
        // Result -4 is the refusal for another game version; other negative results, including -1
        // without a network manager, get the general message.
        if (gui_manager* gui = gui_manager::get()) gui->messagebox(rc == -4 ? joinotherversion : joinfailed, 2);
        return;
    }
    if (app_application* app = app_application::get()) app->gettitlescreen().gototeamconfig();
}

int title_multiplayerdlg::oncommand(gui_window* sender, int, int) {
    if (multiplayerdlgis(sender, "IDC_CANCEL")) {
        // Without this, a search still waiting could start from update after the player has
        // cancelled.
        m_searchpending = false;
        if (net_manager* net = network()) net->close();
        title_slideout(*this);
    } else if (multiplayerdlgis(sender, "IDC_HOST")) {
        m_host.show();
    } else if (multiplayerdlgis(sender, "IDC_JOIN")) {
        join();
    } else if (multiplayerdlgis(sender, "IDC_SEARCH")) {
        search();
    }
    return 0;
}
