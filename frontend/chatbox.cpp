/*
 * Moves chat lines between a text box, the network and a list. Typed text goes through send and
 * received text through receive, and both end in addline, which writes the line, drops the oldest
 * ones and scrolls to the end. The controls and the network manager are looked up again on each
 * call, so a missing one is met there.
 */
#include "frontend/chatbox.h"

#include "engine/net/net_manager.h"
#include "engine/net/net_message_chat.h"
#include "game/game_engine.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_manager.h"
#include "gui/gui_window_textbox.h"

gui_window* chatbox::root() const {
    if (m_root) return m_root;
    gui_manager* gui = gui_manager::get();
    return gui ? gui->getdesktop() : nullptr;
}

net_manager* chatbox::network() const { return m_network ? m_network : game_getengine().net; }

gui_fancylistbox* chatbox::getlist() const {
    gui_window* r = root();
    return r ? dynamic_cast<gui_fancylistbox*>(r->getchild(m_listname.c_str())) : nullptr;
}

gui_window_textbox* chatbox::gettextbox() const {
    gui_window* r = root();
    return r ? dynamic_cast<gui_window_textbox*>(r->getchild(m_textname.c_str())) : nullptr;
}

bool chatbox::send() {
    gui_window_textbox* box = gettextbox();
    // Enter pressed while another control has the caret sends nothing, and the caller learns it
    // from the false.
    if (!box || !box->ownscaret()) return false;
    const uti_string text = box->gettext();
    uti_string sender = localname;
    // Without a player in a session the line stays on this computer.
    if (net_manager* net = network())
        for (const net_player& p : net->getplayers())
            if (p.m_local) {
                // The break below keeps one typed line from going out once for each local player;
                // the first one found is the sender.
                net->sendchatmessage(text, p.m_id, -1);
                sender = p.m_shortname;
                break;
            }
    addline(sender, text);
    box->settext(uti_string());
    box->setdirty(gui_repaintframes);
    return true;
}

void chatbox::receive(const net_message_chat& message) {
    if (gui_fancylistbox* list = getlist())
        if (gui_window* parent = list->getparent(); parent && parent->getdirty() < gui_repaintframes)
            parent->setdirty(gui_repaintframes);
    net_manager* net = network();
    addline(net ? net->getplayername(message.getfromplayer()) : uti_string(), message.gettext());
}

void chatbox::addline(const uti_string& sender, const uti_string& text) {
    gui_fancylistbox* list = getlist();
    if (!list) return;
    // What others typed is only ever an argument, never the format.
    uti_string line;
    if (sender.getlength() > 0)
        line.format("%s: %s", sender.c_str(), text.c_str());
    else
        line.format("%s", text.c_str());
    list->additem(line);
    while (list->getitemcount() > maxlines) {
        list->removeitem(0);
        list->layout();
    }
    // After the trimming, since removals shift the index of the last line.
    list->ensurevisible(list->getitemcount() - 1);
    list->clearselection();
    list->layout();
    list->setdirty(gui_repaintframes);
}
