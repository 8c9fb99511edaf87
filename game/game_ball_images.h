#pragma once
#include <cstdint>
#include "engine/fio/fio_skincache.h"
#include "engine/uti/uti_rect.h"
#include "engine/uti/uti_string.h"

class fio_file;
class fio_resnode;
class spr_manager;
class spr_sprite;

// The pictures of a team's balls and powerups, from the "Ball Resources" node of its skin. Every
// sprite is made (empty) by init and belongs to the sprite manager, which gets it back when the
// set goes.
class game_ball_images {
public:
    // The ten ball kinds with pictures of their own: the seven colours, then the wildcard, the
    // black ball and the exit space.
    static constexpr int triplecount = 10;
    static constexpr int powerupslots = 64; // slot kind - 100
    // Kinds 100..126 have a powerup sprite.
    static constexpr int powerupsprites = 27;

    // Normal picture (a shimmer when it has several frames), the exploding-ball animation and
    // a third picture the drawing does not use.
    struct triple {
        spr_sprite* normal = nullptr;
        spr_sprite* shimmer = nullptr;
        spr_sprite* explo = nullptr;
    };

    game_ball_images() = default;
    virtual ~game_ball_images();
    game_ball_images(const game_ball_images&) = delete;
    game_ball_images& operator=(const game_ball_images&) = delete;

    // On low detail the shimmer and explosion pictures are plain sprites; set before init.
    void sethighdetail(bool high) { highdetail_ = high; }

    // Makes every sprite, empty: 0; -2 a colour's triple, -3 the wildcard's, -4 the black ball's,
    // -5 the exit space's could not be made; -1 after an exception (logged).
    int init(spr_manager* manager);
    // The "Ball Resources" of a skin file: 0; -2 the skin cannot be opened, -1 its tree cannot be
    // read, or load's result.
    int loadfromskin(const uti_string& skinfile);
    // Loads the pictures from a "Ball Resources" node whose files are entries of the archive
    // (or of skins it refers to): 0, or -1 when a required picture cannot be opened (logged).
    int load(fio_resnode* node, fio_file* archive, fio_skincache& cache);

    // The largest width and height over the ball and powerup pictures.
    uti_point maxsize() const;
    // The picture of a kind as the powerup windows show it: 108 the wildcard's, 123 the black
    // ball's, 100..126 the powerup slot, any other kind powerup slot 0.
    spr_sprite* getimage(int kind) const;
    // The triple of a plain ball kind (1..7, 97, 98, 99); null for any other kind.
    const triple* gettriple(int kind) const;
    // The powerup sprite of slot kind - 100; null outside the slots.
    spr_sprite* getpowerup(int kind) const;
    // Milliseconds an exploding ball of the kind shows its explosion; 0 without one.
    int explosionlength(int kind) const;
    // Every sprite goes back to the sprite manager now (the set must not outlive the manager).
    void release();

private:
    void loadtriple(fio_resnode* node, triple& t, fio_file* archive, fio_skincache& cache);
    void loadpowerups(fio_resnode* node, fio_file* archive, fio_skincache& cache);

    spr_manager* manager_ = nullptr;
    bool highdetail_ = true;
    triple triples_[triplecount];
    spr_sprite* powerups_[powerupslots] = {};
    fio_skincache cache_; // skins that a skin opened by loadfromskin refers to
};
