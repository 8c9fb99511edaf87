#pragma once
#include "engine/uti/uti_string.h"
#include "frontend/closure_desktopinterface.h"
#include "platform/core/guid.h"

class app_application;
class closure_playerlistitem;
class gui_fancylistbox;
class net_message_chat;
class spr_sprite;

// The results desktop of a network game, from "gcomp.sre": every player ranked with its
// statistics ("IDC_LIST"), the chat of the session, and the ways on: the title screen, the team
// configuration, or out of the program.
class closure_mplayerdesktop : public closure_desktopinterface {
public:
    static constexpr const char* windowfile = "~\\gcomp.sre";
    // The list's columns when the window file gives none.
    static constexpr int columnwidths[4] = {64, 112, 168, 400};
    // The chat keeps this many of the newest lines.
    static constexpr int chatlines = 50;

    explicit closure_mplayerdesktop(app_application& app) : m_app(app) {}

    // Loads the window file and covers the screen; the desktop neither moves nor resizes. 0, or
    // the loader's negative result.
    int init() override;
    // One row per player, by place (equal places in team-list order; players without a place
    // after them); rows of this computer's players have their statistics. send: those
    // statistics go to every other computer of the session. The number of rows.
    int fillresults(bool send) override;
    int oncommand(gui_window* sender, int code, int data) override;
    // Enter in the chat text box sends the line.
    bool onok() override;

    gui_fancylistbox* getlist() const;
    // The row of the player with that GUID, or null.
    closure_playerlistitem* findrow(const plat::Guid& player) const;
    // The rows still waiting for the statistics of a computer that left stop waiting.
    void computerleft(int id);
    // The picture of rank 1 (not owned; it must outlive the rows).
    void setcrown(spr_sprite* crown) { m_crown = crown; }

    // The chat of the results screen.
    void receivechat(const net_message_chat& message);
    void addchattext(const uti_string& text);
    bool sendchat();

private:
    void addchatline(const uti_string& sender, const uti_string& text);

    app_application& m_app;
    spr_sprite* m_crown = nullptr;
};
