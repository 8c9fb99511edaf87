#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include <map>
#include "engine/uti/uti_string.h"
#include "game/game_netlookup.h"
#include "game/game_netsession.h"
#include "game/game_teamlisthooks.h"
#include "platform/core/guid.h"

class fio_resnode;
class game_grid;
class game_player;
class game_scoreboard;
class game_team;
class gui_window;

// The one list of the teams of the current game (teams own their grids, grids their players),
// the session every grid of the game plays in (its sends go to the other machines of a network
// game), and where the messages of those machines find their grids and players. It starts the grids together, pauses and
// resumes them, ranks teams and players after every change of score, and notices the end of
// the game once, handing it on to the application (results, adventure, summary).
//
// Running indexes over players visit the teams in order, their grids in order and each grid's
// players in order; running indexes over grids visit the teams and their grids in order.
//
// The list must be cleared before the sprite and sound managers go: the teams give their
// pictures and sounds back to them.
class game_teamlist : public game_netsession, public game_netlookup {
public:
    game_teamlist();
    ~game_teamlist() override;
    game_teamlist(const game_teamlist&) = delete;
    game_teamlist& operator=(const game_teamlist&) = delete;

    // What the application gives the game; null puts the quiet default back.
    void sethooks(game_teamlisthooks* hooks);
    game_teamlisthooks& gethooks() const { return *hooks_; }

    // The menu, summary and chat windows of a game (the application makes them); the end of
    // the game can then come again.
    void createwindows();
    void destroywindows();
    gui_window* getmenuwindow() const { return windows_.menu.get(); }
    gui_window* getsummarywindow() const { return windows_.summary.get(); }
    gui_window* getchatwindow() const { return windows_.chat.get(); }
    // The score and statistics windows and the game desktop the first team made (not owned),
    // and what ranking and statistics tell them; nulls when they go.
    void setsystemwindows(gui_window* score, gui_window* stat, gui_window* desktop, game_scoreboard* board);
    gui_window* getscorewindow() const { return scorewindow_; }
    gui_window* getstatwindow() const { return statwindow_; }
    gui_window* getgamedesktop() const { return gamedesktop_; }

    // Every window of the game placed by the skin's table for its number of grids (or its
    // adventure table) and put on the desktop: 0, or -1 after a failure (logged).
    int positionwindows(fio_resnode* skintree);

    // A new team of this game; null when it cannot be made.
    game_team* addteam();
    // Takes the team out of the list: the caller owns it now; null when it is not there.
    std::unique_ptr<game_team> removeteam(game_team* team);
    // Deletes every team, with its grids and players.
    void clear();
    int countteams() const { return static_cast<int>(teams_.size()); }
    game_team* getteam(int index) const;

    int countplayers() const;
    int countlocalplayers() const;
    int countgrids() const;
    int countlocalgrids() const;
    // Every team, grid and player has its ready flag.
    bool allready() const;
    bool hasremoteplayers() const;
    bool isplayerfileused(const uti_string& path) const;

    // By running index; null outside the game (or for a player of another class).
    game_player* getplayer(int index) const;
    game_grid* getgrid(int index) const;
    game_team* findteambyguid(const plat::Guid& guid) const;
    game_grid* findgridbyguid(const plat::Guid& guid) override;
    game_player* findplayerbyguid(const plat::Guid& guid) override;
    // The first player (running order) whose result has that rank.
    game_player* findplayerbyrank(int rank) const;
    // The grid of the first player (running order) of this machine.
    game_grid* getlocalgrid() const;
    // The first player of that grid; null without one.
    game_player* getlocalplayer() const;

    // The local grids start waiting for the others (not in the arcade demonstration).
    void startgrids();
    // Once every grid of the game waits, all begin their intro together.
    void checkallwaiting() override;
    void pause(bool on);
    // The menu closes: the game resumes.
    void closemenu();
    // The first grid of some team still plays (immediate: its game is not over yet; else: its
    // game-over sequence has not run its course).
    bool anyrunning(bool immediate) const;
    // True once the end of the game was handed on; Try Again clears it.
    bool hasgameended() const { return gameended_ != 0; }
    void setgameended(bool ended) { gameended_ = ended; }

    // game_gridsession
    int gametype() override;
    bool arcade() override;
    // A network game with its session open: not one of several players on this computer alone.
    bool networkactive() override;
    bool highdetail() override;
    bool islocalgrid(const game_grid& grid) override;
    std::vector<game_grid*> grids() override;
    // The end of the game, handed on once: later calls (a second grid's sequence, the menu's
    // quit) change nothing until the end is cleared.
    void checkgameend() override;
    void setlevelwon(bool won) override { hooks_->setlevelwon(won); }
    void playsound(game_grid& grid, int slot) override;
    std::unique_ptr<game_gridpowerup> createpowerup(int kind) override;
    void countpowerup(game_grid& grid, int kind) override;
    void countball(game_grid& grid, int kind) override;
    bool getadventureinventory(int32_t (&counts)[64]) override { return hooks_->getadventureinventory(counts); }
    void recalcranks() override;

    // The network player id of the machine a grid or player (by GUID) belongs to, as the team
    // configuration learns it; 0, which no sender has, for one never set.
    void setownerid(const plat::Guid& guid, int id) { owners_[guid] = id; }
    int getownerid(const game_grid& grid) override;
    int getownerid(const game_player& player) override;

private:
    void rankteams();
    void rankplayers();
    void handon(game_grid& grid, game_player& player);

    uint8_t gameended_ = 0;
    game_gamewindows windows_;
    gui_window* scorewindow_ = nullptr;
    gui_window* statwindow_ = nullptr;
    gui_window* gamedesktop_ = nullptr;
    game_scoreboard* scoreboard_ = nullptr;
    std::vector<std::unique_ptr<game_team>> teams_;
    std::map<plat::Guid, int> owners_;
    game_teamlisthooks* hooks_;
};
