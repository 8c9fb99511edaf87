#pragma once
#include <memory>
#include <vector>
#include "engine/spr/spr_eraser.h"
#include "engine/uti/uti_rect.h"
#include "game/game_gfxmanager.h"
#include "game/game_gridskin.h"
#include "game/game_gridview.h"

class game_grid;
class spr_font;
class spr_manager;
class spr_sprite;
class vga_manager;
class vga_surface;

// A grid on the screen: its cells, its players' falling pieces, its effects and message lines
// drawn with erasers over a background, and the pictures of its start, end and waiting. It is
// the grid's view: the grid calls it at fixed points of its frame.
//
// A window that shows the grid gives it a rectangle and a surface to draw on, paints it anew
// (repaint) whenever the window itself is painted, and runs frame (or the grid's step) once a
// frame. Without a window, markdirty and redrawdesktop make frame repaint the grid for three
// frames, which covers both pages of a flip chain. The other window hooks (showing the powerup
// and next-piece windows, the statistics, the inventory mode) are no-ops here for a window class
// to override; the powerup window's refresh goes to the grid's shop.
//
// Cells and pieces are put back from the background (a copy of what is behind the grid), so
// that a restore never brings back a stale picture whatever the flip did to the back buffer.
// Effects and message lines, drawn over the balls, save what is under them from the target.
class game_gridpainter : public game_gridview {
public:
    // Becomes the grid's view until it goes. It must not outlive the grid.
    game_gridpainter(game_grid& grid, vga_manager* vga, spr_manager* spr);
    ~game_gridpainter() override;
    game_gridpainter(const game_gridpainter&) = delete;
    game_gridpainter& operator=(const game_gridpainter&) = delete;

    // The team skin's pictures; the ball images go to the grid as well.
    void setskin(const game_gridskin& skin) override;
    const game_gridskin& getskin() const { return skin_; }
    // The grid's rectangle on the screen; the message lines are placed in the window's
    // rectangle, which is the grid's unless one is given.
    void setrect(const uti_rect& r);
    void setwindowrect(const uti_rect& r);
    // The surface drawn on and saved from; null: the display's back buffer.
    void settarget(vga_surface* target) { target_ = target; }
    // What is behind the grid: copied once from the target under the grid's rectangle, or a
    // window's own copy whose (0, 0) lies at (x, y) of the screen. 0, or -1 when no copy could be
    // made (the cells then save what is under them, as the effects do).
    int capturebackground();
    void setbackground(vga_surface* surface, int x, int y);
    const spr_erasersource& getbackground() const { return background_; }
    // The copy went with the display's surfaces (another program took the screen): what it held
    // is gone, and it is to be taken again from a freshly painted area.
    bool backgroundlost() const;

    // The grid's area is painted with its background and everything is drawn anew.
    void repaint();
    // Every cell, piece and effect saves its background anew (after the area was painted);
    // during play the falling pieces are drawn, inside the window's rectangle.
    void savebackgrounds();
    // One frame inside the window's rectangle: the repaints asked for, then the grid's step.
    void frame(int frametime);

    // A picture centred over the grid at its size, moved down by the offset, at an opacity; one
    // larger than the grid is fitted into it. The rectangle drawn, or an empty one.
    uti_rect drawcentred(spr_sprite* sprite, int yoffset, int opacity);
    // The line under the level's name at the start, on a board that has exit spaces.
    static constexpr const char* exithint = "Land a ball on an exit to win!";
    // Whether an exit space lies on the board.
    bool hasexit() const;

    game_gfxmanager& getgfx() { return gfx_; }
    vga_surface* gettarget() const;

    // game_gridview
    void beginframe(int frametime) override { frametime_ = frametime; }
    void addexplosion(int column, int row, int xoffset, int yoffset) override;
    void addshrapnel(int column, int row, int xoffset, int yoffset, int kind) override;
    void addfloatingscore(int column, int row, int xoffset, int yoffset, int value) override;
    void addfake(int column, int row, int xoffset, int yoffset) override;
    void addsparkle(int column, int row, int xoffset, int yoffset) override;
    void tickfx(int frames) override { gfx_.tickall(frames); }
    void clearfx() override { gfx_.clearactive(); }
    void precreatefx() override;
    void emptyfxpools() override { gfx_.clearpools(); }
    void erase() override;
    void draw() override;
    void drawintro(int t) override;
    void drawgameover(int t) override;
    void drawwaitinglist(const std::vector<uti_string>& lines) override;
    int explosionlength(int kind) override;
    void markdirty() override { repaintframes_ = repaintcount; }
    void redrawdesktop() override { repaintframes_ = repaintcount; }
    void initerasers() override;
    // The inventory was set up anew: the grid's powerup window builds its icon list again.
    void refreshpowerupwindow() override;

private:
    static constexpr int repaintcount = 3;

    bool candraw() const { return vga_ != nullptr; }
    int saveflags() const;
    const spr_erasersource* source() const;
    // The area the background covers, to which cells and pieces cut what they save.
    const uti_rect* backgroundarea() const { return background_.surface ? &backgroundrect_ : nullptr; }
    spr_font* textfont() const;
    void markunderpieces();
    void markunder(const uti_rect& r);
    void layoutlines();
    void printcentred(spr_font* font, const char* text, int y);

    game_grid& grid_;
    vga_manager* vga_;
    spr_manager* spr_;
    game_gfxmanager gfx_;
    game_gridskin skin_;
    vga_surface* target_ = nullptr;
    std::unique_ptr<vga_surface> captured_;
    spr_erasersource background_;
    uti_rect backgroundrect_;
    uti_rect windowrect_;
    bool ownwindowrect_ = false;
    int frametime_ = 1;
    int repaintframes_ = repaintcount;
};
