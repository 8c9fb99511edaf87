#pragma once

class game_player;

// How a player's next piece is shown. The next-piece window implements it; a player without
// one shows nothing.
class game_nextpieceview {
public:
    virtual ~game_nextpieceview() = default;

    // Binds the window to a player (null: none), as the player is set up for a game.
    virtual void setplayer(game_player*) {}
    // The next piece changed.
    virtual void markdirty() {}
};
