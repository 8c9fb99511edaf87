#pragma once
#include <vector>
#include "engine/uti/uti_string.h"
#include "game/game_gridskin.h"

class fio_file;

// How a grid is shown: its window, its drawing passes and its effects. The grid calls these at
// fixed points of its frame; the grid window implements them. Every operation does nothing by
// default, so a grid without a view runs headless with the same model.
class game_gridview {
public:
    virtual ~game_gridview() = default;

    // The frame time in ms of the step that follows.
    virtual void beginframe(int) {}

    // The team's skin: the grid's pictures (a null one draws nothing), then the window's style
    // from the skin's pack (0, or negative when it cannot be read). When the skin goes, the
    // window leaves the desktop and lets its style's pictures go.
    virtual void setskin(const game_gridskin&) {}
    virtual int loadstyle(fio_file*) { return 0; }
    virtual void releaseskin() {}

    // Effects at a cell (column, row and offsets in 1/1000 cell).
    virtual void addexplosion(int, int, int, int) {}
    virtual void addshrapnel(int, int, int, int, int) {}
    virtual void addfloatingscore(int, int, int, int, int) {}
    // A decoy shows itself; an active powerup sparkles.
    virtual void addfake(int, int, int, int) {}
    virtual void addsparkle(int, int, int, int) {}
    // The effects' frames of movement and life: the frame's reference frames.
    virtual void tickfx(int) {}
    virtual void clearfx() {}
    virtual void precreatefx() {}
    virtual void emptyfxpools() {}

    // Play: erase message lines, effects, cells and pieces; then, after the model's frame, lay
    // out, save and draw them again.
    virtual void erase() {}
    virtual void draw() {}
    // The start and game-over sequences at their clock, the waiting list's lines.
    virtual void drawintro(int) {}
    virtual void drawgameover(int) {}
    virtual void drawwaitinglist(const std::vector<uti_string>&) {}
    // Milliseconds an exploding ball of a kind shows its explosion before it burns down; 0 ends
    // it at once (no image).
    virtual int explosionlength(int) { return 0; }

    // The grid window is redrawn; the whole desktop is redrawn.
    virtual void markdirty() {}
    virtual void redrawdesktop() {}
    // Cells were made anew: they need their erasers.
    virtual void initerasers() {}
    // The powerup window and the players' next-piece windows go (game over) or come back.
    virtual void showgamewindows(bool) {}
    virtual void resetstats() {}
    virtual void setinventorymode(int) {}
    virtual void refreshpowerupwindow() {}
};
