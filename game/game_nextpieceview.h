#pragma once

class fio_file;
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
    // The window's style from the team skin's pack: 0, or negative when it cannot be read. When
    // the skin goes, the window lets the style's pictures go.
    virtual int loadstyle(fio_file*) { return 0; }
    virtual void releaseskin() {}
};
