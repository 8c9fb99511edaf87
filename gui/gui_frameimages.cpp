/*
 * Hands out and takes back the frame's sprites through the sprite manager of the current GUI
 * module, setting each slot's pointer and its image's together.
 */
#include "gui/gui_frameimages.h"

#include "engine/spr/spr_manager.h"
#include "gui/gui_module.h"

namespace {

spr_manager* sprites() {
    gui_module* m = gui_module::get();
    return m ? m->getsprites() : nullptr;
}

} // namespace

gui_frameimages::~gui_frameimages() { releasesprites(); }

void gui_frameimages::createsprites(bool translucent) {
    spr_manager* manager = sprites();
    if (!manager) return;
    for (int i = 0; i < slots; ++i) {
        // A filled slot is kept, whatever kind of sprite it holds, so a repeated call replaces
        // nothing.
        if (m_sprites[i]) continue;
        m_sprites[i] = translucent ? manager->newd3dsprite() : manager->newsprite();
        m_images[i].setsprite(m_sprites[i]);
    }
}

void gui_frameimages::releasesprites() {
    spr_manager* manager = sprites();
    for (int i = 0; i < slots; ++i) {
        // With no module or manager, the pointer is dropped without a delete.
        if (m_sprites[i] && manager) manager->deletesprite(m_sprites[i]);
        m_sprites[i] = nullptr;
        m_images[i].setsprite(nullptr);
    }
}

void gui_frameimages::clearsprites() {
    for (int i = 0; i < slots; ++i) {
        m_sprites[i] = nullptr;
        m_images[i].setsprite(nullptr);
    }
}
