#pragma once
#include "gui/gui_image.h"

class spr_sprite;

// The twelve pictures of a skinned window's frame: 0 body, 1 to 8 the frame pieces, 9 to 11
// ornaments. Each slot's sprite is owned through the sprite manager.
class gui_frameimages {
public:
    static constexpr int slots = 12;

    gui_frameimages() = default;
    ~gui_frameimages();
    gui_frameimages(const gui_frameimages&) = delete;
    gui_frameimages& operator=(const gui_frameimages&) = delete;

    // Every slot without a sprite gets a new one (a 3D sprite when translucent), which its
    // image takes.
    void createsprites(bool translucent);
    // Deletes every slot's sprite through the sprite manager.
    void releasesprites();
    // Forgets the sprites without deleting them.
    void clearsprites();

    gui_image& image(int i) { return m_images[i < 0 || i >= slots ? 0 : i]; }
    const gui_image& image(int i) const { return m_images[i < 0 || i >= slots ? 0 : i]; }
    spr_sprite* sprite(int i) const { return i >= 0 && i < slots ? m_sprites[i] : nullptr; }

private:
    gui_image m_images[slots];
    spr_sprite* m_sprites[slots] = {};
};
