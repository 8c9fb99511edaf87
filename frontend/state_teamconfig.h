#pragma once
#include <cstdint>
#include "engine/fsm/fsm_state.h"
#include "engine/uti/uti_string.h"
#include "frontend/teamcfg_hooks.h"
#include "frontend/teamcfg_screen.h"
#include "platform/core/guid.h"

class game_grid;
class game_player;
class game_rules;
class game_team;
class game_teamlist;
class net_manager;
class net_message;
class net_message_chat;
class net_message_createplayerorgroup;
class net_message_destroyplayerorgroup;
class net_message_teamcfg_addgrid;
class net_message_teamcfg_addplayer;
class net_message_teamcfg_addteam;
class net_message_teamcfg_removegrid;
class net_message_teamcfg_removeplayer;
class net_message_teamcfg_removeteam;
class net_message_teamcfg_setready;
class net_message_teamcfg_setteamrules;
class net_message_teamcfg_startgame;
class spr_sprite;

// The screen on which a multiplayer game is put together: teams, their grids and the players of
// each grid, the rules of each team, and a ready flag on every team, grid and player. In a
// network game every computer holds the same team list; each computer changes only its own
// teams, grids and players and announces every change to the others, and each applies what the
// others announce. The host of the session also passes the whole configuration on to every
// computer that joins, and counts down to the start once everybody is ready.
//
// What comes from other computers is checked before anything changes: the sender must be a
// computer of the session, an object it adds must be new and made in its own name (the host
// may pass on the objects of others, and the ready flags they have set), and an object it changes
// or removes must be its own.
// Names and counts are bounded; a skin is opened only by the bare name of a skin (another name
// gives the team the default skin). A message that fails is dropped with a log line and the
// configuration goes on. A computer that leaves takes its
// teams, grids and players with it on every computer.
//
// The screen (teamcfg_screen) calls the actions below for what the player does, and the state
// tells the screen every change. Without a chosen service provider the actions still work and
// nothing is sent.
class state_teamconfig : public fsm_state {
public:
    // The countdown starts at 11 s; the game begins when it falls below 1 s.
    static constexpr int countdownstart = 11000;
    static constexpr int countdownend = 1000;
    // What one computer may have in the list at once, and players on one grid.
    static constexpr int maxperowner = 16;
    static constexpr int maxplayerspergrid = 4;
    // Players in all a game starts with: no computer adds one past them.
    static constexpr int maxplayers = 4;

    // Without hooks the quiet defaults; without a network manager the engine's.
    explicit state_teamconfig(game_teamlist& teams, teamcfg_hooks* hooks = nullptr, net_manager* network = nullptr);
    ~state_teamconfig() override;
    state_teamconfig(const state_teamconfig&) = delete;
    state_teamconfig& operator=(const state_teamconfig&) = delete;

    // ---- fsm_state ----
    void fadeout(float level) override { m_hooks->fadeout(level); }
    void fadein(float level) override { m_hooks->fadein(level); }
    // Makes the screen and loads the two row markers; the team list stays as it is.
    void init() override;
    void uninit() override;
    // The GUI's input, then step with this frame's time (at least 1 ms). 0.
    int process() override;
    int render() override { return m_hooks->render(); }

    // The frame's own work: the host's countdown, then every message that has come in, oldest
    // first, until the game is asked for (the rest is the game's). 0.
    int step(int frametime);

    // ---- actions (the screen's, and the received messages') ----
    // All-zero GUIDs give a fresh GUID in this computer's name. A local object is announced to
    // the other computers; a remote one is a copy of another computer's. This computer makes no
    // more objects than the others take from one computer (null, after a log line), and names
    // longer than they take are cut.
    //
    // Null when the skin cannot be loaded (a message box says so; a remote team falls back to
    // the default skin first).
    game_team* addteam(const uti_string& name, const uti_string& skinfile, const plat::Guid& guid, bool remote);
    // Null without a team or rules.
    game_grid* addgrid(game_team* team, const game_rules* rules, const plat::Guid& guid, bool remote);
    // A local player is set up from its player file. Null without a grid, or for a local player
    // on a grid that has four or in a game that has four.
    game_player* addplayer(game_grid* grid, const uti_string& name, const uti_string& playerfile,
                           const plat::Guid& guid, bool remote);
    // The screen's removal of one of this computer's teams (with its grids and players): 0; -1
    // when no team has the GUID or the team is another computer's.
    int removeteam(const plat::Guid& guid);
    // A grid goes, and its team with it when that was its last grid.
    void removegrid(const plat::Guid& guid);
    // A player goes, and its grid with it when that was its last player.
    void removeplayer(const plat::Guid& guid);
    // The rules go into every grid of the team.
    void setteamrules(game_team* team, const game_rules& rules);
    // The ready flag of a team, or of a grid and its players. A flag cleared stops the
    // countdown; everybody ready (re)starts it.
    void setready(const plat::Guid& guid, bool ready);
    // Every team and grid of this computer.
    void setreadyall(bool ready);
    // Every team, grid and player, in list order, and the ready flags that are set, to one
    // computer (by its network player id).
    void sendconfiguration(int receiver);
    // The chat box's line about a message, when the objects it names are (still) there.
    void logmessage(const net_message& message);
    // What the frame does with each message it takes: applies one message the session or
    // another computer sent, after its checks. 0 applied (or of no use here), -1 dropped.
    int receive(const net_message& message);

    // ---- what the screen shows ----
    game_teamlist& getteams() const { return m_teams; }
    spr_sprite* getlocalmarker() const { return m_localmarker; }
    spr_sprite* getreadymarker() const { return m_readymarker; }
    bool countdownrunning() const { return m_running; }
    int countdownleft() const { return m_msleft; }
    // This computer's network player id (its first local player's), 0 without one.
    int getlocalid() const;
    net_manager* getnetwork() const;

private:
    enum applyresult { applied = 0, dropped = -1 };
    enum objectkind { kind_team, kind_grid, kind_player };

    // ---- sending ----
    // Logged in this computer's name, then sent to everyone (guaranteed).
    void announce(net_message& message);
    void sendto(const net_message& message, int receiver);
    bool hosting() const;
    // The id the session's host has as this computer knows it: its own when it hosts, else the
    // first computer that is still there.
    int hostid() const;

    // ---- the countdown ----
    void startcountdown();
    void stopcountdown();
    // Shows the time left and, below 1 s, starts the game.
    void updatecountdown();
    void countdown(int frametime);
    // Something new that is not ready stops a countdown that was running.
    void checkstillready();

    // ---- removing ----
    // Takes the team out of the list (with its grids and players) and deletes it.
    void takeout(game_team* team);
    // Every team, grid and player of a computer that left.
    void removeowner(int owner);

    // ---- receiving ----
    void drain();
    int apply(const net_message_teamcfg_addteam& m);
    int apply(const net_message_teamcfg_addgrid& m);
    int apply(const net_message_teamcfg_addplayer& m);
    int apply(const net_message_teamcfg_removeteam& m);
    int apply(const net_message_teamcfg_removegrid& m);
    int apply(const net_message_teamcfg_removeplayer& m);
    int apply(const net_message_teamcfg_setteamrules& m);
    int apply(const net_message_teamcfg_setready& m);
    int apply(const net_message_teamcfg_startgame& m);
    int apply(const net_message_createplayerorgroup& m);
    int apply(const net_message_destroyplayerorgroup& m);
    int apply(const net_message_chat& m);
    // Why the sender may not add an object of that kind and GUID, or null.
    const char* refusenew(const net_message& m, const plat::Guid& guid, int kind) const;
    // Whether this computer may make another object of the kind (a log line when not).
    bool maymake(int kind) const;
    // Why the sender may not change the object of that GUID, or null.
    const char* refusechange(const net_message& m, const plat::Guid& guid) const;
    bool issessionplayer(int id) const;
    bool isknownguid(const plat::Guid& guid) const;
    int countowned(int owner, int kind) const;
    int drop(const net_message& m, const char* why) const;

    // ---- logging ----
    uti_string sendername(const net_message& m) const;

    game_teamlist& m_teams;
    teamcfg_hooks m_defaulthooks;
    teamcfg_hooks* m_hooks;
    net_manager* m_network;
    teamcfg_screen m_noscreen;
    teamcfg_screen* m_screen = &m_noscreen;
    spr_sprite* m_localmarker = nullptr;
    spr_sprite* m_readymarker = nullptr;
    // The countdown (shown by the screen's countdown window).
    int32_t m_msleft = 10;
    bool m_running = false;
    // A message box run while messages are applied runs frames, and so this state, again.
    bool m_draining = false;
    // The game was asked for: what comes in from now on is the game's.
    bool m_started = false;
};
