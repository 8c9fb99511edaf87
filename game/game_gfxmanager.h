#pragma once
#include <memory>
#include <vector>

class game_ball_images;
class game_ballshrapnel;
class game_explosion;
class game_floatingfake;
class game_floatingscore;
class game_floatingsparkle;
class game_gfxobject;
class game_grid;
class spr_font;
class spr_manager;
class spr_sprite;
class vga_manager;
class vga_surface;

// A grid's effects: the active ones, drawn in order over the balls, and the pools of explosions
// and fragments filled when a game is set up, so that a cascade of explosions allocates nothing.
// All random values come from the runtime generator.
class game_gfxmanager {
public:
    static constexpr int shrapnelpool = 40;
    static constexpr int explosionpool = 20;

    game_gfxmanager(game_grid* grid, vga_manager* vga, spr_manager* spr);
    ~game_gfxmanager();
    game_gfxmanager(const game_gfxmanager&) = delete;
    game_gfxmanager& operator=(const game_gfxmanager&) = delete;

    // Empties both pools, then fills them: fragments of the given balls and explosions of the
    // skin's explosion pictures (none without pictures).
    void precreate(game_ball_images* images);
    // The last pooled explosion at the cell, or null when the pool is empty.
    game_explosion* addexplosion(int column, int row, int xoffset, int yoffset);
    // A pooled fragment of the ball kind thrown from the cell; only on high detail.
    game_ballshrapnel* addshrapnel(int column, int row, int xoffset, int yoffset, int kind);
    game_floatingscore* addscore(int column, int row, int xoffset, int yoffset, int value);
    game_floatingfake* addfake(int column, int row, int xoffset, int yoffset);
    game_floatingsparkle* addsparkle(int column, int row, int xoffset, int yoffset);

    // Once a frame, last to first: the living tick by the frame's reference frames; those whose
    // dying is over leave (pooled ones back to their pool, the others deleted).
    void tickall(int frames);
    void layoutall();
    void eraseall();
    void saveall(vga_surface* from);
    void refreshall();
    // In order: the living draw; a dead one is not drawn and counts its dying down.
    void drawall(int frametime);
    // Every object saves twice: its whole background anew, after the area was painted anew
    // (nothing saved before is put back any more).
    void saveallfull(vga_surface* from);
    void clearactive();
    void clearpools();

    int countactive() const { return static_cast<int>(active_.size()); }
    const game_gfxobject* getactive(int i) const;
    int countpooledexplosions() const { return static_cast<int>(explosions_.size()); }
    int countpooledshrapnel() const { return static_cast<int>(shrapnel_.size()); }

    std::vector<spr_sprite*> explosionimages; // the skin's "Explo %d" pictures
    spr_sprite* fakeimage = nullptr;
    spr_sprite* sparkleimage = nullptr;
    spr_font* scorefont = nullptr; // null: the sprite manager's default font

private:
    template <class T>
    T* activate(std::unique_ptr<T> object, int column, int row, int xoffset, int yoffset);
    void giveback(std::unique_ptr<game_gfxobject> object);

    game_grid* grid_;
    vga_manager* vga_;
    spr_manager* spr_;
    std::vector<std::unique_ptr<game_gfxobject>> active_;
    std::vector<std::unique_ptr<game_ballshrapnel>> shrapnel_;
    std::vector<std::unique_ptr<game_explosion>> explosions_;
};
