#pragma once
#include <cstdint>

class fio_file;
class spr_manager;
class spr_sprite;

// One planet of the world-select screen: its four pictures and where it stands on its orbit.
// The pictures belong to the sprite manager that loaded them; the planet gives them back.
class worldselect_planet {
public:
    worldselect_planet() = default;
    ~worldselect_planet();
    worldselect_planet(const worldselect_planet&) = delete;
    worldselect_planet& operator=(const worldselect_planet&) = delete;

    // Loads "pln%dicon.s16", "planet%d_name.s16", "planet%d_desc.s16" and "planet%d.s16" (with
    // its erasers) of that index from the archive. 0; -1 when the planet sprite is missing.
    int load(int index, spr_manager* sprites, fio_file* archive);
    void release();

    // Drawn frames for one orbit: the planet sprite's frames times the step (at least 1).
    int orbitlength() const;
    // Places the planet on its orbit around the centre for the current phase and picks the
    // frame it shows; then the phase moves on by `advance` (drawn frames at the game's pace of
    // 70 a second), starting again after a whole orbit.
    void place(int centrex, int centrey, double advance = 1);

    spr_sprite* icon = nullptr;
    spr_sprite* name = nullptr;
    spr_sprite* description = nullptr;
    spr_sprite* planet = nullptr;
    int32_t step = 1;
    int32_t radius = 0;
    double phase = 0; // in drawn frames at the game's pace

    static constexpr int erasers = 3;

private:
    spr_manager* m_sprites = nullptr;
};
