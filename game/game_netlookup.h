#pragma once

class game_grid;
class game_player;
namespace plat {
struct Guid;
}

// What applying another machine's in-game messages needs of the game: the grids and players by
// GUID, the start of the intro once every grid waits, and which machine owns an object, as the
// network player id its messages come from (net_message::getfrom). The team list implements it.
class game_netlookup {
public:
    virtual ~game_netlookup() = default;

    // Null when no grid or player of the game has the GUID.
    virtual game_grid* findgridbyguid(const plat::Guid& guid) = 0;
    virtual game_player* findplayerbyguid(const plat::Guid& guid) = 0;
    // Every grid of the game in state 8: all go to the intro (4).
    virtual void checkallwaiting() = 0;
    // The network player id of the machine the grid or player belongs to.
    virtual int getownerid(const game_grid& grid) = 0;
    virtual int getownerid(const game_player& player) = 0;
};
