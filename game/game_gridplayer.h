#pragma once
#include <cstdint>
#include "engine/uti/uti_string.h"
#include "game/game_playerstate.h"

class game_grid;
class game_nextpieceview;
class game_piece;
class game_player;

// What a grid needs of a player on it. The player class derives from this; the grid drives it
// once a frame, counts its landings down and sets it up for each game.
class game_gridplayer {
public:
    virtual ~game_gridplayer() = default;

    int32_t state = game_playerstate_waiting; // a game_playerstate
    int32_t landingcountdown = 0;             // reference frames left while landed
    int32_t speedlevel = 0;
    uint8_t remote = 0; // driven by another machine's messages only

    // One frame of play for a local player; computer drives the arcade demonstration.
    virtual int update(bool computer, int frametime) = 0;
    // game_playerstate_finished also closes the play time and empties both pieces.
    virtual void setstate(int state) = 0;
    // Back to the start of a game (Try Again and arcade restarts).
    virtual void reset() = 0;
    // The start-of-game fill of the player's result record.
    virtual void fillresult() = 0;
    // How its grid's game ended (a game_endcause), for the player's result.
    virtual void setendcause(int) {}
    // The amount actually added.
    virtual int addscore(int points, bool rerank) = 0;
    virtual void setscore(int score, bool rerank) = 0;
    virtual uti_string getname() const = 0;
    // The falling piece; a drop piece takes its place for a moment.
    virtual game_piece& getcurrentpiece() = 0;
    // The piece that comes after it.
    virtual game_piece& getnextpiece() = 0;
    // The grid the player plays on; null until it is attached to one.
    virtual game_grid* getgrid() const = 0;
    // Who the player's balls belong to.
    virtual game_player* asowner() = 0;
    // The window that shows the next piece; null without one.
    virtual game_nextpieceview* getnextpieceview() { return nullptr; }
};
