#pragma once
#include "engine/uti/uti_string.h"

class net_message_chat;

// What the team configuration shows on its screen (the desktop with its lists, chat box and
// countdown window): the state tells it every change, and the screen calls the state's actions
// for what the player does. Every operation has a quiet default, so that the state also runs
// without a screen.
class teamcfg_screen {
public:
    virtual ~teamcfg_screen() = default;

    // The teams, grids, players or ready flags changed: rebuild the lists and the buttons.
    virtual void refreshlists() {}
    // A line about the configuration in the chat box, without a sender.
    virtual void addtext(const uti_string&) {}
    // A chat text another computer sent.
    virtual void receivechat(const net_message_chat&) {}
    // The countdown window goes on the desktop or off it (each with a full redraw).
    virtual void showcountdown(bool) {}
    // The countdown window shows the milliseconds left (as whole seconds).
    virtual void updatecountdown(int) {}
    // This computer is no longer ready: its OK button is shown again.
    virtual void showok() {}
};
