#pragma once
#include <cstdint>
#include "game/game_ballarray.h"

class CLevelBallGrid;
class game_player;
class vga_surface;
struct spr_erasersource;

// The small ball array a player steers: filled from a level grid or at random, slid, turned,
// tested against its grid and finally copied into it. Positions are in 1/1000 cell from the
// grid's top-left corner; y is negative while the piece sticks out above the grid.
class game_piece : public game_ballarray {
public:
    game_piece() = default;

    int32_t timebase = 0; // grid clock second at which the piece was set up
    int32_t dropping = 0; // the player holds the drop control
    int32_t targetx = 0;  // column x 1000 the piece slides towards
    int32_t targety = 0;  // kept equal to y
    int32_t x = 0;
    int32_t y = 0;
    // What the frames' motion fell short of a whole unit, carried into the next frame (see
    // game_carry); this computer's own, never sent or stored.
    int32_t fallrest = 0;  // the fall, in 1/falldivisor thousandth of a row
    int32_t sliderest = 0; // thousandths of a cell the last slide had left on reaching its target
    int32_t anglerest = 0; // the display angle, in 1/1000 degree
    // The fall's rests are counted in this share of a thousandth: Sloth's half of a speed is whole.
    static constexpr int32_t falldivisor = 2000;

    // Takes the level grid's size (within 32 x 64) and kinds; the owner goes on every ball.
    void setfromlevelgrid(const CLevelBallGrid& level, game_player* owner, bool witherasers);
    // A random piece from the runtime generator: one ball in the centre and maybe a second
    // beside it. -1 without an owner.
    int newrandom(game_player* owner, int colours, int singleball);
    // Puts a powerup ball into the piece; -1 when no cell is free.
    int embedpowerup(int kind, game_player* owner, int decoy, int timer);
    int countballs() const;
    // The largest row that holds a ball; 0 for an empty piece.
    int lowestrow() const;
    // How far below its position the collision test looks: a piece moved further at once could
    // pass over a row it never tested, into a stack or through the floor.
    static constexpr int32_t reach = 900;
    bool collides(const game_ballarray* grid) const;
    // Moves the piece down by distance and tells whether it then collides. Further than the
    // collision test's reach, it goes in steps of at most that reach and stops at the first
    // position where it collides; within reach it is one step.
    bool fall(const game_ballarray* grid, long long distance);
    // Copies the balls into the grid and empties the piece; -1 without a grid.
    int place(game_ballarray* grid);
    // A quarter turn clockwise.
    void rotate();
    // One frame of the horizontal slide towards target x, at speed thousandths a ms. What a
    // frame had left when the piece reached its target goes on into the next frame's slide when
    // the piece slides on at once (a control held); a piece at its target keeps nothing.
    void slide(int speed, int frametime);
    // Advances the display angle by the frame's share of the turns a second, the part of a degree
    // carried; returns it.
    int turnangle(double turnspersecond, bool wrap, int frametime);
    // The display angle set anew: a turn that starts here starts with no part of a degree.
    void setangle(int degrees) {
        angle = degrees;
        anglerest = 0;
    }
    // Nothing carried: a piece that starts to fall starts from whole units.
    void clearrests() { fallrest = sliderest = anglerest = 0; }
    void settimebase(int second) { timebase = second; }
    int elapsed(int second) const { return second < timebase ? 0 : second - timebase; }
    virtual void copyfrompiece(const game_piece& other);

    // On the grid's screen rectangle: takes the grid's images, puts itself where it lies on the
    // grid and lays out its cells.
    void layoutongrid(const game_ballarray& grid);
    // In a box of its own, turning through any angle about the box's middle: square cells as
    // large as keep every ball inside the box at every angle (and no larger than the pictures).
    void fitturning(const uti_rect& box);
    void eraseongrid(const game_ballarray& grid, const spr_erasersource* source);
    void saveongrid(const game_ballarray& grid, vga_surface* from, int flags);
    void drawongrid(const game_ballarray& grid, int frametime);

private:
    bool isfree(const game_ballarray* grid, int column, int row) const;
};
