#pragma once
#include "engine/fio/fio_skincache.h"

class fio_file;
class fio_resnode;
class game_ball_images;
class game_powerup;

// What the powerup window takes from its team's skin: the ball images its icons show, the size
// of an icon's cell, and the node of the icon list's vertical scroll bar (null: none) with the
// archive and cache its files open through.
struct game_shopskin {
    game_ball_images* images = nullptr;
    int cellwidth = 0, cellheight = 0;
    fio_resnode* scrollbars = nullptr;
    fio_file* archive = nullptr;
    fio_skincache* cache = nullptr;
};

// What a player needs of its grid's powerup window while its controls drive it: the page, the
// icon list's selection and the options of a purchase. The powerup window implements it; every
// operation has a quiet default, so a grid without a window has no shop to drive.
class game_powerupshop {
public:
    enum page { page_none = -1, page_icons = 0, page_options = 1 };

    virtual ~game_powerupshop() = default;

    virtual int getpage() const { return page_none; }
    // Icon page: the selection moves by so many icons (a row is getrowlength icons), then the
    // list scrolls to it and the window refreshes.
    virtual void moveselection(int) {}
    virtual int getrowlength() const { return 1; }
    // The kind offered at the selection; -1 when the selection names no icon.
    virtual int getselectedkind() const { return -1; }
    virtual void setselection(int) {}
    // The kind is chosen: the window prepares it and shows its options page.
    virtual void choose(int) {}

    // Options page: the option row and its value.
    virtual void rowup() {}
    virtual void rowdown() {}
    virtual void decrease() {}
    virtual void increase() {}
    // The purchase as set up: the powerup made for it (null when none could be made), the
    // target grid's running index, the placement (a game_embedmode), the column and the timer.
    virtual game_powerup* getprepared() { return nullptr; }
    virtual int gettarget() const { return 0; }
    virtual void settarget(int) {}
    virtual int getplacement() const { return 0; }
    virtual int getcolumn() const { return 0; }
    virtual void setcolumn(int) {}
    virtual int gettimer() const { return 0; }
    // Deletes the prepared powerup.
    virtual void dropprepared() {}
    virtual void setpage(int) {}

    // The grid's inventory changed: the icon list is built again and redrawn.
    virtual void inventorychanged() {}
    // A grid of the game is out: an options page aimed at it says so.
    virtual void gridended() {}

    // The window's style from the team skin's pack (0, or negative when it cannot be read), then
    // the rest of the skin; the icon list is laid out again. When the skin goes, the window
    // leaves the desktop and lets its pictures go (the scroll bar's too).
    virtual int loadstyle(fio_file*) { return 0; }
    virtual void setskin(const game_shopskin&) {}
    virtual void releaseskin() {}
};
