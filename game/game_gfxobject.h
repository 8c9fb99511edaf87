#pragma once
#include <cstdint>
#include "engine/uti/uti_rect.h"
#include "game/game_erasers.h"

class game_grid;
class vga_manager;
class vga_surface;

// A short-lived effect drawn over a grid's balls: placed in grid coordinates (column, row and
// offsets in 1/1000 cell), moved a fixed amount per reference frame (game_referenceframes),
// drawn with an eraser pair.
class game_gfxobject {
public:
    // Frames a dead object is still erased (not drawn) before it leaves; counted down by the
    // manager's draw pass, once a frame shown, since they put back what both pages of a flip
    // chain showed.
    static constexpr int dyingframes = 3;

    explicit game_gfxobject(game_grid* grid) : grid(grid) {}
    virtual ~game_gfxobject() = default;
    game_gfxobject(const game_gfxobject&) = delete;
    game_gfxobject& operator=(const game_gfxobject&) = delete;

    int32_t deathcountdown = 0; // 0 while alive
    game_erasers erasers;
    int32_t column = 0, row = 0, xoffset = 0, yoffset = 0;
    uti_rect rect; // on the screen
    game_grid* grid;

    // Puts back the backgrounds its erasers hold.
    virtual void erase();
    // The next eraser saves the rectangle; nothing once dead.
    virtual void savebackground(vga_surface* from);
    virtual void draw(int frametime) = 0;
    // A frame's movement or life: its reference frames of them, none in a short frame.
    virtual void tick(int frames) = 0;
    // Makes the erasers; 0, or -1 when they cannot be made.
    virtual int init(vga_manager* vga) = 0;
    // The rectangle from the position through the grid; nothing once dead.
    virtual void layout();
    // Every eraser that holds a background saves again.
    void refresh() { erasers.refresh(); }

    void setposition(int c, int r, int x, int y);
    bool isalive() const { return deathcountdown == 0; }
    void die() { deathcountdown = dyingframes; }
    // Back from a pool: alive, and its erasers hold nothing of its last life.
    void revive();
};

// The rectangle of a picture's size centred on a cell's rectangle.
uti_rect game_centredon(const uti_rect& cell, int width, int height);
