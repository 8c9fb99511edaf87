/*
 * Loads a planet's four pictures through a sprite manager and moves the planet round a circle. The
 * phase, counted in drawn frames, sets both the angle and the picture shown, so one orbit runs
 * through the planet sprite's frames exactly once.
 */
#include "frontend/worldselect_planet.h"

#include <algorithm>
#include <cmath>

#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_string.h"

worldselect_planet::~worldselect_planet() { release(); }

void worldselect_planet::release() {
    // The manager pointer doubles as the loaded mark, so a second release does nothing.
    if (!m_sprites) return;
    for (spr_sprite** s : {&icon, &name, &description, &planet})
        if (*s) m_sprites->deletesprite(*s);
    m_sprites = nullptr;
}

int worldselect_planet::load(int index, spr_manager* sprites, fio_file* archive) {
    release();
    if (!sprites) return -1;
    m_sprites = sprites;
    uti_string file;
    file.format("pln%dicon.s16", index);
    icon = sprites->loadsprite(file, 0, archive);
    file.format("planet%d_name.s16", index);
    name = sprites->loadsprite(file, 0, archive);
    file.format("planet%d_desc.s16", index);
    description = sprites->loadsprite(file, 0, archive);
    file.format("planet%d.s16", index);
    planet = sprites->loadsprite(file, 0, archive);
    // Only the planet picture is required; pictures already loaded stay owned here until
    // release().
    if (!planet) return -1;
    planet->createeraserarray(erasers);
    return 0;
}

int worldselect_planet::orbitlength() const {
    const int frames = planet ? planet->getframecount() : 0;
    return (frames > 0 ? frames : 1) * (step > 0 ? step : 1);
}

void worldselect_planet::place(int centrex, int centrey, double advance) {
    if (!planet || planet->getframecount() == 0) return;
    const int frames = planet->getframecount();
    const int s = step > 0 ? step : 1;
    // Phase 0 gives a quarter turn, the lowest point on screen as y grows downwards.
    const double angle = phase / double(frames * s) * 6.28318 + 1.570795;
    const int x = int(centrex + radius * std::cos(angle)), y = int(centrey + radius * std::sin(angle));
    // Frames run backwards: with 20 frames and step 5, phase 0 shows 19 and phase 7 shows 17.
    int frame = int(frames - 1 - phase / s);
    if (frame < 0) frame = 0;
    planet->setcurframe(frame);
    const int w = planet->getwidth(), h = planet->getheight();
    planet->setrect(uti_rect(x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h));
    phase += std::max(advance, 0.0);
    if (phase >= frames * s) phase = std::fmod(phase, double(frames * s));
}
