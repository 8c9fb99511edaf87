#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "engine/uti/uti_string.h"
#include "game/CLevelBallGrid.h"
#include "game/game_ballarray.h"
#include "game/game_ballhost.h"
#include "game/game_endcause.h"
#include "game/game_gridplayer.h"
#include "game/game_gridpowerup.h"
#include "game/game_gridstate.h"
#include "game/game_messageline.h"
#include "game/game_powerupprice.h"
#include "game/game_rules.h"
#include "platform/core/guid.h"

class game_gridsession;
class game_gridview;
class game_powerupshop;
class game_team;

// One playing field: a ball array with its players, its own copy of the rules, the level board
// and the drop shape, powerup inventories and prices, message lines, and a state that decides
// what the per-frame step does. The step is the model only; it reaches the window, the drawing
// passes and the effects through a view, and the team list, sounds and network through a
// session, so that a grid without either runs headless frame by frame.
//
// An exploding ball's explode frame counts the milliseconds its explosion has shown, plus one;
// the grid ends it (frame 0) once the view's explosion length has passed, drawn or not, so that
// no explosion can hold its ball for ever.
class game_grid : public game_ballarray, public game_ballhost {
public:
    static constexpr int inventorysize = 64;    // indexed by powerup kind - 100
    static constexpr int sequencelength = 6000; // ms of the intro and of the game-over sequence
    static constexpr int gameoverendmark = 15999;

    game_grid();
    ~game_grid() override;

    void setsession(game_gridsession* session);
    void setview(game_gridview* view);
    game_gridsession& getsession() const { return *session_; }
    game_gridview& getview() const { return *view_; }
    // The powerup window the players drive; a grid without one has a shop that does nothing.
    void setshop(game_powerupshop* shop);
    game_powerupshop& getshop() const { return *shop_; }
    void attach(game_team* owner) { team = owner; }
    game_team* getteam() const { return team; }

    game_team* team = nullptr;
    plat::Guid guid;
    uint8_t remote = 0;
    uint8_t ready = 0;
    int32_t state = game_gridstate_netsetup;
    int32_t savedstate = game_gridstate_netsetup;
    game_rules rules;
    CLevelBallGrid levelboard;
    CLevelBallGrid dropshape;
    uti_string levelname;
    std::vector<std::unique_ptr<game_gridplayer>> players;
    game_gridplayer* shopplayer = nullptr; // whose controls drive the powerup window; one of players
    int32_t piecesplaced = 0;
    int32_t timeleft = 0; // ms
    int32_t introclock = 0;
    int32_t gameoverclock = 0;
    uint8_t introvoiceplayed = 0; // "Voice: Ready"
    uint8_t beginvoiceplayed = 0; // "Voice: Begin"
    int32_t startinventory[inventorysize] = {};
    int32_t inventory[inventorysize] = {};
    game_powerupprice prices[inventorysize];
    std::vector<std::unique_ptr<game_gridpowerup>> powerups; // the active ones
    std::vector<std::unique_ptr<game_messageline>> messagelines;
    game_messageline* piecelimitline = nullptr;
    game_messageline* scorelimitline = nullptr;
    game_messageline* timelimitline = nullptr;
    game_messageline* attractline = nullptr;

    // Players. addplayer takes ownership and returns the player (null for none).
    game_gridplayer* addplayer(std::unique_ptr<game_gridplayer> player);
    int removeplayer(const game_gridplayer* player);
    int findplayer(const game_gridplayer* player) const;
    void deleteplayers();
    int countlocalplayers() const;

    // Finishing and waiting are announced by a local grid in a network game.
    void setstate(int newstate);
    void pause();
    void resume();
    // With finishednow: until the game is over; without: until its sequence has run.
    bool isrunning(bool finishednow) const;
    // Its game is over, its sequence running or not: it is out, and takes no more powerups.
    bool isout() const { return !isrunning(true); }
    // The kind of an existing cell; a local network grid sends it. -1 outside the grid.
    int setcell(int column, int row, int kind);

    // The per-frame step by state; the frame time is in ms (at least 1 counts).
    void step(int frametime);
    // The reference frames of the frame being stepped (game_referenceframes): what the grid and
    // its players count in frames counts that many. 1 before the first step.
    int getframes() const { return frames_; }
    // Ends the game, once: a second call before a restart changes nothing. The cause goes into
    // the results of the grid's players (none: this computer does not know it).
    void gameover(bool won, game_endcause cause = game_endcause_none);
    void updategameover(int frametime);
    void intro(int frametime);
    // Try Again and arcade: the same game from the start.
    void restart();
    void updateplayers(int frametime);

    // Percentage of rows holding at least one ball.
    int fillpercent() const;
    bool haspowerup(int kind) const;
    game_messageline* addmessageline(const uti_string& text);
    bool hasmessageline(const game_messageline* line) const;
    // The line with that id while it is still on the grid; null once it has gone.
    game_messageline* findmessageline(uint32_t id) const;
    // "Waiting for:" and the names of at most five players whose grids are still being set up.
    std::vector<uti_string> waitinglist() const;

    // Sets up a game from the rules and, in level games, the level board. Rules values outside
    // their limits (game_rulelimits.h) are first brought inside, each logged.
    void applyenvironment(bool skipattract);
    void applylevel();
    void loadinventory();
    int getprice(int kind, bool decoy) const;
    // Prices stay at their initial values during a game.
    void adjustprice(int, int, int) {}
    void nextdrop();
    // Run each time a player takes its next piece: counts the drop's delay down or lets the
    // drop shape fall at once.
    void dropstep(game_gridplayer& player);
    // A draw from the rules' shared table; 0 for n <= 0.
    int random(int n) { return rules.random(n); }

    // game_ballhost
    bool highdetail() override;
    void playsound(int slot) override;
    void addexplosion(int column, int row, int xoffset, int yoffset) override;
    void addshrapnel(int column, int row, int xoffset, int yoffset, int kind) override;
    void addfloatingscore(int column, int row, int xoffset, int yoffset, int value) override;
    int addscore(game_player* owner, int points) override;
    game_cellpowerup* createpowerup(int kind) override;
    void poweruplinked(game_ball& cell, game_cellpowerup* powerup) override;
    void piecestuckout() override { gameover(false, game_endcause_stuckout); }
    void countball(int kind) override;
    void cellplaced(game_ball& cell) override;
    void placefinished() override;

private:
    // The steps of applyenvironment, in its order.
    void resetclocks();
    void setupinventorymode();
    void clearfxandlines();
    void choosestate(bool skipattract);
    void creategrid();
    void initerasers();
    void initialfill();
    void applyspeedlevels();
    // The pieces placed and the time left are counted on this computer, so lines of them are kept
    // true here.
    bool countslimits() const;
    void setuppiecelimit();
    void setupscorelimit();
    void setuptimelimit();
    void initprices();
    void setupfirstpiece();
    void setupscores();

    void playstep(int frametime);
    void powerupstep();
    void messagelinestep(int frametime);
    void landingcountdowns();
    void endexplosions(int frametime);
    void deletepowerups();
    void deletemessagelines();
    void droplimitlines();
    void removemessageline(size_t index);
    bool isnetworklocal() const;

    game_gridsession* session_;
    game_gridview* view_;
    game_powerupshop* shop_;
    std::unique_ptr<game_gridpowerup> pending_; // made for a ball, not linked yet
    std::vector<const game_ball*> placed_;      // cells of the piece being placed
    int32_t frames_ = 1;
};
