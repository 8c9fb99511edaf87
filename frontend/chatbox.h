#pragma once
#include "engine/uti/uti_string.h"

class gui_fancylistbox;
class gui_window;
class gui_window_textbox;
class net_manager;
class net_message_chat;

// The chat of a screen before or after a network game: a list of lines and a text box, found by
// their names among the children of the screen's desktop at every use (nothing is kept that
// could outlive them). Typed lines go to every computer as chat; received chat shows with its
// sender's name; lines about the game show without a sender. The newest 50 lines are kept.
//
// A screen that owns one calls send from its onok (Enter), receive for each chat message its
// state takes from the network, and addtext for its own lines.
class chatbox {
public:
    static constexpr int maxlines = 50;
    // The sender's name of lines typed on a computer without a network player.
    static constexpr const char* localname = "(local)";

    chatbox(const uti_string& listname, const uti_string& textname) : m_listname(listname), m_textname(textname) {}

    // The window the controls are children of; null (the default) is the GUI's current desktop.
    void setroot(gui_window* root) { m_root = root; }
    // Null (the default) is the engine's network manager.
    void setnetwork(net_manager* network) { m_network = network; }

    // The text box's text, sent to everyone and shown here, and the box emptied: true. False
    // (nothing sent) when the text box is missing, is not a text box or does not have the
    // caret. An empty text is sent like any other.
    bool send();
    // A chat text another computer sent, under its sender's name (the text alone when the
    // sender is not known).
    void receive(const net_message_chat& message);
    // A line without a sender.
    void addtext(const uti_string& text) { addline(uti_string(), text); }
    // "sender: text", or the text alone without a sender; nothing without the list.
    void addline(const uti_string& sender, const uti_string& text);

    gui_fancylistbox* getlist() const;
    gui_window_textbox* gettextbox() const;

private:
    gui_window* root() const;
    net_manager* network() const;

    uti_string m_listname;
    uti_string m_textname;
    gui_window* m_root = nullptr;
    net_manager* m_network = nullptr;
};
