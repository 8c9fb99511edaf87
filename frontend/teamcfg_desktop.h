#pragma once
#include <memory>

#include "frontend/chatbox.h"
#include "frontend/state_teamconfig.h"
#include "frontend/teamcfg_gamebeginwin.h"
#include "frontend/teamcfg_newteamwin.h"
#include "frontend/teamcfg_screen.h"
#include "frontend/title_gamesetupwin.h"
#include "game/game_rules.h"
#include "gui/gui_fancywindow.h"

class game_grid;
class game_team;
class gui_fancylistbox;
class teamcfg_hooks;
class teamcfg_teamlistitem;

// The team configuration screen, from "teamcfg.sre": the tree of teams, grids and players
// ("IDC_TEAMLIST"), this computer's player files ("IDC_PLAYERLIST"), the buttons that make and
// remove teams, grids and players and copy rules between teams, the chat, and OK (ready) and
// Cancel. Every change goes through the state's actions; the state tells the screen what
// changed. It owns the new-team dialog, the countdown window, the rules window and the rules
// clipboard.
class teamcfg_desktop : public gui_fancywindow, public teamcfg_screen {
public:
    // The mouse click stays beside the buttons' click.
    using gui_fancywindow::click;
    static constexpr const char* windowfile = "~\\teamcfg.sre";
    static constexpr const char* teamlistname = "IDC_TEAMLIST";
    static constexpr const char* playerlistname = "IDC_PLAYERLIST";
    static constexpr int maxplayers = state_teamconfig::maxplayers;
    static constexpr int maxlocalgrids = 4;
    static constexpr int minplayers = 2;

    teamcfg_desktop(state_teamconfig& state, teamcfg_hooks& hooks);
    ~teamcfg_desktop() override;

    // Loads the layout and the dialogs' layouts and covers the screen; the desktop neither moves
    // nor resizes. 0, or the layout's negative result.
    int init() override;
    // Selection changes show the buttons that fit the selected row; clicks act (see the .cpp).
    int oncommand(gui_window* sender, int code, int data) override;
    // Enter in the chat's text box sends the line.
    bool onok() override { return m_chat.send(); }

    // ---- teamcfg_screen ----
    void refreshlists() override;
    void addtext(const uti_string& text) override { m_chat.addtext(text); }
    void receivechat(const net_message_chat& message) override { m_chat.receive(message); }
    void showcountdown(bool on) override;
    void updatecountdown(int msleft) override { m_countdown.update(msleft); }
    void showok() override;

    // The start checks of OK, in order: the message of every one that fails.
    std::vector<uti_string> startproblems() const;

    gui_fancylistbox* getteamlist() const;
    gui_fancylistbox* getplayerlist() const;
    // The selected tree row, or null.
    teamcfg_teamlistitem* getselectedrow() const;
    // The selected player file, or empty.
    uti_string getselectedfile() const;
    chatbox& getchat() { return m_chat; }
    teamcfg_newteamwin& getnewteamwin() { return m_newteam; }
    teamcfg_gamebeginwin& getcountdownwin() { return m_countdown; }
    title_gamesetupwin& getruleswin() { return m_rules; }
    const game_rules& getclipboard() const { return m_clipboard; }

private:
    // The row buttons for the selected row's kind.
    void showrowbuttons();
    void show(const char* control, bool on);
    void messagebox(const char* text);
    // One click; -1 for the three removals when the selected row is not of their kind.
    int click(gui_window& sender);
    void ok();
    void cancel();
    int removeteam();
    int removegrid();
    int removeplayer();
    void copyrules();
    void pasterules();
    void pastetoall();
    void gamesetup();
    void addplayer();
    void createteam();
    void creategrid();
    // Loads the selected player file and puts its player on the grid.
    void addselectedplayer(game_grid* grid);
    // The game has room for another player; else a box says it has its four.
    bool roomforplayer();
    // The clipboard into every grid of the team, announced when the team is this computer's.
    void pasteinto(game_team& team);
    void filltree();
    void fillplayers();

    state_teamconfig& m_state;
    teamcfg_hooks& m_hooks;
    chatbox m_chat;
    teamcfg_gamebeginwin m_countdown;
    teamcfg_newteamwin m_newteam;
    title_gamesetupwin m_rules;
    game_rules m_clipboard;
};
