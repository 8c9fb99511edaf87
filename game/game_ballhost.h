#pragma once

class game_ball;
class game_player;

// The part of a powerup object that its ball knows: the link back to the cell that carries it.
// The powerup classes derive from this; the cell keeps it pointing at wherever the ball is.
class game_cellpowerup {
public:
    game_ball* cell = nullptr;

protected:
    ~game_cellpowerup() = default; // owned and deleted through the powerup classes
};

// What the ball model needs from the grid that owns it: effects, sounds, scores, statistics,
// powerup objects and the network. The grid implements it; tests record the calls. An array
// without a host plays silently: nothing is paid, spawned, counted or sent.
class game_ballhost {
public:
    virtual ~game_ballhost() = default;

    // High detail in the configuration (shimmering balls).
    virtual bool highdetail() = 0;
    // A slot of the owning team's sound table; an empty slot is silent.
    virtual void playsound(int slot) = 0;

    // Effects at a cell (column, row and offsets in 1/1000 cell).
    virtual void addexplosion(int column, int row, int xoffset, int yoffset) = 0;
    virtual void addshrapnel(int column, int row, int xoffset, int yoffset, int kind) = 0;
    virtual void addfloatingscore(int column, int row, int xoffset, int yoffset, int value) = 0;

    // Adds points to a player's score with re-ranking; returns the amount actually added.
    virtual int addscore(game_player* owner, int points) = 0;

    // A new powerup object for a kind, or null when the kind has none. The cell is linked to it
    // before poweruplinked runs.
    virtual game_cellpowerup* createpowerup(int kind) = 0;
    // After linking: the grid's side of the activation (timer and start second, statistics, the
    // active list, and activation unless the ball is a decoy).
    virtual void poweruplinked(game_ball& cell, game_cellpowerup* powerup) = 0;

    // Placing a piece: the game ends (not won) because the piece sticks out above the grid.
    virtual void piecestuckout() = 0;
    // A ball entered play (statistics), by the kind it is counted as.
    virtual void countball(int kind) = 0;
    // A placed ball landed in this cell of the grid; after the last one, placefinished runs
    // (a local network grid sends the cells then, even when there were none).
    virtual void cellplaced(game_ball& cell) = 0;
    virtual void placefinished() = 0;
};
