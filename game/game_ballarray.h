#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "engine/uti/uti_rect.h"
#include "game/game_ball.h"
#include "game/game_motion.h"

// trunc(units x cell / 1000): a position in 1/1000 cell in pixels, computed exactly (the
// product with a cell size x 0.001 in floating point can land just below a whole pixel).
constexpr int game_unitstopixels(long long units, int cellsize) { return static_cast<int>(units * cellsize / 1000); }

class game_ball_images;
class game_ballhost;
class game_player;
class vga_surface;
struct spr_erasersource;

// A rectangular array of cells: a grid or a piece. On a grid it runs the rules of play once per
// frame: groups of four or more, explosions and their points, chains, gravity and powerup balls.
class game_ballarray {
public:
    static constexpr int maxcolumns = 32;
    static constexpr int maxrows = 64;

    game_ballarray() = default;
    game_ballarray(const game_ballarray&) = delete;
    game_ballarray& operator=(const game_ballarray&) = delete;
    virtual ~game_ballarray() = default;

    // The grid's services (effects, sounds, scores, powerups, network); may be null.
    void sethost(game_ballhost* host) { host_ = host; }
    game_ballhost* gethost() const { return host_; }

    // Deletes all cells and makes columns x rows reset cells (clamped to 0..32 x 0..64), with
    // their eraser pairs when asked. 0, or -1 with a 0 x 0 array when the cells cannot be made.
    int create(int columns, int rows, bool witherasers);
    void clear();
    game_ball* getcell(int column, int row) const;
    // Copies the source ball into the cell with y offset 0; -1 outside the array.
    int setcellfrom(int column, int row, const game_ball& source);
    virtual void copyfrom(const game_ballarray& other);

    // False while a non-empty cell moves or, when counting explosions, explodes.
    bool isstill(bool countexplosions) const;
    bool isempty() const;
    void setalpha(int value);
    int setrowalpha(int row, int value);
    // A random colour 1..colours (runtime generator) and the owner; -1 without a cell.
    int setrandomball(game_player* owner, int column, int row, int colours);
    // One frame of play on a grid; the frame time is in ms (at least 1 counts). The shimmer's
    // chance comes `frames` times, the frame's reference frames (game_referenceframes); without
    // them the array counts its own from the frame time. An explosion's countdown counts its own
    // ball's (game_ball::countdown).
    void update(int frametime, int frames);
    void update(int frametime) { update(frametime, referenceframes_.count(frametime)); }
    void markredraw();

    int getcolumns() const { return columns_; }
    int getrows() const { return rows_; }

    // ---- on the screen (game_ballarray_draw.cpp) ----
    // Pictures are drawn onto the display's active surface. Erasers save from the surface they
    // are given; with SPR_ERASER_RECTONLY they keep the rectangle only and put back a source's
    // picture (a background captured once), which leaves no trace whatever the flip does.

    // The screen rectangle; the cell sizes, pixels per 1/1000 cell and image scales follow it.
    void setrect(const uti_rect& r);
    const uti_rect& getrect() const { return rect_; }
    // Where a cell at these offsets lies on the screen, turned with the array.
    uti_rect cellrect(int column, int row, int xoffset, int yoffset) const;
    // Every cell's screen rectangle, cut to the size of the first colour's picture.
    void layout();
    // The array's size with cells of the first colour's picture; 0 without images.
    int pixelwidth() const;
    int pixelheight() const;
    // Gives every cell its eraser pair, as large as the largest ball picture (1 x 1 without
    // images); nothing without a display.
    void createerasers();
    // Cells with a redraw count put back what their erasers saved.
    void eraseall(const spr_erasersource* source);
    // Cells with a redraw count save their rectangle with their next eraser, cut to `within`
    // when one is given (the area a background source covers).
    void saveall(vga_surface* from, int flags, const uti_rect* within = nullptr);
    // Every cell with a redraw count is drawn, which counts it down by one.
    void drawall(int frametime);
    // Everything to be drawn anew: every cell gets redraw count 3 and saves with both erasers;
    // empty cells go back to 0.
    void savebackgrounds(vga_surface* from, int flags, const uti_rect* within = nullptr);

    int32_t cellwidth = 0, cellheight = 0;  // pixels
    double unitwidth = 0, unitheight = 0;   // pixels per 1/1000 cell
    float imagescalex = 1, imagescaley = 1; // cell size / size of the first colour's picture

    game_ball_images* images = nullptr; // the team skin's ball images (drawing)
    uint8_t exitflag = 0;               // a ball has landed on an exit space
    int32_t chainlevel = 1;             // 1 when no chain runs
    int32_t settleflag = 0;             // search for groups once everything is still
    int32_t clock = 0;                  // ms of play
    int32_t angle = 0;                  // display angle in degrees

protected:
    std::vector<std::unique_ptr<game_ball>> cells_; // cell (c, r) is element c + r * columns
    game_referenceframes referenceframes_;          // the frames' ms in reference frames
    int32_t columns_ = 0;
    int32_t rows_ = 0;

private:
    void drawcell(game_ball& b, int frametime);

    enum walkmode { walk_count, walk_explode, walk_score, walk_placed };
    int walk(int column, int row, int follow, walkmode mode, int value, int chainlevel);
    void clearvisited();
    void settle();
    void gravity(int frametime, int frames);
    void markaround(int column, int row);
    void explodeblackneighbours(int column, int row);

    game_ballhost* host_ = nullptr;
    std::vector<game_ball*> walked_; // cells marked by the current walk
    uti_rect rect_;
};
