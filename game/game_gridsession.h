#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class game_ball;
class game_grid;
class game_gridpowerup;
class game_piece;
class game_player;
namespace plat {
struct Guid;
}

// The game a grid plays in, as the grid and its players see it: the application's game type and
// flags, the team list, the team's sounds, the network and the statistics. The team list
// implements it; every operation has a quiet default, so a grid without a session plays on its
// own.
class game_gridsession {
public:
    virtual ~game_gridsession() = default;

    // A game_gametype: practice and quick games, adventure, network, custom level or world.
    virtual int gametype() { return 0; }
    virtual bool arcade() { return false; }
    // A network session runs: a paused grid goes on playing.
    virtual bool networkactive() { return false; }
    virtual bool highdetail() { return false; }
    // The grid of the first local player.
    virtual bool islocalgrid(const game_grid&) { return true; }
    // Every grid of the game, in the team list's order.
    virtual std::vector<game_grid*> grids() { return {}; }
    // A grid's game-over sequence has run its 6000 ms.
    virtual void checkgameend() {}
    virtual void setlevelwon(bool) {}
    // A slot of the grid's team sound table.
    virtual void playsound(game_grid&, int) {}

    // Messages to the other machines (network games, local grids only).
    virtual void sendstate(game_grid&) {}
    virtual void sendcells(game_grid&, const std::vector<const game_ball*>&) {}

    // Pays a ball's owner; the amount actually added.
    virtual int addscore(game_player*, int points) { return points; }
    // The powerup object for a kind, or null for a kind without one.
    virtual std::unique_ptr<game_gridpowerup> createpowerup(int) { return nullptr; }
    // Statistics: a powerup activated, a ball entering play.
    virtual void countpowerup(game_grid&, int) {}
    virtual void countball(game_grid&, int) {}
    // The current saved adventure's 64 powerup counts; false without one.
    virtual bool getadventureinventory(int32_t (&)[64]) { return false; }

    // The players' side: ranks after a score change, and what a local player tells the other
    // machines (its score, a purchase with the target grid's id, its next piece: which 0).
    virtual void recalcranks() {}
    virtual void sendscore(game_player&) {}
    virtual void sendpowerupused(game_player&, const plat::Guid&, int /*kind*/, int /*placement*/, int /*column*/,
                                 int /*timer*/) {}
    virtual void sendpiece(game_player&, const game_piece&, int /*which*/) {}
};
